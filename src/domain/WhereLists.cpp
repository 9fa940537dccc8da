/*
 * Builds condition lists for service queries. Each helper appends a field, an operator, a data
 * type and a value to a list, and the date-range and definition filters are built on top of that.
 * Every value is sent as text under the STRING type.
 */
#include "WhereLists.h"

#include "DateUtils.h"

namespace {

// The SOAP and REST conditions have the same four fields.
template <typename Condition>
int appendCondition(QList<Condition> &list, const QString &fieldName, const QString &condition,
                    const QString &dataType, const QString &value)
{
    Condition c;
    c.WhereFieldName = fieldName;
    c.WhereCondition = condition;
    c.WhereFieldDataType = dataType;
    c.WhereFieldValue = value;
    list.append(c);
    // The count returned is the new size of the list, so the first append returns 1.
    return int(list.size());
}

} // namespace

int AddWhereRecord(TWhereFields &List, const QString &FieldName, const QString &Condition, const QString &DataType,
                   const QString &Value)
{
    return appendCondition(List, FieldName, Condition, DataType, Value);
}

int AddWhereItem(QList<TWhereItem> &List, const QString &FieldName, const QString &Condition, const QString &DataType,
                 const QString &Value)
{
    return appendCondition(List, FieldName, Condition, DataType, Value);
}

void AddWhereDateRange(TWhereFields &List, const QString &FieldName, const QDate &From, const QDate &To)
{
    const QString string = QStringLiteral("STRING");
    // With only From given, the filter matches that one day by equality instead of opening an
    // unbounded range.
    if (!From.isNull() && To.isNull()) {
        AddWhereRecord(List, FieldName, QStringLiteral("="), string, WhereDateText(From));
        return;
    }
    if (!From.isNull())
        AddWhereRecord(List, FieldName, QStringLiteral(">="), string, WhereDateText(From));
    if (!To.isNull())
        AddWhereRecord(List, FieldName, QStringLiteral("<="), string, WhereDateText(To));
}

QList<TWhereItem> BuildDefinitionWhere(int Kind, int SeniorOwner)
{
    QList<TWhereItem> items;
    // Kind and SeniorOwner are sent as decimal text. A SeniorOwner of -1 adds no owner condition.
    AddWhereItem(items, QStringLiteral("RecordType"), QStringLiteral("="), QStringLiteral("STRING"), QString::number(Kind));
    if (SeniorOwner != -1)
        AddWhereItem(items, QStringLiteral("SeniorOwner"), QStringLiteral("="), QStringLiteral("STRING"),
                     QString::number(SeniorOwner));
    return items;
}
