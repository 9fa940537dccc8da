/*
 * Edits the refund bands of one tax-free return table at one VAT rate, where each band holds a
 * first amount, a last amount and a refund amount. Choosing a table empties the rate and the grid,
 * and choosing a rate loads that pair's bands from the service database. The grid always ends in
 * an input row marked "*"; typing there turns it into a band and adds a new input row. Deleting
 * rebuilds the grid without the row, and saving replaces the stored bands with the grid's rows.
 * m_filling keeps the form's own cell changes from being taken as typing.
 */
#include "TTaxfreeReturnTableForm.h"

#include "ChoiceLists.h"
#include "NumberFormat.h"
#include "ServiceCall.h"
#include "ServiceDatabase.h"
#include "VelstorEnums.h"
#include "widgets/ButtonRow.h"
#include "widgets/RecordComboBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shown in column 0 of the input row, where band rows show their 1-based number.
const QString kInputMark = QStringLiteral("*");

// Amount cells: numbers, shown whole; the editor keeps two decimals.
class BandDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only double values get the grouped, decimal-free mask; anything else, such as the row number
    // or "*" text, keeps the default display.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::Double)
            return FormatNumberMask(value.toDouble(), QStringLiteral("#,##0"));
        return QStyledItemDelegate::displayText(value, locale);
    }
};

// A cell with no item reads as 0, so reading a partly built row cannot dereference null.
double cellAmount(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->data(Qt::EditRole).toDouble() : 0.0;
}

} // namespace

TTaxfreeReturnTableForm::TTaxfreeReturnTableForm(const WindowRequest &request, QWidget *parent)
    : MdiChildWindow(request, parent)
{
    setObjectName(QStringLiteral("TTaxfreeReturnTableForm"));
    setWindowTitle(QStringLiteral("Taxfree İade Tablosu Oranları"));
    ComboBox_ReturnTable = new RecordComboBox(this);
    ComboBox_ReturnTable->setObjectName(QStringLiteral("ComboBox_ReturnTable"));
    ComboBox_VATRate = new QComboBox(this);
    ComboBox_VATRate->setObjectName(QStringLiteral("ComboBox_VATRate"));
    ComboBox_VATRate->addItems({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("18"), QStringLiteral("20")});

    Table = new QTableWidget(0, 4, this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setHorizontalHeaderLabels(
        {QStringLiteral("No"), QStringLiteral("İlk Tutar"), QStringLiteral("Son Tutar"), QStringLiteral("İade Tutarı")});
    Table->verticalHeader()->hide();
    Table->setColumnWidth(0, 40);
    for (int column = 1; column <= 3; ++column)
        Table->setColumnWidth(column, 100);
    Table->setItemDelegate(new BandDelegate(Table));
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *remove = new QAction(QStringLiteral("Sil"), Table);
    remove->setObjectName(QStringLiteral("DeleteRow"));
    Table->addAction(remove);

    auto *choices = new QFormLayout;
    choices->addRow(QStringLiteral("Taxfree İade Tablosu:"), ComboBox_ReturnTable);
    choices->addRow(QStringLiteral("KDV Oranı:"), ComboBox_VATRate);

    Button_New = new QPushButton(QStringLiteral("Temizle - F4"), this);
    Button_New->setObjectName(QStringLiteral("Button_New"));
    Button_Save = new QPushButton(QStringLiteral("Kaydet - F2"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Close = new QPushButton(QStringLiteral("Kapat - ESC"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    bindButton(Button_New, WindowKey::New);
    bindButton(Button_Save, WindowKey::Save);
    bindButton(Button_Close, WindowKey::Close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(Table, 1);
    layout->addLayout(rightAlignedButtons({Button_New, Button_Save, Button_Close}));
    resize(420, 480);

    connect(ComboBox_ReturnTable, &QComboBox::activated, this, &TTaxfreeReturnTableForm::tableChosen);
    connect(ComboBox_VATRate, &QComboBox::activated, this, &TTaxfreeReturnTableForm::rateChosen);
    // cellChanged also fires for cells the form sets itself, so cellEdited must filter those
    // through m_filling.
    connect(Table, &QTableWidget::cellChanged, this, [this](int row, int) { cellEdited(row); });
    connect(remove, &QAction::triggered, this, &TTaxfreeReturnTableForm::deleteSelectedRow);

    FillDefinitionList(ComboBox_ReturnTable, tdTaxfreeIadeTablosu, -1);
    ComboBox_ReturnTable->model()->sort(0);
    Clear();
}

TTaxfreeReturnTableForm::~TTaxfreeReturnTableForm() = default;

// Created on first use and then kept in m_db for as long as the window lives.
ServiceDatabase &TTaxfreeReturnTableForm::database()
{
    if (!m_db)
        m_db = std::make_unique<ServiceDatabase>();
    return *m_db;
}

// Returns -1 when no table is chosen, and callers test for a negative id.
int TTaxfreeReturnTableForm::chosenTableId() const
{
    const QVariant record = ComboBox_ReturnTable->currentRecord();
    return record.isValid() ? record.value<TDefinition>().xID : -1;
}

void TTaxfreeReturnTableForm::Clear()
{
    ComboBox_ReturnTable->setCurrentIndex(-1);
    ComboBox_VATRate->setCurrentIndex(-1);
    setGridBands({});
}

void TTaxfreeReturnTableForm::closeEvent(QCloseEvent *event)
{
    Clear();
    MdiChildWindow::closeEvent(event);
}

// Bands belong to a table and rate pair, so the old grid is dropped until a rate is chosen for the
// new table.
void TTaxfreeReturnTableForm::tableChosen()
{
    ComboBox_VATRate->setCurrentIndex(-1);
    setGridBands({});
}

void TTaxfreeReturnTableForm::rateChosen()
{
    // Without a chosen table there is nothing to load, so the choice of rate alone does nothing.
    if (chosenTableId() >= 0)
        callService(this, [this] { loadBands(); });
}

void TTaxfreeReturnTableForm::loadBands()
{
    // The grid is emptied before the query runs, so if bands() fails, no rows of the previous
    // choice remain on screen.
    setGridBands({});
    setGridBands(ReturnTableData(database()).bands(chosenTableId(), ComboBox_VATRate->currentText()));
}

void TTaxfreeReturnTableForm::setGridBands(const QList<ReturnBand> &bands)
{
    // setItem emits cellChanged for every cell, so the flag stays set until the whole grid, input
    // row included, is built.
    m_filling = true;
    Table->setRowCount(0);
    for (const ReturnBand &band : bands) {
        const int row = Table->rowCount();
        Table->insertRow(row);
        auto *number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Table->setItem(row, 0, number);
        const Decimal values[3] = {band.PriceFirst, band.PriceLast, band.ReturnValue};
        for (int column = 1; column <= 3; ++column) {
            auto *item = new QTableWidgetItem;
            item->setData(Qt::EditRole, values[column - 1].toDouble());
            Table->setItem(row, column, item);
        }
    }
    appendInputRow();
    m_filling = false;
}

// The grid's last row takes new bands; typing into it makes it a band and
// opens a new input row below.
void TTaxfreeReturnTableForm::appendInputRow()
{
    // The old flag is saved and restored because both setGridBands, which already holds it set,
    // and cellEdited, which has cleared it, call this.
    const bool filling = m_filling;
    m_filling = true;
    const int row = Table->rowCount();
    Table->insertRow(row);
    auto *mark = new QTableWidgetItem(kInputMark);
    mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Table->setItem(row, 0, mark);
    for (int column = 1; column <= 3; ++column) {
        auto *item = new QTableWidgetItem;
        item->setData(Qt::EditRole, 0.0);
        Table->setItem(row, column, item);
    }
    m_filling = filling;
}

// For example, two bands give three rows. An edit in row 2, the input row, renames its "*" to "3"
// and adds a new input row 3. Edits in band rows return early, and their values are read only when
// saving.
void TTaxfreeReturnTableForm::cellEdited(int row)
{
    if (m_filling || row != Table->rowCount() - 1)
        return;
    m_filling = true;
    // Without the flag, setText would re-enter here while the row is still last and add a second
    // input row.
    Table->item(row, 0)->setText(QString::number(row + 1));
    m_filling = false;
    appendInputRow();
}

QList<ReturnBand> TTaxfreeReturnTableForm::gridBands() const
{
    QList<ReturnBand> bands;
    // The last row is the input row and is left out, so a grid holding only that row yields an
    // empty list.
    for (int row = 0; row < Table->rowCount() - 1; ++row) {
        bands.append({Decimal::fromDouble(cellAmount(Table, row, 1)), Decimal::fromDouble(cellAmount(Table, row, 2)),
                      Decimal::fromDouble(cellAmount(Table, row, 3))});
    }
    return bands;
}

void TTaxfreeReturnTableForm::deleteSelectedRow()
{
    const int row = Table->currentRow();
    // Nothing happens when no row is selected or when the input row is selected. The rebuild
    // renumbers the bands that remain.
    if (row < 0 || row >= Table->rowCount() - 1)
        return;
    setGridBands([&] {
        QList<ReturnBand> bands = gridBands();
        bands.removeAt(row);
        return bands;
    }());
}

void TTaxfreeReturnTableForm::onSave()
{
    const int tableId = chosenTableId();
    // Without both a table and a rate, saving does nothing and the grid is kept as typed.
    if (tableId < 0 || ComboBox_VATRate->currentIndex() < 0)
        return;
    // A failure propagates to the error box and the rows stay for another try.
    ReturnTableData(database()).replaceBands(tableId, ComboBox_VATRate->currentText(), gridBands());
    // Reached only after replaceBands returns, so the rows are cleared only on success.
    Clear();
}
