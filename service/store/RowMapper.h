#pragma once

// Rows into records and records into column values, and a list's rows
// straight into its answer. A column fills the record field of its name; a
// record whose columns are named otherwise gives a table of column → field.
// Stored dates and times are read back here, nowhere else.

#include "ListEngine.h"
#include "SoapCodec.h"
#include "Store.h"
#include "WireTypes.h"

#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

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
    // The column of each field of the record, in the field table's order; -1
    // where the rows have none.
    const std::vector<int> &columnOfField() const { return m_columnOfField; }

private:
    struct Field
    {
        const wire::FieldInfo *info;
        int column;
    };
    QList<Field> m_fields;
    std::vector<int> m_columnOfField;
};

// Which fields of a list's records carry their rows' values; the others go
// as a new record has them. Empty: every field.
using FieldChoice = std::function<bool(QByteArrayView field)>;

// Sets the fields `keep` leaves out back to a new record's values.
void blankOthers(void *gadget, const QMetaObject &meta, const FieldChoice &keep);

// A list's page written straight into the answer as the rows are read: each
// row's values go into the fields as Plan::fill would put them, and from
// there into the XML, without making the records.
class AnswerSink : public RowSink
{
public:
    AnswerSink(const QMetaObject &meta, const ColumnFields &columns, const FieldChoice &keep = {});
    AnswerSink(const AnswerSink &) = delete;
    AnswerSink &operator=(const AnswerSink &) = delete;
    ~AnswerSink() override;

    void start(const QStringList &columns) override;
    void row(sqlite3_stmt *stmt) override;
    void row(const QVariantList &values) override;
    soap::EncodedRecords take() { return m_writer.take(); }

private:
    void storedField(int field, const QVariant &stored);
    void blankField(int field) { m_writer.fieldOf(field, m_blank); }

    const QMetaObject &m_meta;
    ColumnFields m_columns;
    soap::RecordWriter m_writer;
    const wire::FieldTable &m_fields;
    std::vector<bool> m_keep;
    std::vector<int> m_columnOf; // per field; -1: sent blank
    void *m_blank;   // a new record, as fields without a value are sent
    void *m_scratch; // a record that takes one field's value at a time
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

// A list's page as the answer carries it: written straight from the rows,
// or, for records that hold records of their own, as the records.
template <typename T>
QVariant listAnswer(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
                    const QList<ListCondition> &extra = {}, const ColumnFields &columns = {},
                    const RowMapper::FieldChoice &keep = {})
{
    if (soap::RecordWriter::canWrite(T::staticMetaObject)) {
        RowMapper::AnswerSink sink(T::staticMetaObject, columns, keep);
        ListEngine::runInto(db, list, params, extra, sink);
        return QVariant::fromValue(sink.take());
    }
    QList<T> records = recordsFromRows<T>(ListEngine::runRows(db, list, params, extra), columns);
    if (keep) {
        for (T &record : records)
            RowMapper::blankOthers(&record, T::staticMetaObject, keep);
    }
    return QVariant::fromValue(records);
}

template <typename T> ColumnValues columnValues(const T &record, const ColumnFields &columns)
{
    return RowMapper::values(&record, T::staticMetaObject, columns);
}
