/*
 * Serves records held by a subclass such as RecordTableModel<T> as a Qt table in which each column
 * names a property of the record's gadget type. addColumn resolves a column's field once, to a
 * property index and, when it can, a direct field reader from the wire field table. cell() reads
 * through these, shownValue applies the column's compute and display hooks, and cellText formats
 * the result by the column's kind and mask. data() maps these onto the display, edit, check-state,
 * color, font and alignment roles, and edits go through setCell, which converts the value to the
 * property's type and signals dataChanged.
 */
#include "RecordTableModel.h"

#include "DateUtils.h"
#include "Flags.h"
#include "NumberFormat.h"

#include <QColor>
#include <QDateTime>
#include <QFont>

// Null and invalid values give empty text. Dates and date-times are formatted by their value type
// before the column kind is looked at, so a date shows as a date even in a Text or Number column.
QString formatGridValue(const QVariant &value, GridColumnKind kind, const QString &mask)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<QDate>())
        return DateTextOrEmpty(value.toDate());
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return DateTextOrEmpty(value.toDateTime());
    switch (kind) {
    case GridColumnKind::Number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // A value that cannot be read as a number is shown as its own text, not as 0.
        return ok ? FormatNumberMask(number, mask) : value.toString();
    }
    case GridColumnKind::Flag:
        // Flag columns show no text; their state goes out through the check-state role.
        return {};
    case GridColumnKind::Date:
    case GridColumnKind::Text:
        break;
    }
    return value.toString();
}

namespace {

// Flags travel as booleans, numbers or the letters "E" (yes) / "H" (no).
bool flagIsSet(const QVariant &value)
{
    // Any string other than the yes letter counts as not set, including an empty one.
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString() == Flag::Yes;
    return value.toBool();
}

} // namespace

RecordTableModelBase::RecordTableModelBase(const QMetaObject *meta, QObject *parent)
    : QAbstractTableModel(parent), m_meta(meta)
{
}

int RecordTableModelBase::addColumn(const RecordColumn &column)
{
    const int at = int(m_columns.size());
    beginInsertColumns({}, at, at);
    m_columns.append(column);
    // An empty field, or a name the record type lacks, gives -1, which leaves every cell of that
    // column empty and refuses writes to it.
    const int property = column.field.isEmpty() ? -1 : m_meta->indexOfProperty(column.field.toLatin1().constData());
    m_propertyIndex.append(property);
    const wire::FieldTable &fields = wire::fieldsOf(*m_meta);
    // The field table starts at the type's first own property, so the meta index is offset by
    // propertyOffset. An index outside the table leaves the column without a direct reader, and
    // cell() then falls back to readOnGadget.
    const int own = property - m_meta->propertyOffset();
    m_fieldInfo.append(property >= 0 && own >= 0 && own < int(fields.fields.size()) ? &fields.fields[size_t(own)] : nullptr);
    endInsertColumns();
    return at;
}

void RecordTableModelBase::clearColumns()
{
    // Removing the columns changes the shape of the whole table, so views get a full reset.
    beginResetModel();
    m_columns.clear();
    m_propertyIndex.clear();
    m_fieldInfo.clear();
    endResetModel();
}

int RecordTableModelBase::columnOfField(const QString &field) const
{
    // When several columns show the same field, the first one is returned.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).field == field)
            return i;
    }
    return -1;
}

QVariant RecordTableModelBase::cell(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_columns.size())
        return {};
    const int property = m_propertyIndex.at(column);
    if (property < 0)
        return {};
    const void *data = recordData(row);
    // Known field kinds are read directly from the record; the Other kind, and columns without
    // field info, go through the meta-property.
    if (const wire::FieldInfo *field = m_fieldInfo.at(column)) {
        switch (field->kind) {
        case wire::FieldKind::String: return field->read<QString>(data);
        case wire::FieldKind::Int: return field->read<int>(data);
        case wire::FieldKind::LongLong: return field->read<qlonglong>(data);
        case wire::FieldKind::Double: return field->read<double>(data);
        case wire::FieldKind::Bool: return field->read<bool>(data);
        case wire::FieldKind::Date: return field->read<QDate>(data);
        case wire::FieldKind::Other: break;
        }
    }
    return m_meta->property(property).readOnGadget(data);
}

QVariant RecordTableModelBase::shownValue(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_columns.size())
        return {};
    const RecordColumn &c = m_columns.at(column);
    // display sees compute's output when both are set: for example, an amount that compute signs
    // by record type is then turned into text.
    const QVariant value = c.compute ? c.compute(*this, row) : cell(row, column);
    return c.display ? c.display(value) : value;
}

QVariant RecordTableModelBase::fieldValue(int row, const QString &field) const
{
    if (row < 0 || row >= recordCount())
        return {};
    const int property = m_meta->indexOfProperty(field.toLatin1().constData());
    // Looks the name up on each call, unlike the columns, which cache their property index.
    return property < 0 ? QVariant() : m_meta->property(property).readOnGadget(recordData(row));
}

void RecordTableModelBase::setRowHighlight(std::function<bool(const RecordTableModelBase &, int)> highlight)
{
    // A reset makes views repaint every row with the new colors and font.
    beginResetModel();
    m_rowHighlight = std::move(highlight);
    endResetModel();
}

bool RecordTableModelBase::rowIsHighlighted(int row) const
{
    return m_rowHighlight && row >= 0 && row < recordCount() && m_rowHighlight(*this, row);
}

QString RecordTableModelBase::cellText(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_columns.size())
        return {};
    const RecordColumn &c = m_columns.at(column);
    return formatGridValue(shownValue(row, column), c.kind, c.mask);
}

bool RecordTableModelBase::setCell(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_columns.size())
        return false;
    const int property = m_propertyIndex.at(column);
    if (property < 0)
        return false;
    const QMetaProperty p = m_meta->property(property);
    QVariant converted = value;
    // A check box's bool written to a text field becomes the flag's yes/no form through
    // Flag::yesNo.
    if (value.metaType() == QMetaType::fromType<bool>() && p.metaType() == QMetaType::fromType<QString>())
        converted = Flag::yesNo(value.toBool());
    // A value that does not convert refuses the write and leaves the record unchanged; for
    // example, the text "abc" written to an int field.
    if (converted.metaType() != p.metaType() && !converted.convert(p.metaType()))
        return false;
    if (!p.writeOnGadget(recordData(row), converted))
        return false;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

int RecordTableModelBase::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so any valid parent has no rows.
    return parent.isValid() ? 0 : recordCount();
}

int RecordTableModelBase::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordTableModelBase::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const RecordColumn &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Flag columns keep their display text empty so that only the check box shows.
        return column.kind == GridColumnKind::Flag ? QVariant() : QVariant(cellText(index.row(), index.column()));
    case Qt::EditRole:
        // The edit role gives the stored value, before compute and display, so an editor starts
        // from the field itself.
        return cell(index.row(), index.column());
    case Qt::CheckStateRole:
        if (column.kind == GridColumnKind::Flag)
            return flagIsSet(shownValue(index.row(), index.column())) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        return rowIsHighlighted(index.row()) ? QVariant(QColor(Qt::red)) : QVariant();
    case Qt::FontRole:
        if (rowIsHighlighted(index.row())) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column.kind == GridColumnKind::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column.kind == GridColumnKind::Flag)
            return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

bool RecordTableModelBase::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const RecordColumn &column = m_columns.at(index.column());
    if (role == Qt::CheckStateRole && column.kind == GridColumnKind::Flag) {
        const bool checked = value.toInt() == Qt::Checked;
        if (!setCell(index.row(), index.column(), checked))
            return false;
        // Emitted only after the record was written, so listeners read the new value.
        emit flagToggled(index.row(), index.column(), checked);
        return true;
    }
    // Other edits need column.editable, while flag columns accept a check-state change whether or
    // not they are editable.
    if (role == Qt::EditRole && column.editable)
        return setCell(index.row(), index.column(), value);
    return false;
}

Qt::ItemFlags RecordTableModelBase::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const RecordColumn &column = m_columns.at(index.column());
    // A flag column gets the checkable flag but never the editable one, even when editable is set.
    if (column.kind == GridColumnKind::Flag)
        f |= Qt::ItemIsUserCheckable;
    else if (column.editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant RecordTableModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display captions come from the columns; every other header request uses Qt's
    // defaults.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}
