/*
 * Builds the answers of GetDataSet from a DataSetQuery. dataSetConditions turns the request's
 * where items into SQL conditions, but only through the query's allow-list. runDataSet puts the
 * fixed condition, those conditions and the handler's extra conditions into one WHERE, runs the
 * SQL with bound values and converts each cell by its column's type. It returns the rows as one
 * written FDBS table inside a one-element array.
 */
#include "DataSets.h"

#include "Money.h"
#include "ServiceFault.h"
#include "store/Store.h"

#include <QSqlQuery>
#include <QSqlRecord>

QList<ListCondition> dataSetConditions(const DataSetQuery &query, const QList<TWhereItem> &items)
{
    QList<ListCondition> conditions;
    for (const TWhereItem &item : items) {
        // Keys are matched the same way allow() stores them: " code " becomes "CODE". So case and
        // surrounding blanks in the request do not matter.
        const auto found = query.whereFields.constFind(item.WhereFieldName.trimmed().toUpper());
        if (found == query.whereFields.constEnd())
            throw ServiceFault(QStringLiteral("Bu veri kümesi bu alana göre süzülemez: %1").arg(item.WhereFieldName));
        conditions.append(ListEngine::whereCondition(*found, item.WhereFieldName, item.WhereCondition,
                                                     item.WhereFieldDataType, item.WhereFieldValue));
    }
    return conditions;
}

namespace {

QVariant cellValue(const DataSetColumn &column, const QVariant &value)
{
    if (value.isNull())
        return {};
    // A kuruş column holds integer minor units, and the value is sent as lira with two places:
    // 12345 becomes 123.45. Null is handled above, so a missing sum stays null and does not become
    // 0.
    if (column.kurus)
        return Decimal::fromMinorUnits(value.toLongLong(), 2).toDouble();
    switch (column.type) {
    case FdbsFieldType::Int32:
        return value.toInt();
    case FdbsFieldType::Int64:
        return value.toLongLong();
    case FdbsFieldType::Double:
    case FdbsFieldType::FmtBCD:
        return value.toDouble();
    case FdbsFieldType::Boolean:
        return value.toBool();
    // "No date" ('' or the zero date) travels as null, which every reader takes.
    case FdbsFieldType::Date: {
        const QDate day = Store::dateFromText(value.toString());
        return day.isValid() ? QVariant(day) : QVariant();
    }
    case FdbsFieldType::DateTime: {
        // Only the first 19 characters are parsed, so fractional seconds or a zone suffix in the
        // stored text are ignored.
        const QDateTime moment = QDateTime::fromString(value.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return moment.isValid() && !IsNoDate(moment.date()) ? QVariant(moment) : QVariant();
    }
    case FdbsFieldType::Blob:
        return value.toByteArray();
    default:
        return value.toString();
    }
}

} // namespace

QJsonArray runDataSet(RequestContext &ctx, const DataSetQuery &query, const QList<TWhereItem> &items,
                      const QList<ListCondition> &extra)
{
    QStringList where;
    QVariantList values;
    if (!query.baseWhere.isEmpty())
        where.append(QLatin1Char('(') + query.baseWhere + QLatin1Char(')'));
    // The request's conditions come before the handler's extra ones. The values are appended in
    // the same order, because the '?' placeholders are bound by position.
    for (const ListCondition &condition : dataSetConditions(query, items) + extra) {
        where.append(QLatin1Char('(') + condition.sql + QLatin1Char(')'));
        values += condition.values;
    }
    QString sql = query.select;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!query.groupBy.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + query.groupBy;
    if (!query.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + query.orderBy;

    TMemTableData data;
    data.tableName = query.tableName;
    for (const DataSetColumn &column : query.columns)
        data.columns.append({column.name, column.kurus ? FdbsFieldType::FmtBCD : column.type, column.size});
    QSqlQuery q = runQuery(ctx.db, sql, values);
    while (q.next()) {
        QList<QVariant> row;
        row.reserve(query.columns.size());
        // Cells are read by position, so the order of columns must match the order of the select
        // list.
        for (int i = 0; i < query.columns.size(); ++i)
            row.append(cellValue(query.columns.at(i), q.value(i)));
        data.rows.append(row);
    }
    return {writeFdbs(data)};
}
