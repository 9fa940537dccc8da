#pragma once

#include "RecordTableModel.h"

#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class TMemTable;

// Cell editors of editable line grids, chosen by the column's kind. Windows
// may replace the editor of a kind (say, a look-up edit for product codes).
namespace CellEditors {

using Factory = std::function<QWidget *(QWidget *parent, const RecordColumn &column)>;
void setFactory(GridColumnKind kind, Factory factory); // an empty factory restores the default
// Text: upper-case edit of at most maxLength characters; Number: amount edit
// with the mask's decimals and at most maxLength integer digits; Date: date
// edit that can be empty; Flag: none (the check box is the cell itself).
QWidget *create(QWidget *parent, const RecordColumn &column);

} // namespace CellEditors

// Formats the cells of models that are not record models (an in-memory
// table) and opens the registered editor for editable record columns. Values
// move between cell and editor through the editor's USER property.
class RecordGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RecordGridDelegate(QObject *parent = nullptr);

    void setColumnFormat(int column, GridColumnKind kind, const QString &mask = {});
    void clearColumnFormats() { m_formats.clear(); }

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Format
    {
        GridColumnKind kind = GridColumnKind::Text;
        QString mask;
    };
    QHash<int, Format> m_formats;
    mutable int m_currentColumn = -1;
};

// The list and report grid, a view only: the rows live in a record table model
// (or an in-memory table). Full-row selection, columns not movable.
//
// With setLineEditing() it is the editable line grid of the document windows:
// one current cell (the row head marks its row), typing into an editable
// column (RecordColumn::editable) opens its typed editor, read-only columns
// only show, Tab moves to the next cell and Enter commits and moves on; Enter
// in the last column is left to the window (a new line, or the next row).
// After an editor wrote its value back, cellCommitted tells the window, which
// looks up what a code names and recomputes its totals.
class RecordGrid : public QTableView
{
    Q_OBJECT
public:
    explicit RecordGrid(QWidget *parent = nullptr);

    // Shows a record model: its columns' widths and visibility are applied.
    void setRecordModel(RecordTableModelBase *model);
    RecordTableModelBase *recordModel() const { return m_recordModel; }

    // Adds a column showing the record field `field` at index xColCount of the
    // record model and returns xColCount + 1.
    int addXGridColumn(int xColCount, const QString &field, GridColumnKind xColumnClass, const QString &xColumnName,
                       bool xColumnVisible, int xColumnWidth, const QString &xColumnFormatMask = {});
    // The same for a column described whole (with its computed text).
    int addXGridColumn(int xColCount, const RecordColumn &column);

    // Shows an in-memory table; masks and kinds of its columns come from setColumnFormat.
    void showMemTable(TMemTable *table);
    void setColumnFormat(int column, GridColumnKind kind, const QString &mask = {});

    int columnCount() const;
    int rowCount() const;
    QVariant cell(int row, int column) const;   // the stored value
    QString cellText(int row, int column) const; // as displayed
    QString columnCaption(int column) const;
    int selectedRow() const; // the current row when it is selected, else the first selected; -1 when none
    QList<int> selectedRows() const; // in grid order

    // Sums of the amount columns (number columns with a mask) over the
    // selected rows, added in the column's own decimals so that no
    // binary-floating remainder shows, as the columns show them.
    struct ColumnTotal
    {
        int column = -1;
        QString caption;
        QString text;
    };
    QList<ColumnTotal> selectedTotals() const;

    void setLineEditing(bool on);
    bool lineEditing() const { return m_lineEditing; }
    // Commits and closes an open cell editor (a key of the window that reads
    // the lines must see what is being typed).
    void commitOpenEditor();
    // Makes (row, column) the current cell.
    void setCurrentCell(int row, int column);
    int currentRow() const { return currentIndex().row(); }
    int currentColumn() const { return currentIndex().column(); }

    // The horizontal scroll position, kept across a reload that rebuilds the columns.
    int horizontalPosition() const;
    void setHorizontalPosition(int position);

signals:
    void flagToggled(int row, int column, bool checked);
    void rowSelectionChanged();
    void cellCommitted(int row, int column);
    void enterInLastColumn(int row);

protected:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void applyColumnLayout();
    // Enter: the next visible column, or enterInLastColumn in the last one.
    void enterPressed();
    int lastVisibleColumn() const;
    bool isOpenEditor(const QWidget *editor) const;

    RecordTableModelBase *m_recordModel = nullptr;
    RecordGridDelegate *m_delegate;
    bool m_lineEditing = false;
    QPersistentModelIndex m_editing; // the cell whose editor is open
};
