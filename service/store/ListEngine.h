#pragma once

// The paged list engine behind every list operation. A list is described by
// SQL we write (SELECT … FROM … JOIN …), a table of grid columns (the column
// numbers the client sends as OrderByColumnID, LikeColumnID, WhereColumnID)
// and an allow-list of the field expressions a WhereList may name. Nothing
// from the request reaches the SQL text except through that table and list:
// values are always bound.

#include "VelstorRecords.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

enum class ListFieldType {
    Text,
    Integer,
    Real,
    Date, // stored as 'yyyy-mm-dd' or 'yyyy-mm-dd hh:mm:ss.zzz'; compared by day
};

struct ListField
{
    QString sql;
    ListFieldType type = ListFieldType::Text;
};

struct ListDefinition
{
    QString name;               // for messages
    QString select;             // "SELECT … FROM … [JOIN …]" without WHERE
    QString baseWhere;          // fixed condition (e.g. "C.RecStat = 1"), may be empty
    QList<ListField> columns;   // grid column n → columns[n]; column 0 is the key
    QHash<QString, ListField> whereFields; // allowed WhereFieldName (upper-cased) → SQL
    QString tieBreaker;         // appended to every ORDER BY so pages do not overlap

    ListDefinition &column(const QString &sql, ListFieldType type = ListFieldType::Text);
    ListDefinition &allow(const QString &fieldName, const QString &sql, ListFieldType type);
};

// An extra condition the handler adds (caller scope, operation arguments).
struct ListCondition
{
    QString sql;          // written by us, with ? placeholders
    QVariantList values;
};

struct ListQuery
{
    QString sql;
    QVariantList values;
};

namespace ListEngine {

// Builds the statement for one page; throws ServiceFault for a column,
// field, operator, data type, value or row range the list does not accept.
ListQuery build(const ListDefinition &list, const TListSearchParams &params,
                const QList<ListCondition> &extra = {});
// Builds and runs it; the rows come back in order.
QList<QSqlRecord> run(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
                      const QList<ListCondition> &extra = {});

// Escapes %, _ and \ for a LIKE … ESCAPE '\' pattern.
QString escapeLike(const QString &text);

// The condition of a where-list item against an allowed field (REST data sets
// use it too). Throws ServiceFault when it is not acceptable.
ListCondition whereCondition(const ListField &field, const QString &fieldName, const QString &op,
                             const QString &dataType, const QString &value);

} // namespace ListEngine
