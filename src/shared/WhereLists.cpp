/*
 * Builds lists of where-conditions, each a field name, operator, data type and value text. Both
 * add functions append one entry and return the new length. BuildDefinitionWhere filters
 * definitions by kind and, optionally, by senior owner.
 */
#include "WhereLists.h"

int AddWhereRecord(TWhereFields &List, const QString &FieldName, const QString &Condition, const QString &DataType,
                   const QString &Value)
{
    TWhereRecord record;
    record.WhereFieldName = FieldName;
    record.WhereCondition = Condition;
    record.WhereFieldDataType = DataType;
    record.WhereFieldValue = Value;
    List.append(record);
    // Returns the count after appending, so adding to an empty list yields 1.
    return int(List.size());
}

int AddWhereItem(QList<TWhereItem> &List, const QString &FieldName, const QString &Condition, const QString &DataType,
                 const QString &Value)
{
    TWhereItem item;
    item.WhereFieldName = FieldName;
    item.WhereCondition = Condition;
    item.WhereFieldDataType = DataType;
    item.WhereFieldValue = Value;
    List.append(item);
    return int(List.size());
}

QList<TWhereItem> BuildDefinitionWhere(int Kind, int SeniorOwner)
{
    QList<TWhereItem> items;
    // The kind is sent as text with type STRING: Kind 7 gives RecordType = "7".
    AddWhereItem(items, QStringLiteral("RecordType"), QStringLiteral("="), QStringLiteral("STRING"), QString::number(Kind));
    // -1 means no owner filter; any other value adds a second condition.
    if (SeniorOwner != -1)
        AddWhereItem(items, QStringLiteral("SeniorOwner"), QStringLiteral("="), QStringLiteral("STRING"),
                     QString::number(SeniorOwner));
    return items;
}
