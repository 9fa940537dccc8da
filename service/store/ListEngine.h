#pragma once

// The paged list engine behind every list operation. A list is described by
// SQL we write (SELECT … FROM … JOIN …), a table of grid columns (the column
// numbers the client sends as OrderByColumnID, LikeColumnID, WhereColumnID)
// and an allow-list of the field expressions a WhereList may name. Nothing
// from the request reaches the SQL text except through that table and list:
// values are always bound.
//
// Pages deep in a long list cost about what the first page costs. A page is
// found by its keys alone (order value and tie-breaker, over the base table
// and only the joins the conditions need, so an index can cover it), and
// only its rows are joined to the names. A request that goes on from a
// position the engine has served before (the next page, the export's walk,
// the previous page) starts after that row instead of skipping the rows
// before it. Positions are remembered per query (SQL and bound values) and
// dropped as soon as anything in the database changes, so every page holds
// exactly the rows of a LIMIT/OFFSET over the whole ordered list.

#include "VelstorRecords.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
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
    // Appended to every ORDER BY so pages do not overlap: expressions that
    // together name a row of the list alone, its key last ("M.InvoiceId",
    // "M.LeavingTime, M.InvoiceId"). Without it pages are plain LIMIT/OFFSET
    // slices of the whole select.
    QString tieBreaker;

    ListDefinition &column(const QString &sql, ListFieldType type = ListFieldType::Text);
    ListDefinition &allow(const QString &fieldName, const QString &sql, ListFieldType type);
};

// An extra condition the handler adds (caller scope, operation arguments).
struct ListCondition
{
    QString sql;          // written by us, with ? placeholders
    QVariantList values;
};

// The rows of one page: column names once, then each row's values in
// column order (NULL as a null QString).
struct ListRows
{
    QStringList columns;
    QList<QVariantList> rows;

    bool isEmpty() const { return rows.isEmpty(); }
    qsizetype size() const { return rows.size(); }
    QList<QSqlRecord> records() const;
};

struct sqlite3_stmt;

// Takes a page's rows as the engine reads them.
class RowSink
{
public:
    virtual ~RowSink() = default;
    // Before the rows, and again when the page is read anew: the names of the
    // list's columns, which come first in every row.
    virtual void start(const QStringList &columns) = 0;
    // A row straight from SQLite: the statement stands on it.
    virtual void row(sqlite3_stmt *stmt) = 0;
    // A row the database driver read (values bound the driver's way).
    virtual void row(const QVariantList &values) = 0;
};

struct ListQuery
{
    QString sql;
    QVariantList values;
};

namespace ListEngine {

// The plain statement of one page: the whole select, ordered, with LIMIT and
// OFFSET. Throws ServiceFault for a column, field, operator, data type, value
// or row range the list does not accept.
ListQuery build(const ListDefinition &list, const TListSearchParams &params,
                const QList<ListCondition> &extra = {});
// The rows of that page, in order, found as cheaply as the list allows (see
// above); the same rows as build()'s statement gives.
QList<QSqlRecord> run(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
                      const QList<ListCondition> &extra = {});
// The same rows without a QSqlRecord for each: what the list answers read.
ListRows runRows(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
                 const QList<ListCondition> &extra = {});
// The same rows into a sink, as they are read.
void runInto(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
             const QList<ListCondition> &extra, RowSink &sink);
// A column of the row SQLite stands on, as the rows above carry it (NULL as
// a null QString).
QVariant storedValue(sqlite3_stmt *stmt, int column);
// Forgets every remembered position (the next page of any list starts cold).
void forgetPositions();

// Escapes %, _ and \ for a LIKE … ESCAPE '\' pattern.
QString escapeLike(const QString &text);

// The condition of a where-list item against an allowed field (REST data sets
// use it too). Throws ServiceFault when it is not acceptable.
ListCondition whereCondition(const ListField &field, const QString &fieldName, const QString &op,
                             const QString &dataType, const QString &value);

} // namespace ListEngine
