#pragma once

#include "VelstorRecords.h"

// Append one condition and return the new number of conditions.
int AddWhereRecord(TWhereFields &List, const QString &FieldName, const QString &Condition, const QString &DataType,
                   const QString &Value);
int AddWhereItem(QList<TWhereItem> &List, const QString &FieldName, const QString &Condition, const QString &DataType,
                 const QString &Value);

// The date rule of the filters: one "=" condition when only From is given,
// ">=" and "<=" when both are, a lone "<=" when only To is (an upper bound is
// never dropped); nothing when neither. Values in the where-list date format.
void AddWhereDateRange(TWhereFields &List, const QString &FieldName, const QDate &From, const QDate &To);

// Conditions of the definition data set: RecordType = Kind, and SeniorOwner
// unless it is -1.
QList<TWhereItem> BuildDefinitionWhere(int Kind, int SeniorOwner);
