#include "RowMapper.h"

#include <QMetaProperty>
#include <QTime>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

QString columnOf(const char *field, const ColumnFields &columns)
{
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
        return value.convert(type) ? value : QVariant();
    }
    }
}

} // namespace

void RowMapper::fill(void *gadget, const QMetaObject &meta, const QSqlRecord &row, const ColumnFields &columns)
{
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const int column = row.indexOf(columnOf(property.name(), columns));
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
        if (column >= 0)
            m_fields.append({&info, column});
    }
}

RowMapper::Plan::Plan(const QMetaObject &meta, const QStringList &names, const ColumnFields &columns)
{
    for (const wire::FieldInfo &info : wire::fieldsOf(meta).fields) {
        const QString wanted = columnOf(info.name.constData(), columns);
        for (qsizetype column = 0; column < names.size(); ++column) {
            if (names.at(column).compare(wanted, Qt::CaseInsensitive) == 0) {
                m_fields.append({&info, int(column)});
                break;
            }
        }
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
    thread_local std::vector<std::unique_ptr<Made>> made;
    for (const auto &m : made) {
        if (m->meta == &meta && m->names == names && sameTable(m->columns))
            return m->plan;
    }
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
    for (const Field &field : m_fields)
        fillField(gadget, *field.info, row.at(field.column));
}

ColumnValues RowMapper::values(const void *gadget, const QMetaObject &meta, const ColumnFields &columns)
{
    ColumnValues values;
    values.reserve(columns.size());
    for (const ColumnField &entry : columns) {
        const int index = meta.indexOfProperty(entry.field);
        if (index < 0)
            throw std::logic_error(std::string(meta.className()) + " has no field " + entry.field);
        values.append({QString::fromLatin1(entry.column), meta.property(index).readOnGadget(gadget)});
    }
    return values;
}
