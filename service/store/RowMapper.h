#pragma once

// Rows into records and records into column values. A column fills the record
// field of its name; a record whose columns are named otherwise gives a table
// of column → field. Stored dates and times are read back here, nowhere else.

#include "Store.h"

#include <QList>
#include <QMetaObject>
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
    records.reserve(rows.size());
    for (const QSqlRecord &row : rows)
        records.append(recordFromRow<T>(row, columns));
    return records;
}

template <typename T> ColumnValues columnValues(const T &record, const ColumnFields &columns)
{
    return RowMapper::values(&record, T::staticMetaObject, columns);
}
