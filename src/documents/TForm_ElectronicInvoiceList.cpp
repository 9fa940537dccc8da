/*
 * Builds the search dialog for approved e-invoices. filter() reads the edits,
 * BuildElectronicInvoiceWhere turns them into where items, and query() sends those items as a
 * request for data set 4. The first data set of the answer loads into m_table, which the
 * RecordGrid shows. The grid's selected row then drives the viewer, the notes dialog and the "Seç"
 * choice that closes the dialog accepted, while exportToExcel writes the loaded rows by column
 * name. disableExportAndApprovalDates changes how later SelfInitialize and exportToExcel calls
 * behave.
 */
#include "TForm_ElectronicInvoiceList.h"

#include "DateUtils.h"
#include "RestClient.h"
#include "ServiceCall.h"
#include "SheetExport.h"
#include "TForm_TaxfreeElectronicInvoiceNotes.h"
#include "TForm_TaxfreeElectronicInvoiceViewer.h"
#include "TUserSession.h"
#include "WhereLists.h"
#include "widgets/ButtonRow.h"
#include "widgets/DateEditEx.h"
#include "widgets/RecordGrid.h"
#include "widgets/UpperCaseEdit.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// This is the data set number GetDataSet is asked for in query, and the where items built below
// are made for this set.
constexpr int kElectronicInvoiceDataSet = 4;

// The columns the export writes, by their names in the data set.
const QStringList &exportColumns()
{
    // The export writes the columns in this order and looks each one up by name in m_table rather
    // than by position.
    static const QStringList columns{QStringLiteral("Fatura No"),   QStringLiteral("Fatura Tarihi"),
                                     QStringLiteral("Turist Adı"),  QStringLiteral("Turist Soyadı"),
                                     QStringLiteral("Pasaport No"), QStringLiteral("Onay Tarihi"),
                                     QStringLiteral("Onay No"),     QStringLiteral("Firma VKN"),
                                     QStringLiteral("Firma Ünvanı"), QStringLiteral("ETTN")};
    return columns;
}

// Dates and date-times go through DateTextOrEmpty so the sheet shows the program's date text; a
// null value becomes an empty cell and anything else becomes its QVariant string.
QString cellText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDate>())
        return DateTextOrEmpty(value.toDate());
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return DateTextOrEmpty(value.toDateTime());
    return value.isNull() ? QString() : value.toString();
}

// The value is trimmed before use, so "  AB12 " filters on "AB12" and an all-blank value adds no
// item at all.
void addEquals(QList<TWhereItem> &where, const char *field, const QString &value)
{
    const QString text = value.trimmed();
    if (!text.isEmpty())
        AddWhereItem(where, QLatin1String(field), QStringLiteral("="), QStringLiteral("STRING"), text);
}

// "=" with the start date alone, ">=" and "<=" with both; nothing without a start.
void addDateRange(QList<TWhereItem> &where, const char *field, const QDate &from, const QDate &to)
{
    // With no start date the field adds no condition, even when an end date is given.
    if (IsNoDate(from))
        return;
    if (IsNoDate(to)) {
        AddWhereItem(where, QLatin1String(field), QStringLiteral("="), QStringLiteral("STRING"), WhereDateText(from));
        return;
    }
    AddWhereItem(where, QLatin1String(field), QStringLiteral(">="), QStringLiteral("STRING"), WhereDateText(from));
    AddWhereItem(where, QLatin1String(field), QStringLiteral("<="), QStringLiteral("STRING"), WhereDateText(to));
}

} // namespace

// Items come out in the order of these calls. With every filter empty the list holds just two
// items: RecordStatus "0" and the invoice type.
QList<TWhereItem> BuildElectronicInvoiceWhere(const ElectronicInvoiceFilter &filter)
{
    QList<TWhereItem> where;
    addEquals(where, "eINV.InvoiceNo", filter.InvoiceNo);
    addEquals(where, "eINV.TouristName", filter.TouristName);
    addEquals(where, "eINV.TouristSurname", filter.TouristSurname);
    addEquals(where, "eINV.PassportNo", filter.PassportNo);
    addEquals(where, "eINV.ETTN", filter.ETTN);
    addEquals(where, "eINV.TaxNo", filter.TaxNo);
    // The customer name is a contains-match rather than an equality: "ABC" becomes LIKE "%ABC%".
    if (const QString name = filter.CustomerName.trimmed(); !name.isEmpty())
        AddWhereItem(where, QStringLiteral("eINV.CustomerName"), QStringLiteral(" LIKE "), QStringLiteral("STRING"),
                     QLatin1Char('%') + name + QLatin1Char('%'));
    addDateRange(where, "eINV.InvoiceDate", filter.invoiceDateFrom, filter.invoiceDateTo);
    addDateRange(where, "eINV.ApproveDate", filter.approveDateFrom, filter.approveDateTo);
    AddWhereItem(where, QStringLiteral("eINV.RecordStatus"), QStringLiteral("="), QStringLiteral("STRING"),
                 QStringLiteral("0"));
    // The kind goes out as its number as text, so eInvoiceVatoff is sent as "2".
    AddWhereItem(where, QStringLiteral("eINV.InvoiceType"), QStringLiteral("="), QStringLiteral("STRING"),
                 QString::number(filter.eInvoiceType));
    return where;
}

TForm_ElectronicInvoiceList::TForm_ElectronicInvoiceList(QWidget *parent) : ModalDialog(parent)
{
    setObjectName(QStringLiteral("TForm_ElectronicInvoiceList"));
    setWindowTitle(QStringLiteral("Onaylanan eTaxfree Faturaları"));
    resize(1100, 620);

    auto *filters = new QGridLayout;
    // Filter column c takes grid columns 2c (label) and 2c+1 (field), so the three filter columns
    // fill 0 to 5 and the buttons go to column 6. The label is returned so the caller can keep it.
    auto addRow = [&](int row, int column, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        filters->addWidget(label, row, column * 2);
        filters->addWidget(field, row, column * 2 + 1);
        return label;
    };
    InvoiceNo = addFilterEdit("InvoiceNo");
    TouristName = addFilterEdit("TouristName");
    TouristSurname = addFilterEdit("TouristSurname");
    ETTN = addFilterEdit("ETTN");
    TaxNo = addFilterEdit("TaxNo");
    PassportNo = addFilterEdit("PassportNo");
    CustomerName = addFilterEdit("CustomerName");
    edtFaturaTarihi = addDateEdit("edtFaturaTarihi");
    edtSonFaturaTarihi = addDateEdit("edtSonFaturaTarihi");
    edtOnayTarihi = addDateEdit("edtOnayTarihi");
    edtSonOnayTarihi = addDateEdit("edtSonOnayTarihi");
    addRow(0, 0, QStringLiteral("e-Fatura No"), InvoiceNo);
    addRow(1, 0, QStringLiteral("Turist Adı"), TouristName);
    addRow(2, 0, QStringLiteral("Turist Soyadı"), TouristSurname);
    addRow(0, 1, QStringLiteral("ETTN"), ETTN);
    addRow(1, 1, QStringLiteral("Firma VKN"), TaxNo);
    addRow(2, 1, QStringLiteral("Pasaport No"), PassportNo);
    addRow(0, 2, QStringLiteral("Firma Ünvanı"), CustomerName);
    // The from and to edits are wrapped in one holder widget because addRow takes a single widget;
    // zero margins keep the pair aligned with the plain edits.
    auto dateRange = [this](DateEditEx *from, DateEditEx *to) {
        auto *row = new QHBoxLayout;
        row->addWidget(from);
        row->addWidget(new QLabel(QStringLiteral("…"), this));
        row->addWidget(to);
        auto *holder = new QWidget(this);
        holder->setLayout(row);
        row->setContentsMargins(0, 0, 0, 0);
        return holder;
    };
    addRow(1, 2, QStringLiteral("Fatura Tarihi"), dateRange(edtFaturaTarihi, edtSonFaturaTarihi));
    // The approval-date label is kept so that disableExportAndApprovalDates can grey it out along
    // with its edits.
    lblOnayTarihi = addRow(2, 2, QStringLiteral("Onay Tarihi"), dateRange(edtOnayTarihi, edtSonOnayTarihi));
    lblOnayTarihi->setObjectName(QStringLiteral("lblOnayTarihi"));

    btnQuery = new QPushButton(QStringLiteral("Sorgula - F9"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnQuery->setShortcut(Qt::Key_F9);
    btnClearFilters = new QPushButton(QStringLiteral("Filtreleri Temizle"), this);
    btnClearFilters->setObjectName(QStringLiteral("btnClearFilters"));
    filters->addWidget(btnQuery, 0, 6);
    filters->addWidget(btnClearFilters, 1, 6);

    Grid = new RecordGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid shows m_table itself, so each loadData in query refreshes what the grid displays.
    Grid->showMemTable(&m_table);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    QAction *showAction = PopupMenu->addAction(QStringLiteral("e-Faturayı Göster"));
    showAction->setObjectName(QStringLiteral("M_ShowInvoice"));
    QAction *notesAction = PopupMenu->addAction(QStringLiteral("Gümrük Onay Notları"));
    notesAction->setObjectName(QStringLiteral("M_ApproveNotes"));

    btnDataToXLS = new QPushButton(QStringLiteral("Excel'e Aktar"), this);
    btnDataToXLS->setObjectName(QStringLiteral("btnDataToXLS"));
    Button_Save = new QPushButton(QStringLiteral("Seç - F2"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Save->setShortcut(Qt::Key_F2);
    Button_Close = new QPushButton(QStringLiteral("Kapat - ESC"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    setEscapeButton(Button_Close);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    m_countPanel = new QLabel(QStringLiteral("Bulunan Kayıt Sayısı: "), StatusBar);
    m_countPanel->setObjectName(QStringLiteral("CountPanel"));
    StatusBar->addWidget(m_countPanel, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnDataToXLS);
    buttons->addLayout(rightAlignedButtons({Button_Save, Button_Close}));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);

    connect(btnQuery, &QPushButton::clicked, this, &TForm_ElectronicInvoiceList::query);
    // "Filtreleri Temizle" reruns the same reset the constructor uses.
    connect(btnClearFilters, &QPushButton::clicked, this, &TForm_ElectronicInvoiceList::SelfInitialize);
    connect(btnDataToXLS, &QPushButton::clicked, this, &TForm_ElectronicInvoiceList::exportToExcel);
    connect(Button_Save, &QPushButton::clicked, this, [this] { finish(QDialog::Accepted); });
    connect(Button_Close, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    // A double-click and the menu action both open the viewer for the selected row, not for the
    // clicked index.
    connect(Grid, &QAbstractItemView::doubleClicked, this, &TForm_ElectronicInvoiceList::showInvoice);
    connect(Grid, &QWidget::customContextMenuRequested, this, &TForm_ElectronicInvoiceList::showPopupMenu);
    connect(showAction, &QAction::triggered, this, &TForm_ElectronicInvoiceList::showInvoice);
    connect(notesAction, &QAction::triggered, this, &TForm_ElectronicInvoiceList::showApproveNotes);

    // Starts with empty text filters and, while the approval dates are enabled, an approval range
    // of the last three months.
    SelfInitialize();
}

QLineEdit *TForm_ElectronicInvoiceList::addFilterEdit(const char *name)
{
    auto *edit = new UpperCaseEdit(this);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

DateEditEx *TForm_ElectronicInvoiceList::addDateEdit(const char *name)
{
    auto *edit = new DateEditEx(this);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

void TForm_ElectronicInvoiceList::SelfInitialize()
{
    for (QLineEdit *edit : {InvoiceNo, TouristName, TouristSurname, ETTN, TaxNo, PassportNo, CustomerName})
        edit->clear();
    edtFaturaTarihi->clear();
    edtSonFaturaTarihi->clear();
    // The approval dates are reset only while their edits are enabled; once disabled, they keep
    // whatever values they last had.
    if (edtOnayTarihi->isEnabled()) {
        const QDate today = QDate::currentDate();
        edtSonOnayTarihi->setDate(today);
        // The start is today moved back three months by addMonths, and the end is today.
        edtOnayTarihi->setDate(today.addMonths(-3));
    }
}

void TForm_ElectronicInvoiceList::disableExportAndApprovalDates()
{
    // An explicit initializer_list is needed because the braced list mixes QPushButton, QLabel and
    // DateEditEx pointers.
    for (QWidget *control : std::initializer_list<QWidget *>{btnDataToXLS, lblOnayTarihi, edtOnayTarihi,
                                                              edtSonOnayTarihi})
        control->setEnabled(false);
}

ElectronicInvoiceFilter TForm_ElectronicInvoiceList::filter() const
{
    ElectronicInvoiceFilter f;
    f.InvoiceNo = InvoiceNo->text();
    f.TouristName = TouristName->text();
    f.TouristSurname = TouristSurname->text();
    f.PassportNo = PassportNo->text();
    f.ETTN = ETTN->text();
    f.TaxNo = TaxNo->text();
    f.CustomerName = CustomerName->text();
    f.invoiceDateFrom = edtFaturaTarihi->date();
    f.invoiceDateTo = edtSonFaturaTarihi->date();
    f.approveDateFrom = edtOnayTarihi->date();
    f.approveDateTo = edtSonOnayTarihi->date();
    // The invoice kind is not a visible field; it comes from xeInvoiceType, which the opener sets.
    f.eInvoiceType = xeInvoiceType;
    return f;
}

int TForm_ElectronicInvoiceList::query()
{
    TListParams params;
    params.WhereItems = BuildElectronicInvoiceWhere(filter());
    // Each query builds a fresh client on the session's connection and sends the session token;
    // callServiceFor yields an empty result when the call fails.
    const auto answer = callServiceFor(this, [&] {
        TServerMethodsClient client(SessionRestConnection());
        return client.GetDataSet(SessionToken(), kElectronicInvoiceDataSet, params);
    });
    if (!answer)
        return -1;
    // An answer without a data set is an empty list, not a failure.
    m_table.loadData(answer->isEmpty() ? TMemTableData() : answer->first());
    // m_loaded marks that some query has succeeded, even one with zero rows, which is what
    // exportToExcel checks for.
    m_loaded = true;
    // The makeup runs after loading because hiding columns and setting their widths depend on the
    // loaded columnCount.
    GridMakeup();
    // Selecting the first row lets F2, the viewer and the notes work without a click.
    if (m_table.rowCount() > 0)
        Grid->selectRow(0);
    m_countPanel->setText(QStringLiteral("Bulunan Kayıt Sayısı: ") + QString::number(m_table.rowCount()));
    return m_table.rowCount();
}

void TForm_ElectronicInvoiceList::GridMakeup()
{
    // Minimum widths for columns 5 to 14, indexed by column − 5.
    static const int widths[] = {120, 70, 130, 130, 100, 70, 110, 80, 330, 180};
    QPalette info = Grid->palette();
    // The grid's background takes the palette's tooltip base colour.
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    Grid->setPalette(info);
    for (int column = 0; column < m_table.columnCount(); ++column) {
        // Columns 0 to 4 are hidden, including column 0, from which showInvoice reads the invoice
        // id.
        Grid->setColumnHidden(column, column <= 4);
        // Wider where the numbers, dates or the header would be cut.
        if (column >= 5 && column <= 14)
            Grid->setColumnWidth(column, std::max({widths[column - 5], static_cast<QAbstractItemView *>(Grid)->sizeHintForColumn(column),
                                               Grid->horizontalHeader()->sectionSizeHint(column)}));
    }
}

int TForm_ElectronicInvoiceList::currentRow() const
{
    // A selection beyond the loaded rows counts as no selection.
    const int row = Grid->selectedRow();
    return row >= 0 && row < m_table.rowCount() ? row : -1;
}

QVariant TForm_ElectronicInvoiceList::currentValue(const QString &column) const
{
    const int row = currentRow();
    return row < 0 ? QVariant() : m_table.value(row, column);
}

void TForm_ElectronicInvoiceList::showInvoice()
{
    const int row = currentRow();
    // The columnCount check guards the column-0 read below when nothing has been loaded.
    if (row < 0 || m_table.columnCount() == 0)
        return;
    // The id comes from hidden column 0 and is passed to the viewer with UseGIBShema false.
    const QString id = m_table.value(row, 0).toString();
    TForm_TaxfreeElectronicInvoiceViewer viewer(this, id, false);
    viewer.exec();
}

void TForm_ElectronicInvoiceList::showApproveNotes()
{
    if (currentRow() < 0)
        return;
    TForm_TaxfreeElectronicInvoiceNotes notes(this);
    notes.setNotes(currentValue(QStringLiteral("ApproveNotes")).toString());
    notes.exec();
}

void TForm_ElectronicInvoiceList::showPopupMenu(const QPoint &position)
{
    // The position is given relative to the grid's viewport, so it is mapped through the viewport
    // to place the menu under the pointer.
    PopupMenu->popup(Grid->viewport()->mapToGlobal(position));
}

void TForm_ElectronicInvoiceList::exportToExcel()
{
    // Nothing happens before a successful query or while the export button is disabled.
    if (!m_loaded || !btnDataToXLS->isEnabled())
        return;
    const QString fileName = SheetExport::chooseFileName(this);
    if (fileName.isEmpty())
        return;
    QList<RecordColumn> header;
    for (const QString &column : exportColumns())
        header.append(RecordColumn(QString(), column));

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor if the writer throws before the normal path reaches the
    // explicit restore below.
    auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    XlsxWriter writer(fileName, SheetExport::SheetName);
    SheetExport::writeHeader(writer, header);
    for (int row = 0; row < m_table.rowCount(); ++row) {
        for (int column = 0; column < exportColumns().size(); ++column)
            writer.writeText(row + 1, column, cellText(m_table.value(row, exportColumns().at(column))));
    }
    // Fits the widths of sheet columns 0 to 9, the ten export columns.
    writer.fitColumns(0, int(exportColumns().size()) - 1);
    QString error;
    const bool written = writer.close(&error);
    // The guard is dismissed and the cursor restored by hand so the wait cursor is gone before the
    // result message opens.
    restoreCursor.dismiss();
    QGuiApplication::restoreOverrideCursor();
    if (written)
        SheetExport::reportWritten(this, m_table.rowCount(), fileName);
    else
        SheetExport::reportFailed(this, error);
}
