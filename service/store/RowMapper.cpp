/*
 * Copies SQL rows into Qt gadget records through their meta-object properties, and copies gadget
 * fields back out as column values. A field reads the column of its own name unless a ColumnFields
 * table renames it. RowMapper::fill looks up every column for each row. Plan resolves each field's
 * column once, and forColumns caches plans per thread. AnswerSink writes the common SQLite types
 * straight into the XML writer and sends the rest through a scratch gadget with the same
 * conversions as the record path.
 */
#include "RowMapper.h"

#include <QMetaProperty>
#include <QTime>
#include <climits>
#include <sqlite3.h>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

QString columnOf(const char *field, const ColumnFields &columns)
{
    // A linear search by exact field name; a field the table does not list reads the column of its
    // own name.
    for (const ColumnField &entry : columns) {
        if (qstrcmp(entry.field, field) == 0)
            return QString::fromLatin1(entry.column);
    }
    return QString::fromLatin1(field);
}

// A stored value as the field's type; invalid when it cannot be one.
QVariant fieldValue(const QVariant &stored, QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QDate:
        return Store::dateFromText(stored.toString());
    case QMetaType::QTime:
        return Store::timeFromText(stored.toString());
    default: {
        QVariant value = stored;
        // A failed conversion returns an invalid QVariant, which callers take to mean the field
        // stays unchanged.
        return value.convert(type) ? value : QVariant();
    }
    }
}

} // namespace

void RowMapper::fill(void *gadget, const QMetaObject &meta, const QSqlRecord &row, const ColumnFields &columns)
{
    // Starting at propertyOffset visits only the properties this class declares, not those of a
    // base gadget.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const int column = row.indexOf(columnOf(property.name(), columns));
        // A missing or NULL column keeps the field's current value, so the values a new record
        // starts with survive.
        if (column < 0 || row.isNull(column))
            continue;
        const QVariant value = fieldValue(row.value(column), property.metaType());
        if (value.isValid())
            property.writeOnGadget(gadget, value);
    }
}

RowMapper::Plan::Plan(const QMetaObject &meta, const QSqlRecord &shape, const ColumnFields &columns)
{
    for (const wire::FieldInfo &info : wire::fieldsOf(meta).fields) {
        const int column = shape.indexOf(columnOf(info.name.constData(), columns));
        // m_fields holds only matched fields for filling, while m_columnOfField has one entry per
        // field, with -1 where there is no column, so the two differ in length when columns are
        // missing.
        if (column >= 0)
            m_fields.append({&info, column});
        m_columnOfField.push_back(column);
    }
}

RowMapper::Plan::Plan(const QMetaObject &meta, const QStringList &names, const ColumnFields &columns)
{
    for (const wire::FieldInfo &info : wire::fieldsOf(meta).fields) {
        const QString wanted = columnOf(info.name.constData(), columns);
        int found = -1;
        // Names are compared without case and the first match wins, so of two columns with the
        // same name only the earlier one is used.
        for (qsizetype column = 0; column < names.size() && found < 0; ++column) {
            if (names.at(column).compare(wanted, Qt::CaseInsensitive) == 0)
                found = int(column);
        }
        if (found >= 0)
            m_fields.append({&info, found});
        m_columnOfField.push_back(found);
    }
}

const RowMapper::Plan &RowMapper::Plan::forColumns(const QMetaObject &meta, const QStringList &names,
                                                   const ColumnFields &columns)
{
    struct Made
    {
        const QMetaObject *meta;
        QStringList names;
        ColumnFields columns;
        Plan plan;
    };
    const auto sameTable = [&columns](const ColumnFields &other) {
        return std::equal(columns.begin(), columns.end(), other.begin(), other.end(),
                          [](const ColumnField &a, const ColumnField &b) {
                              return qstrcmp(a.column, b.column) == 0 && qstrcmp(a.field, b.field) == 0;
                          });
    };
    // The cache is thread-local, so no lock is needed. Each plan sits behind a unique_ptr, so its
    // address stays put when the vector grows. A returned reference lasts only until this thread's
    // cache is cleared below.
    thread_local std::vector<std::unique_ptr<Made>> made;
    for (const auto &m : made) {
        // A hit needs the same meta-object pointer, equal column names in the same order, and a
        // table whose column and field strings match by content.
        if (m->meta == &meta && m->names == names && sameTable(m->columns))
            return m->plan;
    }
    // Example: with 64 plans cached, the next new shape clears all of them and the cache starts
    // again with one plan.
    if (made.size() >= 64) // more shapes than the service has lists: start over
        made.clear();
    made.push_back(std::make_unique<Made>(Made{&meta, names, columns, Plan(meta, names, columns)}));
    return made.back()->plan;
}

namespace {

// The stored forms SQLite hands back for the everyday field types, written
// straight into the record; false leaves the rest to the general conversion.
bool fillDirect(void *gadget, const wire::FieldInfo &field, const QVariant &stored)
{
    const int storedType = stored.metaType().id();
    switch (field.kind) {
    case wire::FieldKind::String:
        if (storedType != QMetaType::QString)
            return false;
        field.write(gadget, const_cast<QString &>(*static_cast<const QString *>(stored.constData())));
        return true;
    case wire::FieldKind::Int: {
        if (storedType != QMetaType::LongLong)
            return false;
        const qlonglong v = stored.toLongLong();
        // An integer outside int range is not truncated here; it falls through to the general
        // conversion.
        if (v < INT_MIN || v > INT_MAX)
            return false;
        int i = int(v);
        field.write(gadget, i);
        return true;
    }
    case wire::FieldKind::LongLong: {
        if (storedType != QMetaType::LongLong)
            return false;
        qlonglong v = stored.toLongLong();
        field.write(gadget, v);
        return true;
    }
    case wire::FieldKind::Double: {
        if (storedType != QMetaType::Double && storedType != QMetaType::LongLong)
            return false;
        double v = stored.toDouble();
        field.write(gadget, v);
        return true;
    }
    case wire::FieldKind::Date: {
        if (storedType != QMetaType::QString)
            return false;
        QDate v = Store::dateFromText(*static_cast<const QString *>(stored.constData()));
        field.write(gadget, v);
        return true;
    }
    case wire::FieldKind::Bool:
    case wire::FieldKind::Other:
        break;
    }
    return false;
}

void fillField(void *gadget, const wire::FieldInfo &field, const QVariant &stored)
{
    if (stored.isNull() || fillDirect(gadget, field, stored))
        return;
    const QVariant value = fieldValue(stored, field.type);
    if (value.isValid())
        field.property.writeOnGadget(gadget, value);
}

} // namespace

void RowMapper::Plan::fill(void *gadget, const QSqlRecord &row) const
{
    for (const Field &field : m_fields)
        fillField(gadget, *field.info, row.value(field.column));
}

void RowMapper::Plan::fill(void *gadget, const QVariantList &row) const
{
    // row.at needs every row to hold more values than the plan's highest column index.
    for (const Field &field : m_fields)
        fillField(gadget, *field.info, row.at(field.column));
}

ColumnValues RowMapper::values(const void *gadget, const QMetaObject &meta, const ColumnFields &columns)
{
    ColumnValues values;
    values.reserve(columns.size());
    for (const ColumnField &entry : columns) {
        const int index = meta.indexOfProperty(entry.field);
        // A table naming a field the record lacks throws std::logic_error.
        if (index < 0)
            throw std::logic_error(std::string(meta.className()) + " has no field " + entry.field);
        values.append({QString::fromLatin1(entry.column), meta.property(index).readOnGadget(gadget)});
    }
    return values;
}

void RowMapper::blankOthers(void *gadget, const QMetaObject &meta, const FieldChoice &keep)
{
    if (!keep)
        return;
    const QMetaType type = meta.metaType();
    // A new record is made once, and each left-out field copies its value from it, so a blanked
    // field matches what a new record holds.
    void *blank = type.create();
    for (const wire::FieldInfo &field : wire::fieldsOf(meta).fields) {
        if (!keep(QByteArrayView(field.name)))
            field.property.writeOnGadget(gadget, field.property.readOnGadget(blank));
    }
    type.destroy(blank);
}

RowMapper::AnswerSink::AnswerSink(const QMetaObject &meta, const ColumnFields &columns, const FieldChoice &keep)
    : m_meta(meta)
    , m_columns(columns)
    , m_writer(meta)
    , m_fields(m_writer.fields())
    , m_blank(meta.metaType().create())
    , m_scratch(meta.metaType().create())
{
    // One flag per field, in field-table order, which is also the order of the plan's
    // columnOfField, so index i means the same field in both.
    for (const wire::FieldInfo &field : m_fields.fields)
        m_keep.push_back(!keep || keep(QByteArrayView(field.name)));
}

RowMapper::AnswerSink::~AnswerSink()
{
    m_meta.metaType().destroy(m_blank);
    m_meta.metaType().destroy(m_scratch);
}

void RowMapper::AnswerSink::start(const QStringList &columns)
{
    m_writer.clear();
    // This copies the cached plan's column list, so marking fields below leaves the shared plan
    // unchanged.
    m_columnOf = Plan::forColumns(m_meta, columns, m_columns).columnOfField();
    for (size_t i = 0; i < m_columnOf.size(); ++i) {
        if (!m_keep[i])
            m_columnOf[i] = -1;
    }
}

// The everyday pairs of stored value and field type go straight into the
// XML, as fillDirect() would put them into the record; the rest go through
// the record.
void RowMapper::AnswerSink::row(sqlite3_stmt *stmt)
{
    m_writer.begin();
    for (int i = 0; i < int(m_columnOf.size()); ++i) {
        const int column = m_columnOf[size_t(i)];
        if (column < 0) {
            blankField(i);
            continue;
        }
        const wire::FieldKind kind = m_fields.fields[size_t(i)].kind;
        // Example: an INTEGER of 5000000000 in an Int field is out of int range, so it breaks out
        // of the switch and goes through storedField; the same value in a LongLong field is
        // written directly.
        switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL:
            blankField(i);
            continue;
        case SQLITE_TEXT: {
            const std::string_view text(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                        size_t(sqlite3_column_bytes(stmt, column)));
            if (kind == wire::FieldKind::String) {
                m_writer.text(i, text);
                continue;
            }
            if (kind == wire::FieldKind::Date) {
                m_writer.date(i, Store::dateFromText(QString::fromUtf8(text.data(), qsizetype(text.size()))));
                continue;
            }
            break;
        }
        case SQLITE_INTEGER: {
            const qlonglong v = sqlite3_column_int64(stmt, column);
            if ((kind == wire::FieldKind::Int && v >= INT_MIN && v <= INT_MAX) || kind == wire::FieldKind::LongLong) {
                m_writer.integer(i, v);
                continue;
            }
            if (kind == wire::FieldKind::Double) {
                m_writer.number(i, double(v));
                continue;
            }
            break;
        }
        case SQLITE_FLOAT:
            if (kind == wire::FieldKind::Double) {
                m_writer.number(i, sqlite3_column_double(stmt, column));
                continue;
            }
            break;
        default:
            break;
        }
        storedField(i, ListEngine::storedValue(stmt, column));
    }
    m_writer.end();
}

void RowMapper::AnswerSink::row(const QVariantList &values)
{
    m_writer.begin();
    for (int i = 0; i < int(m_columnOf.size()); ++i) {
        const int column = m_columnOf[size_t(i)];
        // A column beyond the row's values is sent blank rather than read out of range.
        if (column < 0 || column >= values.size())
            blankField(i);
        else
            storedField(i, values.at(column));
    }
    m_writer.end();
}

// A value the general conversion settles: into the scratch record, out into
// the XML, and the field back to a new record's value.
void RowMapper::AnswerSink::storedField(int field, const QVariant &stored)
{
    const wire::FieldInfo &info = m_fields.fields[size_t(field)];
    fillField(m_scratch, info, stored);
    m_writer.fieldOf(field, m_scratch);
    // fillField leaves the field unchanged on NULL or on a failed conversion, so without this
    // reset the next row could send this row's value.
    info.property.writeOnGadget(m_scratch, info.property.readOnGadget(m_blank));
}
