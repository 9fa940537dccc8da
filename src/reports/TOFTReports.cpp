/*
 * Implements the export status report window. Its filters become a where list, which is sent to
 * GetDataSet as the detail or summary data set. The rows load into m_table, which the grid shows,
 * and the record count and USD/EUR totals go to the status panels. m_loadedKind records which kind
 * was loaded last. formatGrid and writeWorkbook read it instead of the combo, so the grid layout
 * and the export match the rows actually shown. resetForm has to run after construction to set the
 * filters and load the gate list; registerReport calls it.
 */
#include "TOFTReports.h"

#include "ChoiceLists.h"
#include "DataSetReport.h"
#include "ServiceCall.h"
#include "SheetExport.h"
#include "StyleLookupButton.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "VelstorEnums.h"
#include "WhereLists.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

namespace {

// The value-type string passed with every where item, including dates and numbers.
const QString kString = QStringLiteral("STRING");
// Inserted as index 0 of the gate combo; index 0 means no gate filter.
const QString kAllGates = QStringLiteral("TÜM GÜMRÜKLER");
// Item 0 of the year combo; index 0 sends no year condition.
const QString kAllYears = QStringLiteral("TÜM YILLAR");
// The data-set numbers passed to GetDataSet. query picks one of them from the report-type combo.
constexpr int kDetailDataSet = 0;
constexpr int kSummaryDataSet = 2;

// Sets the object name and returns the same pointer, so creation and naming fit in one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

void addItem(QList<TWhereItem> &list, const QString &field, const QString &condition, const QString &value)
{
    AddWhereItem(list, field, condition, kString, value);
}

// Every name must match a column of the detail data set exactly, because writeSheet reads cells by
// name. The list order is the sheet's column order.
const QList<DataSetReport::SheetColumn> &detailSheet()
{
    using K = DataSetReport::CellKind;
    static const QList<DataSetReport::SheetColumn> columns = {
        {QStringLiteral("Fatura Tarihi"), K::Date},      {QStringLiteral("Fatura Seri"), K::Text},
        {QStringLiteral("Fatura No"), K::Text},          {QStringLiteral("Firma Ünvanı"), K::Text},
        {QStringLiteral("Fatura Döviz Tutarı"), K::Number}, {QStringLiteral("Döviz Cinsi"), K::Text},
        {QStringLiteral("Koli Sayısı"), K::Integer},     {QStringLiteral("Gümrük"), K::Text},
        {QStringLiteral("Tescil Tarihi"), K::Date},      {QStringLiteral("Tescil No"), K::Text},
        {QStringLiteral("İFT Tarihi"), K::Date},         {QStringLiteral("İFT No"), K::Text}};
    return columns;
}

// Summary sheet columns, read by name from the summary data set in the same way.
const QList<DataSetReport::SheetColumn> &summarySheet()
{
    using K = DataSetReport::CellKind;
    static const QList<DataSetReport::SheetColumn> columns = {
        {QStringLiteral("Ay"), K::Text},
        {QStringLiteral("Fatura Sayısı"), K::Integer},
        {QStringLiteral("USD İhracat"), K::Number},
        {QStringLiteral("EUR İhracat"), K::Number},
        {QStringLiteral("Koli Sayısı"), K::Integer}};
    return columns;
}

} // namespace

TOFTReports::TOFTReports(const WindowRequest &request, QWidget *parent) : MdiChildWindow(request, parent)
{
    setObjectName(QStringLiteral("TOFTReports"));
    setWindowTitle(QStringLiteral("İhracat Durum Raporu"));

    edtCustomerName = named(new QLineEdit(this), "edtCustomerName");
    edtCustomerName->setReadOnly(true);
    btnCustomerLookup = named(new QToolButton(this), "btnCustomerLookup");
    StyleLookupButton(btnCustomerLookup);
    edtFaturaTarihi = named(new DateEditEx(this), "edtFaturaTarihi");
    edtSonFaturaTarihi = named(new DateEditEx(this), "edtSonFaturaTarihi");
    cmbxCustomGate = named(new RecordComboBox(this), "cmbxCustomGate");
    cmbxReportType = named(new QComboBox(this), "cmbxReportType");
    cmbxReportType->addItems({QStringLiteral("İhracat Detay Raporu"), QStringLiteral("İhracat Özet Raporu")});
    cmbxOnay = named(new QComboBox(this), "cmbxOnay");
    cmbxOnay->addItems({QStringLiteral("Hepsi"), QStringLiteral("Onaylı"), QStringLiteral("Onaylanmadı")});
    cmbxCustomYear = named(new QComboBox(this), "cmbxCustomYear");
    cmbxCustomYear->addItem(kAllYears);
    // Because of the leading "all years" item, combo index k > 0 is year 2014 + k - 1.
    cmbxCustomYear->addItems(DataSetReport::yearsFrom(2014));

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Firma Adı"), this), 0, 0);
    filters->addWidget(edtCustomerName, 0, 1, 1, 2);
    filters->addWidget(btnCustomerLookup, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Fatura Tarihi"), this), 1, 0);
    filters->addWidget(edtFaturaTarihi, 1, 1);
    filters->addWidget(edtSonFaturaTarihi, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("Gümrük Kapısı"), this), 2, 0);
    filters->addWidget(cmbxCustomGate, 2, 1, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("Rapor Türü"), this), 0, 4);
    filters->addWidget(cmbxReportType, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("Onay Durumu"), this), 1, 4);
    filters->addWidget(cmbxOnay, 1, 5);
    filters->addWidget(new QLabel(QStringLiteral("Yıl"), this), 2, 4);
    filters->addWidget(cmbxCustomYear, 2, 5);
    filters->setColumnStretch(6, 1);

    btnQuery = named(new QPushButton(QStringLiteral("Sorgula"), this), "btnQuery");
    btnClearFilters = named(new QPushButton(QStringLiteral("Filtreleri Temizle"), this), "btnClearFilters");
    btnDataToXLS = named(new QPushButton(QStringLiteral("Excel'e Aktar"), this), "btnDataToXLS");

    nxgrid = named(new RecordGrid(this), "nxgrid");
    // The grid is given a pointer to the member table, so later loadData calls show up in the grid
    // without rebinding.
    nxgrid->showMemTable(&m_table);
    auto *status = named(new QStatusBar(this), "StatusBar");
    m_countPanel = named(new QLabel(this), "StatusPanel0");
    m_totalPanel = named(new QLabel(this), "StatusPanel1");
    // The stretch factors 1 and 2 give the total panel about twice the count panel's width.
    status->addWidget(m_countPanel, 1);
    status->addWidget(m_totalPanel, 2);
    status->setSizeGripEnabled(false);

    DataSetReport::layOut(this, filters, btnQuery, btnClearFilters, btnDataToXLS, nxgrid, status);
    resize(1100, 600);
    setWindowState(Qt::WindowMaximized);

    connect(btnCustomerLookup, &QToolButton::clicked, this, &TOFTReports::pickCustomer);
    // The lambda throws away query's row count, which a clicked() connection cannot use.
    connect(btnQuery, &QPushButton::clicked, this, [this] { query(); });
    connect(btnClearFilters, &QPushButton::clicked, this, [this] { clearFilters(); });
    connect(btnDataToXLS, &QPushButton::clicked, this, &TOFTReports::GenerateXLS);
}

bool TOFTReports::seesEveryCompany() const
{
    const TUserSession *session = UserSession();
    // No session means no company-wide view, so the customer filter stays off.
    return session && (session->UserType_SystemAdmin || session->UserType_CustomOfficer);
}

void TOFTReports::loadCustomGates()
{
    FillDefinitionList(cmbxCustomGate, tdGumruk, -1);
    // The "all gates" item is inserted after the fill, so index 0 is never a real gate and
    // createWhereList's index > 0 test holds.
    cmbxCustomGate->insertItem(0, kAllGates);
    cmbxCustomGate->setCurrentIndex(0);
}

void TOFTReports::setYearToCurrent()
{
    DataSetReport::selectCurrentYear(cmbxCustomYear);
}

void TOFTReports::resetForm()
{
    edtFaturaTarihi->clear();
    edtSonFaturaTarihi->clear();
    edtCustomerName->clear();
    xCustomerId.clear();
    cmbxReportType->setCurrentIndex(0);
    cmbxOnay->setCurrentIndex(0);
    const TUserSession *session = UserSession();
    const bool every = seesEveryCompany();
    // Only users who see every company can pick a customer. Company users keep an empty
    // xCustomerId, so their name is shown but no customer condition is sent.
    edtCustomerName->setEnabled(every);
    btnCustomerLookup->setEnabled(every);
    // Company users see whose figures they are; the service keeps them to those.
    if (session && (session->UserType_CompanyAdmin || session->UserType_CompanyUser))
        edtCustomerName->setText(session->LoginInfo.UserCompanyName);
    // The year goes to index 0 first, so if the current year were missing from the list, the
    // filter would rest on all years.
    cmbxCustomYear->setCurrentIndex(0);
    setYearToCurrent();
    loadCustomGates();
}

void TOFTReports::clearFilters()
{
    // Company users keep their own company name; only company-wide users lose the picked customer.
    if (seesEveryCompany()) {
        edtCustomerName->clear();
        xCustomerId.clear();
    }
    edtFaturaTarihi->clear();
    edtSonFaturaTarihi->clear();
    cmbxReportType->setCurrentIndex(0);
    cmbxOnay->setCurrentIndex(0);
    setYearToCurrent();
    // The gate list is reloaded inside callService, whereas resetForm calls loadCustomGates
    // directly.
    callService(this, [this] { loadCustomGates(); });
}

void TOFTReports::pickCustomer()
{
    // Lookup column 0 holds the customer id that is sent, and column 2 the name that is shown. A
    // cancelled lookup returns nothing and leaves both unchanged.
    if (const auto cells = pickLookUpRow(this, lkCustomers)) {
        xCustomerId = cells->value(0);
        edtCustomerName->setText(cells->value(2));
    }
}

QList<TWhereItem> TOFTReports::createWhereList() const
{
    QList<TWhereItem> list;
    // Onay index 1 filters approved invoices ("E"), index 2 unapproved ones ("H"), and index 0
    // adds no condition.
    if (cmbxOnay->currentIndex() == 1)
        addItem(list, QStringLiteral("AA.InvoiceApproved"), QStringLiteral("="), QStringLiteral("E"));
    else if (cmbxOnay->currentIndex() == 2)
        addItem(list, QStringLiteral("AA.InvoiceApproved"), QStringLiteral("="), QStringLiteral("H"));
    // Even with an id set, the condition is sent only for company-wide users.
    if (!xCustomerId.isEmpty() && seesEveryCompany())
        addItem(list, QStringLiteral("AA.CustomerId"), QStringLiteral("="), xCustomerId);
    TWhereFields dates;
    // The date range is built as TWhereFields and then copied item by item into the string-typed
    // where list.
    AddWhereDateRange(dates, QStringLiteral("AA.InvoiceDate"), edtFaturaTarihi->date(), edtSonFaturaTarihi->date());
    for (const TWhereRecord &date : dates)
        addItem(list, date.WhereFieldName, date.WhereCondition, date.WhereFieldValue);
    const QVariant gate = cmbxCustomGate->currentRecord();
    // A gate condition needs a real gate row (index > 0) that converts to TDefinition, and it
    // sends that definition's xID.
    if (cmbxCustomGate->currentIndex() > 0 && gate.canConvert<TDefinition>())
        addItem(list, QStringLiteral("AA.CustomId"), QStringLiteral("="), QString::number(gate.value<TDefinition>().xID));
    if (cmbxCustomYear->currentIndex() > 0)
        addItem(list, QStringLiteral("YEAR(AA.InvoiceDate)"), QStringLiteral("="), cmbxCustomYear->currentText());
    return list;
}

TOFTReports::Totals TOFTReports::totalsOf(const TMemTableData &data, ReportKind kind)
{
    Totals totals;
    if (kind == Detail) {
        // In the detail report every row is one invoice. Rows in a currency other than USD or EUR
        // are counted but appear in neither total.
        totals.count = int(data.rows.size());
        totals.usd = DataSetReport::sumWhere(data, QStringLiteral("Fatura Döviz Tutarı"), QStringLiteral("Döviz Cinsi"),
                                             QStringLiteral("USD"));
        totals.eur = DataSetReport::sumWhere(data, QStringLiteral("Fatura Döviz Tutarı"), QStringLiteral("Döviz Cinsi"),
                                             QStringLiteral("EUR"));
        return totals;
    }
    // The summary counts invoices, not months.
    const int count = data.columnIndex(QStringLiteral("Fatura Sayısı"));
    for (const QList<QVariant> &row : data.rows)
        totals.count += row.value(count).toInt();
    totals.usd = DataSetReport::sumOf(data, QStringLiteral("USD İhracat"));
    totals.eur = DataSetReport::sumOf(data, QStringLiteral("EUR İhracat"));
    return totals;
}

int TOFTReports::query()
{
    const ReportKind kind = cmbxReportType->currentIndex() == 1 ? Summary : Detail;
    const QList<TWhereItem> where = createWhereList();
    const auto answer = callServiceFor(this, [&] {
        return DataSetReport::query(kind == Summary ? kSummaryDataSet : kDetailDataSet, where);
    });
    // When the call fails, the table, m_loadedKind and m_loaded keep the previous result, and 0 is
    // returned.
    if (!answer)
        return 0;
    m_table.loadData(*answer);
    // This must be set before formatGrid, which chooses its widths and formats from m_loadedKind.
    m_loadedKind = kind;
    m_loaded = true;
    formatGrid();
    const Totals totals = totalsOf(*answer, kind);
    m_countPanel->setText(QStringLiteral("Bulunan Kayıt Sayısı: ") + QString::number(totals.count));
    m_totalPanel->setText(QStringLiteral("Toplam İhracat (USD / EUR): ") + DataSetReport::totalText(totals.usd)
                          + QStringLiteral(" / ") + DataSetReport::totalText(totals.eur));
    // A current cell is set only when there is a row to place it on.
    if (m_table.rowCount() > 0)
        nxgrid->setCurrentCell(0, 0);
    return m_table.rowCount();
}

void TOFTReports::formatGrid()
{
    static const int detailWidths[] = {65, 65, 65, 240, 80, 65, 65, 95, 65, 65, 65, 100};
    // Every column is first reset to Text, so formats left over from the other report kind are
    // cleared.
    for (int column = 0; column < m_table.columnCount(); ++column)
        nxgrid->setColumnFormat(column, GridColumnKind::Text);
    if (m_loadedKind == Detail) {
        // Widths are applied only to columns that exist, at most the 12 listed.
        for (int column = 0; column < int(std::size(detailWidths)) && column < m_table.columnCount(); ++column)
            nxgrid->setColumnWidth(column, detailWidths[column]);
        // Columns 0, 8 and 10 are the three date columns, in the same positions detailSheet gives
        // them; column 4 is the invoice amount.
        nxgrid->setColumnFormat(0, GridColumnKind::Date);
        nxgrid->setColumnFormat(4, GridColumnKind::Number, QStringLiteral("###,###,###"));
        nxgrid->setColumnFormat(8, GridColumnKind::Date);
        nxgrid->setColumnFormat(10, GridColumnKind::Date);
        return;
    }
    // Only column 2, the USD total of a summary row, gets a number format.
    for (int column = 0; column < 5 && column < m_table.columnCount(); ++column)
        nxgrid->setColumnWidth(column, 70);
    nxgrid->setColumnFormat(2, GridColumnKind::Number, QStringLiteral("###,###,###"));
}

// Returns the status panels' texts for code that reads the shown figures.
QString TOFTReports::countPanelText() const
{
    return m_countPanel->text();
}

QString TOFTReports::totalPanelText() const
{
    return m_totalPanel->text();
}

bool TOFTReports::writeWorkbook(const QString &fileName, QString *error) const
{
    // The sheet layout follows the kind last loaded, not the combo's current choice, so the
    // columns always match the rows held.
    return DataSetReport::writeSheet(m_table.tableData(), m_loadedKind == Detail ? detailSheet() : summarySheet(),
                                     fileName, SheetExport::SheetName, error);
}

void TOFTReports::GenerateXLS()
{
    // Nothing is exported before a first successful query.
    if (!m_loaded)
        return;
    const QString fileName = SheetExport::chooseFileName(this);
    // An empty file name means the user cancelled the file chooser.
    if (fileName.isEmpty())
        return;
    QString error;
    if (writeWorkbook(fileName, &error))
        SheetExport::reportWritten(this, m_table.rowCount(), fileName);
    else
        SheetExport::reportFailed(this, error);
}
