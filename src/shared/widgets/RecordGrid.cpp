/*
 * Table view for RecordTableModelBase models, or for any other model such as TMemTable. For record
 * models, the model's column list drives hidden columns, widths and cell editors: CellEditors
 * picks a registered factory per column kind, or else a default editor. For other models, the
 * delegate formats cells by per-column formats set on the grid. Line editing switches the grid to
 * single-cell editing, where Enter moves to the next visible column, or emits enterInLastColumn at
 * the row's end. m_editing tracks the one open editor, so that only its commit and close emit
 * cellCommitted and move on.
 */
#include "RecordGrid.h"

#include "AmountEdit.h"
#include "DateEditEx.h"
#include "FdbsTable.h"
#include "Rounding.h"
#include "UpperCaseEdit.h"

#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>
#include <QScrollBar>

namespace CellEditors {

namespace {

// These per-kind overrides are shared by every grid in the process; create() consults them before
// the defaults.
QHash<GridColumnKind, Factory> &factories()
{
    static QHash<GridColumnKind, Factory> map;
    return map;
}

// "#,##0.00" → 2, "0" → 0; no mask: 2.
int decimalsOfMask(const QString &mask)
{
    if (mask.isEmpty())
        return 2;
    const qsizetype point = mask.indexOf(QLatin1Char('.'));
    // Every character after the first point counts: "#,##0.00" has 8 characters with the point at
    // 5, giving 8 - 5 - 1 = 2.
    return point < 0 ? 0 : int(mask.size() - point - 1);
}

QWidget *defaultEditor(QWidget *parent, const RecordColumn &column)
{
    // Flag columns get no editor. Text columns get an upper-case edit limited to the column's
    // maxLength when one is set.
    switch (column.kind) {
    case GridColumnKind::Text: {
        auto *edit = new UpperCaseEdit(parent);
        if (column.maxLength > 0)
            edit->setMaxLength(column.maxLength);
        return edit;
    }
    case GridColumnKind::Number: {
        auto *edit = new AmountEdit(parent);
        const int decimals = decimalsOfMask(column.mask);
        edit->setDecimals(decimals);
        // Grouping is on only when the mask holds a comma, so "0.00" shows 1234,50 and "#,##0.00"
        // shows 1.234,50.
        edit->setGrouping(column.mask.contains(QLatin1Char(',')));
        if (column.maxLength > 0) {
            // A limited number is typed without grouping: digits, then a comma and the decimals.
            edit->setGrouping(false);
            // With maxLength 7 and 2 decimals the pattern is "[0-9]{0,7}(,[0-9]{0,2})?". It takes
            // no minus sign or point, and it replaces the validator AmountEdit set.
            const QString pattern = decimals > 0 ? QStringLiteral("[0-9]{0,%1}(,[0-9]{0,%2})?").arg(column.maxLength).arg(decimals)
                                                 : QStringLiteral("[0-9]{0,%1}").arg(column.maxLength);
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
        }
        return edit;
    }
    case GridColumnKind::Date:
        return new DateEditEx(parent);
    case GridColumnKind::Flag:
        return nullptr;
    }
    // Reached only for a kind outside the cases above.
    return nullptr;
}

} // namespace

void setFactory(GridColumnKind kind, Factory factory)
{
    // Passing an empty factory removes the override, so the kind goes back to its default editor.
    if (factory)
        factories().insert(kind, std::move(factory));
    else
        factories().remove(kind);
}

QWidget *create(QWidget *parent, const RecordColumn &column)
{
    const auto found = factories().constFind(column.kind);
    // A registered factory may also return nullptr, which leaves that kind without an editor.
    return found != factories().constEnd() ? (*found)(parent, column) : defaultEditor(parent, column);
}

} // namespace CellEditors

RecordGridDelegate::RecordGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void RecordGridDelegate::setColumnFormat(int column, GridColumnKind kind, const QString &mask)
{
    m_formats.insert(column, {kind, mask});
}

void RecordGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // displayText() gets no index, so the column is stashed while the base class builds the
    // option, which calls displayText(). Resetting it to -1 makes calls from elsewhere format as
    // Text.
    m_currentColumn = index.column();
    QStyledItemDelegate::initStyleOption(option, index);
    m_currentColumn = -1;
}

QString RecordGridDelegate::displayText(const QVariant &value, const QLocale &) const
{
    // Record models format their own cells; the formats here serve other tables.
    const auto found = m_formats.constFind(m_currentColumn);
    // A column with no format set is shown as Text.
    if (found == m_formats.constEnd())
        return formatGridValue(value, GridColumnKind::Text);
    return formatGridValue(value, found->kind, found->mask);
}

QWidget *RecordGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // For record models the editor follows the column's kind. A nullptr (for example a Flag
    // column) means no editor opens, rather than falling back to Qt's default editor.
    if (const auto *model = qobject_cast<const RecordTableModelBase *>(index.model())) {
        if (QWidget *editor = CellEditors::create(parent, model->column(index.column())))
            return editor;
        return nullptr;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

RecordGrid::RecordGrid(QWidget *parent) : QTableView(parent), m_delegate(new RecordGridDelegate(this))
{
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected, so that their amounts can be added up.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The grid is read-only until setLineEditing(true).
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setDefaultSectionSize(20);
}

void RecordGrid::setRecordModel(RecordTableModelBase *model)
{
    // The old model's signals are cut so that it no longer lays out or toggles anything here.
    if (m_recordModel)
        disconnect(m_recordModel, nullptr, this, nullptr);
    m_recordModel = model;
    // Formats are keyed by column position, so they would be wrong for a new model.
    m_delegate->clearColumnFormats();
    setModel(model);
    if (!model)
        return;
    connect(model, &RecordTableModelBase::flagToggled, this, &RecordGrid::flagToggled);
    // The layout is reapplied when columns are added or the model is reset, so columns added by
    // addXGridColumn get their width and hidden state.
    connect(model, &QAbstractItemModel::columnsInserted, this, &RecordGrid::applyColumnLayout);
    connect(model, &QAbstractItemModel::modelReset, this, &RecordGrid::applyColumnLayout);
    applyColumnLayout();
}

void RecordGrid::applyColumnLayout()
{
    if (!m_recordModel)
        return;
    // A width given too small for the column's own header (or for a date)
    // is widened to fit, so no caption reads "Basıld"; the user can still
    // make it narrower by hand.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 12;
    for (int i = 0; i < m_recordModel->columnCount(); ++i) {
        const RecordColumn &column = m_recordModel->column(i);
        setColumnHidden(i, !column.visible);
        // A width of 40 under a header that needs 55 becomes 55. A Date column is then raised to
        // at least the date width.
        int width = qMax(column.width, horizontalHeader()->sectionSizeHint(i));
        if (column.kind == GridColumnKind::Date)
            width = qMax(width, dateWidth);
        setColumnWidth(i, width);
    }
}

int RecordGrid::addXGridColumn(int xColCount, const QString &field, GridColumnKind xColumnClass,
                               const QString &xColumnName, bool xColumnVisible, int xColumnWidth,
                               const QString &xColumnFormatMask)
{
    return addXGridColumn(xColCount, RecordColumn(field, xColumnName, xColumnClass, xColumnFormatMask, xColumnWidth,
                                                  xColumnVisible));
}

int RecordGrid::addXGridColumn(int xColCount, const RecordColumn &column)
{
    // Callers pass the running count and thread the result into the next call: addXGridColumn(0,
    // ...) gives 1, the next call passes 1, and so on.
    Q_ASSERT(m_recordModel && m_recordModel->columnCount() == xColCount);
    RecordColumn added = column;
    if (added.kind != GridColumnKind::Number)
        added.mask.clear(); // only number columns have a display mask
    m_recordModel->addColumn(added);
    return xColCount + 1;
}

void RecordGrid::showMemTable(TMemTable *table)
{
    // Dropping the record model first disconnects it and clears the delegate's formats.
    // setColumnFormat() for the table therefore has to come after this call.
    setRecordModel(nullptr);
    setModel(table);
}

void RecordGrid::setColumnFormat(int column, GridColumnKind kind, const QString &mask)
{
    m_delegate->setColumnFormat(column, kind, mask);
}

int RecordGrid::columnCount() const { return model() ? model()->columnCount() : 0; }
int RecordGrid::rowCount() const { return model() ? model()->rowCount() : 0; }

QVariant RecordGrid::cell(int row, int column) const
{
    // Gives the raw edit value; cellText() gives the text as shown. An invalid cell gives an
    // invalid QVariant.
    return model() ? model()->data(model()->index(row, column), Qt::EditRole) : QVariant();
}

QString RecordGrid::cellText(int row, int column) const
{
    if (!model())
        return {};
    const QModelIndex index = model()->index(row, column);
    if (!index.isValid())
        return {};
    QStyleOptionViewItem option;
    // The text is built through the delegate, so column formats apply just as on screen.
    m_delegate->initStyleOption(&option, index);
    return option.text;
}

QString RecordGrid::columnCaption(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

int RecordGrid::selectedRow() const
{
    const QList<int> rows = selectedRows();
    const QModelIndex current = currentIndex();
    // With rows {2, 5} selected, a current row of 5 gives 5, while a current row of 7 gives 2, the
    // lowest selected row. With nothing selected, the current row counts, and with no current row
    // either the result is -1.
    if (current.isValid() && (rows.isEmpty() || rows.contains(current.row())))
        return current.row();
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> RecordGrid::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model returns rows in no fixed order, so they are sorted ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<RecordGrid::ColumnTotal> RecordGrid::selectedTotals() const
{
    QList<ColumnTotal> totals;
    if (!m_recordModel)
        return totals;
    const QList<int> rows = selectedRows();
    for (int column = 0; column < m_recordModel->columnCount(); ++column) {
        const RecordColumn &c = m_recordModel->column(column);
        // Only visible Number columns with a mask are totalled; a column without a mask is skipped
        // rather than given 2 decimals.
        if (c.kind != GridColumnKind::Number || c.mask.isEmpty() || !c.visible)
            continue;
        const qsizetype point = c.mask.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 0 : int(c.mask.size() - point - 1);
        const double unit = std::pow(10.0, decimals);
        qint64 sum = 0; // in units of the last shown decimal
        for (int row : rows)
            sum += qRound64(RoundHalfUp(decimals, m_recordModel->shownValue(row, column).toDouble()) * unit);
        totals.append({column, c.caption, formatGridValue(double(sum) / unit, GridColumnKind::Number, c.mask)});
    }
    return totals;
}

void RecordGrid::setLineEditing(bool on)
{
    m_lineEditing = on;
    // Line editing selects single cells and opens an editor on typing, double click, the edit key
    // or a click on the selected cell, and Tab moves between cells. Turning it off restores the
    // constructor's settings, except that the row header stays visible either way.
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setSelectionMode(on ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    setEditTriggers(on ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                             | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(on);
    setAlternatingRowColors(!on);
    verticalHeader()->setVisible(true);
}

void RecordGrid::commitOpenEditor()
{
    // Only an editor opened through edit() is tracked, so other editors are left alone.
    QWidget *editor = m_editing.isValid() ? indexWidget(m_editing) : nullptr;
    if (!editor)
        return;
    // The commit comes first so the value reaches the model. The NoHint close then does not move
    // on to the next cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void RecordGrid::setCurrentCell(int row, int column)
{
    if (!model())
        return;
    const QModelIndex index = model()->index(row, column);
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index);
}

int RecordGrid::lastVisibleColumn() const
{
    // Gives -1 when there are no columns or all of them are hidden.
    for (int column = columnCount() - 1; column >= 0; --column) {
        if (!isColumnHidden(column))
            return column;
    }
    return -1;
}

void RecordGrid::enterPressed()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // At or past the last visible column the current cell stays put, and the row is handed to
    // whoever adds or leaves rows.
    if (current.column() >= lastVisibleColumn()) {
        emit enterInLastColumn(current.row());
        return;
    }
    int next = current.column() + 1;
    // This stops on a visible column before the end, because current.column() is below
    // lastVisibleColumn().
    while (next < columnCount() && isColumnHidden(next))
        ++next;
    setCurrentCell(current.row(), next);
}

void RecordGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter in an open editor reaches here too (a line edit passes it on); the
    // editor's own commit moves on then, in closeEditor.
    if (m_lineEditing && state() != QAbstractItemView::EditingState
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        enterPressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool RecordGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool opened = QTableView::edit(index, trigger, event);
    // A persistent index, so the open cell stays tracked if rows are inserted or removed above it.
    if (opened)
        m_editing = index;
    return opened;
}

bool RecordGrid::isOpenEditor(const QWidget *editor) const
{
    // Compares with the widget now in the tracked cell, so an editor already closed no longer
    // matches.
    return editor && m_editing.isValid() && indexWidget(m_editing) == editor;
}

void RecordGrid::commitData(QWidget *editor)
{
    const bool open = isOpenEditor(editor); // a late commit of a closed editor is not a new value
    QTableView::commitData(editor);
    // cellCommitted is emitted only in line editing, after the base class has written the value to
    // the model.
    if (m_lineEditing && open)
        emit cellCommitted(m_editing.row(), m_editing.column());
}

void RecordGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // This is checked before the base call, which takes the editor out of its cell.
    const bool open = isOpenEditor(editor);
    QTableView::closeEditor(editor, hint);
    if (!open)
        return;
    // Cleared so that a late commit from this editor is not reported as a new value.
    m_editing = QPersistentModelIndex();
    // Enter in an open editor commits it and moves on as Enter on the cell does.
    if (m_lineEditing && hint == QAbstractItemDelegate::SubmitModelCache)
        enterPressed();
}

void RecordGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // Emitted after the base class, so listeners such as a selectedTotals() display read the new
    // selection.
    emit rowSelectionChanged();
}

int RecordGrid::horizontalPosition() const
{
    return horizontalScrollBar()->value();
}

void RecordGrid::setHorizontalPosition(int position)
{
    // The range follows new columns only at the next layout; bring it up to date first.
    updateGeometries();
    horizontalScrollBar()->setValue(position);
}
