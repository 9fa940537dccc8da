#include "RowMapper.h"

#include <QMetaProperty>
#include <QTime>
#include <stdexcept>
#include <string>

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
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const int column = shape.indexOf(columnOf(property.name(), columns));
        if (column >= 0)
            m_fields.append({property, column});
    }
}

void RowMapper::Plan::fill(void *gadget, const QSqlRecord &row) const
{
    for (const Field &field : m_fields) {
        // One look at the row per field: each copies the field out of the record.
        const QVariant stored = row.value(field.column);
        if (stored.isNull())
            continue;
        const QVariant value = fieldValue(stored, field.property.metaType());
        if (value.isValid())
            field.property.writeOnGadget(gadget, value);
    }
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
