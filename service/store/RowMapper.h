#pragma once

// Rows into records and records into column values. A column fills the record
// field of its name; a record whose columns are named otherwise gives a table
// of column → field. Stored dates and times are read back here, nowhere else.

#include "ListEngine.h"
#include "Store.h"
#include "WireTypes.h"

#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

// A store column and the record field that holds it.
struct ColumnField
{
    const char *column;
    const char *field;
};
using ColumnFields = QList<ColumnField>;

namespace RowMapper {

// Fills each field of a gadget from the column of its name (or the one the
// table gives it); a NULL or missing column leaves the field as it is.
void fill(void *gadget, const QMetaObject &meta, const QSqlRecord &row, const ColumnFields &columns);

// The same for many rows of one query: the columns are looked up by name
// once, from the first row, instead of for every field of every row.
class Plan
{
public:
    Plan(const QMetaObject &meta, const QSqlRecord &shape, const ColumnFields &columns);
    Plan(const QMetaObject &meta, const QStringList &names, const ColumnFields &columns);
    // The plan for rows of these columns, made once per thread: a list's
    // pages all come with the same columns.
    static const Plan &forColumns(const QMetaObject &meta, const QStringList &names, const ColumnFields &columns);
    void fill(void *gadget, const QSqlRecord &row) const;
    void fill(void *gadget, const QVariantList &row) const;

private:
    struct Field
    {
        const wire::FieldInfo *info;
        int column;
    };
    QList<Field> m_fields;
};
// The table's columns with the values of their fields, in its order.
ColumnValues values(const void *gadget, const QMetaObject &meta, const ColumnFields &columns);

} // namespace RowMapper

template <typename T> T recordFromRow(const QSqlRecord &row, const ColumnFields &columns = {})
{
    T record;
    RowMapper::fill(&record, T::staticMetaObject, row, columns);
    return record;
}

template <typename T> QList<T> recordsFromRows(const QList<QSqlRecord> &rows, const ColumnFields &columns = {})
{
    QList<T> records;
    if (rows.isEmpty())
        return records;
    records.reserve(rows.size());
    const RowMapper::Plan plan(T::staticMetaObject, rows.first(), columns);
    for (const QSqlRecord &row : rows) {
        T record;
        plan.fill(&record, row);
        records.append(std::move(record));
    }
    return records;
}

template <typename T> QList<T> recordsFromRows(const ListRows &page, const ColumnFields &columns = {})
{
    QList<T> records;
    if (page.isEmpty())
        return records;
    records.reserve(page.size());
    const RowMapper::Plan &plan = RowMapper::Plan::forColumns(T::staticMetaObject, page.columns, columns);
    for (const QVariantList &row : page.rows) {
        T record;
        plan.fill(&record, row);
        records.append(std::move(record));
    }
    return records;
}

template <typename T> ColumnValues columnValues(const T &record, const ColumnFields &columns)
{
    return RowMapper::values(&record, T::staticMetaObject, columns);
}
