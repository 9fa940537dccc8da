#pragma once

#include <QAbstractTableModel>
#include <QMetaProperty>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVariant>

class TMemTable;

// Kinds of grid column: text as given, numbers formatted by the column's mask,
// dates by the date-to-text rule (empty before 1900), flags as check boxes.
enum class GridColumnKind { Text, Number, Date, Flag };

struct GridColumn
{
    GridColumnKind kind = GridColumnKind::Text;
    QString caption;
    QString mask; // number columns: "#,##0.00", "#,##0.0000", or empty
};

// Rows of cells for the record grid; cells keep their raw values.
class RecordGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordGridModel(QObject *parent = nullptr);

    void addColumn(const GridColumn &column);
    void clearColumns(); // columns and rows
    void clearRows();
    int addRow(const QVariantList &cells);
    const GridColumn &column(int index) const { return m_columns.at(index); }

    QVariant cell(int row, int column) const;
    void setCell(int row, int column, const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void flagToggled(int row, int column, bool checked);

private:
    QList<GridColumn> m_columns;
    QList<QVariantList> m_rows;
};

// Formats cells by the kind and mask of their column (for the grid's own model
// and for an in-memory table shown in the grid).
class RecordGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RecordGridDelegate(QObject *parent = nullptr);

    void setColumn(int index, const GridColumn &column);
    void clear() { m_columns.clear(); }
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

    static QString formatCell(const QVariant &value, const GridColumn &column);

private:
    QHash<int, GridColumn> m_columns;
    mutable int m_currentColumn = -1;
};

// The list and report grid: typed columns added one by one, hidden columns,
// full-row selection, rows from value lists or from records read by field name.
class RecordGrid : public QTableView
{
    Q_OBJECT
public:
    explicit RecordGrid(QWidget *parent = nullptr);

    // Adds a column at index xColCount and returns xColCount + 1.
    int addXGridColumn(int xColCount, GridColumnKind xColumnClass, const QString &xColumnName, bool xColumnVisible,
                       int xColumnWidth, const QString &xColumnFormatMask = {});
    void clearColumns();
    void clearRows();
    int addRow(const QVariantList &cells);
    // One row from a record (Q_GADGET): cell i is the field named fieldNames[i];
    // an empty name leaves the cell empty.
    template <typename T> int addRecordRow(const T &record, const QStringList &fieldNames)
    {
        return addRow(recordCells(&T::staticMetaObject, &record, fieldNames));
    }

    int columnCount() const;
    int rowCount() const;
    QVariant cell(int column, int row) const;
    QString cellText(int column, int row) const; // as displayed
    QString columnCaption(int column) const;
    int selectedRow() const; // -1 when none
    void selectRow(int row);
    RecordGridModel *gridModel() const { return m_model; }

    // Shows an in-memory table instead of the grid's own rows; masks and kinds
    // of its columns come from setColumnFormat.
    void showMemTable(TMemTable *table);
    void setColumnFormat(int column, GridColumnKind kind, const QString &mask = {});

    static QVariantList recordCells(const QMetaObject *meta, const void *record, const QStringList &fieldNames);

signals:
    void flagToggled(int row, int column, bool checked);

private:
    RecordGridModel *m_model;
    RecordGridDelegate *m_delegate;
};
