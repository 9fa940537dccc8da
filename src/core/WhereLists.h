#pragma once

#include "VelstorRecords.h"

// Append one condition and return the new number of conditions.
int AddWhereRecord(TWhereFields &List, const QString &FieldName, const QString &Condition, const QString &DataType,
                   const QString &Value);
int AddWhereItem(QList<TWhereItem> &List, const QString &FieldName, const QString &Condition, const QString &DataType,
                 const QString &Value);

// Conditions of the definition data set: RecordType = Kind, and SeniorOwner
// unless it is -1.
QList<TWhereItem> BuildDefinitionWhere(int Kind, int SeniorOwner);
