#include "RecordGrid.h"

#include "DateUtils.h"
#include "FdbsTable.h"
#include "NumberFormat.h"

#include <QHeaderView>

RecordGridModel::RecordGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void RecordGridModel::addColumn(const GridColumn &column)
{
    const int at = int(m_columns.size());
    beginInsertColumns({}, at, at);
    m_columns.append(column);
    for (QVariantList &row : m_rows)
        row.append(QVariant());
    endInsertColumns();
}

void RecordGridModel::clearColumns()
{
    beginResetModel();
    m_columns.clear();
    m_rows.clear();
    endResetModel();
}

void RecordGridModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int RecordGridModel::addRow(const QVariantList &cells)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    QVariantList row = cells.mid(0, m_columns.size());
    while (row.size() < m_columns.size())
        row.append(QVariant());
    m_rows.append(row);
    endInsertRows();
    return at;
}

QVariant RecordGridModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows.at(row).at(column);
}

void RecordGridModel::setCell(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return;
    m_rows[row][column] = value;
    emit dataChanged(index(row, column), index(row, column));
}

int RecordGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int RecordGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const GridColumn &column = m_columns.at(index.column());
    const QVariant value = m_rows.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return column.kind == GridColumnKind::Flag ? QVariant() : value;
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (column.kind == GridColumnKind::Flag)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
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

bool RecordGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || m_columns.at(index.column()).kind != GridColumnKind::Flag)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    m_rows[index.row()][index.column()] = checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit flagToggled(index.row(), index.column(), checked);
    return true;
}

Qt::ItemFlags RecordGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_columns.at(index.column()).kind == GridColumnKind::Flag)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

RecordGridDelegate::RecordGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void RecordGridDelegate::setColumn(int index, const GridColumn &column) { m_columns.insert(index, column); }

QString RecordGridDelegate::formatCell(const QVariant &value, const GridColumn &column)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (column.kind) {
    case GridColumnKind::Number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? FormatNumberMask(number, column.mask) : value.toString();
    }
    case GridColumnKind::Date:
        if (value.metaType() == QMetaType::fromType<QDateTime>())
            return DateTextOrEmpty(value.toDateTime());
        if (value.metaType() == QMetaType::fromType<QDate>())
            return DateTextOrEmpty(value.toDate());
        return value.toString();
    case GridColumnKind::Flag:
        return {};
    case GridColumnKind::Text:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QDate>())
        return DateTextOrEmpty(value.toDate());
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return DateTextOrEmpty(value.toDateTime());
    return value.toString();
}

void RecordGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    m_currentColumn = index.column();
    QStyledItemDelegate::initStyleOption(option, index);
    m_currentColumn = -1;
}

QString RecordGridDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return formatCell(value, m_columns.value(m_currentColumn));
}

RecordGrid::RecordGrid(QWidget *parent)
    : QTableView(parent), m_model(new RecordGridModel(this)), m_delegate(new RecordGridDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setDefaultSectionSize(20);
    connect(m_model, &RecordGridModel::flagToggled, this, &RecordGrid::flagToggled);
}

int RecordGrid::addXGridColumn(int xColCount, GridColumnKind xColumnClass, const QString &xColumnName,
                               bool xColumnVisible, int xColumnWidth, const QString &xColumnFormatMask)
{
    if (model() != m_model)
        setModel(m_model);
    GridColumn column{xColumnClass, xColumnName,
                      xColumnClass == GridColumnKind::Number ? xColumnFormatMask : QString()};
    m_model->addColumn(column);
    const int index = m_model->columnCount() - 1;
    m_delegate->setColumn(index, column);
    // The caller threads xColCount through its calls; it names the column just added.
    setColumnHidden(xColCount, !xColumnVisible);
    setColumnWidth(xColCount, xColumnWidth);
    return xColCount + 1;
}

void RecordGrid::clearColumns()
{
    m_model->clearColumns();
    m_delegate->clear();
}

void RecordGrid::clearRows() { m_model->clearRows(); }
int RecordGrid::addRow(const QVariantList &cells) { return m_model->addRow(cells); }
int RecordGrid::columnCount() const { return model() ? model()->columnCount() : 0; }
int RecordGrid::rowCount() const { return model() ? model()->rowCount() : 0; }

QVariant RecordGrid::cell(int column, int row) const
{
    return model() ? model()->data(model()->index(row, column), Qt::EditRole) : QVariant();
}

QString RecordGrid::cellText(int column, int row) const
{
    if (!model())
        return {};
    const QModelIndex index = model()->index(row, column);
    if (!index.isValid())
        return {};
    QStyleOptionViewItem option;
    m_delegate->initStyleOption(&option, index);
    return option.text;
}

QString RecordGrid::columnCaption(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

int RecordGrid::selectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (!rows.isEmpty())
        return rows.first().row();
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void RecordGrid::selectRow(int row) { QTableView::selectRow(row); }

void RecordGrid::showMemTable(TMemTable *table)
{
    m_delegate->clear();
    setModel(table);
}

void RecordGrid::setColumnFormat(int column, GridColumnKind kind, const QString &mask)
{
    m_delegate->setColumn(column, {kind, QString(), mask});
}

QVariantList RecordGrid::recordCells(const QMetaObject *meta, const void *record, const QStringList &fieldNames)
{
    QVariantList cells;
    cells.reserve(fieldNames.size());
    for (const QString &name : fieldNames) {
        const int index = name.isEmpty() ? -1 : meta->indexOfProperty(name.toLatin1().constData());
        cells.append(index < 0 ? QVariant() : meta->property(index).readOnGadget(record));
    }
    return cells;
}
