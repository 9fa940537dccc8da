/*
 * A report window for the refunds paid through one agency's payment safe in one year and month.
 * Choosing an agency refills the safes; query checks the four filters, builds the where list, and
 * asks data set 6 for the rows. The answer is kept unchanged in m_data for the totals and the
 * export, while a copy with one renamed column fills m_table, which the grid shows. The three
 * status panels show the row count and the two totals. resetForm must fill the agencies before
 * anything can be queried, and export does nothing until a query has loaded rows.
 */
#include "TTaxfreeAgencyCommisionReport.h"

#include "ChoiceLists.h"
#include "DataSetReport.h"
#include "ServiceCall.h"
#include "SheetExport.h"
#include "TUserSession.h"
#include "VelstorEnums.h"
#include "WhereLists.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace {

constexpr int kAgencyCommissionDataSet = 6;
// The type tag sent with every where item, even with the year and month numbers.
const QString kString = QStringLiteral("STRING");
// This name and kCommission are the received field names that query sums and the export sheet
// reads, so they must match the data set's columns exactly.
const QString kRefund = QStringLiteral("Refund Value");
const QString kCommission = QStringLiteral("Agency Commission");
// Matched by index to m_panels: resetPanels writes the captions alone, and query appends the count
// and the two totals.
const char *const kPanelCaptions[] = {"Record Count: ", "Total Refund: ", "Total Commission: "};

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// assignment.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The export's columns with their cell kinds, built once on the first call and shared after that.
const QList<DataSetReport::SheetColumn> &commissionSheet()
{
    using K = DataSetReport::CellKind;
    static const QList<DataSetReport::SheetColumn> columns = {
        {QStringLiteral("Payment Date"), K::Date}, {QStringLiteral("Operation No"), K::Integer},
        {QStringLiteral("Invoice No"), K::Text},   {QStringLiteral("Company"), K::Text},
        {kRefund, K::Number},                      {kCommission, K::Number},
        {QStringLiteral("Operator"), K::Text},     {QStringLiteral("Payment Time"), K::Text}};
    return columns;
}

} // namespace

TTaxfreeAgencyCommisionReport::TTaxfreeAgencyCommisionReport(const WindowRequest &request, QWidget *parent)
    : MdiChildWindow(request, parent)
{
    setObjectName(QStringLiteral("TTaxfreeAgencyCommisionReport"));
    setWindowTitle(QStringLiteral("Agency Commission Report"));

    PaymentAgencyId = named(new RecordComboBox(this), "PaymentAgencyId");
    cmbxAgencyPaymentSafe = named(new RecordComboBox(this), "cmbxAgencyPaymentSafe");
    cmbxYear = named(new QComboBox(this), "cmbxYear");
    cmbxYear->addItems(DataSetReport::yearsFrom(2019));
    // No year is chosen until resetForm or clearFilters selects the current one.
    cmbxYear->setCurrentIndex(-1);
    cmbxMonth = named(new QComboBox(this), "cmbxMonth");
    // createWhereList sends the index plus one as the month number, so this order must stay
    // January to December.
    cmbxMonth->addItems({QStringLiteral("JANUARY"), QStringLiteral("FEBRUARY"), QStringLiteral("MARCH"),
                         QStringLiteral("APRIL"), QStringLiteral("MAY"), QStringLiteral("JUNE"), QStringLiteral("JULY"),
                         QStringLiteral("AUGUST"), QStringLiteral("SEPTEMBER"), QStringLiteral("OCTOBER"),
                         QStringLiteral("NOVEMBER"), QStringLiteral("DECEMBER")});
    cmbxMonth->setCurrentIndex(-1);

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Agency:"), this), 0, 0);
    filters->addWidget(PaymentAgencyId, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("Payment Safe:"), this), 1, 0);
    filters->addWidget(cmbxAgencyPaymentSafe, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Year"), this), 0, 2);
    filters->addWidget(cmbxYear, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Month"), this), 1, 2);
    filters->addWidget(cmbxMonth, 1, 3);
    filters->setColumnStretch(4, 1);
    filters->setColumnMinimumWidth(1, 240);

    btnQuery = named(new QPushButton(QStringLiteral("Query"), this), "btnQuery");
    btnClearFilters = named(new QPushButton(QStringLiteral("Clear Filters"), this), "btnClearFilters");
    btnDataToXLS = named(new QPushButton(QStringLiteral("Export to Excel"), this), "btnDataToXLS");

    nxgrid = named(new RecordGrid(this), "nxgrid");
    // The grid shows m_table through this pointer, so each loadData in query also changes what the
    // grid shows.
    nxgrid->showMemTable(&m_table);
    auto *status = named(new QStatusBar(this), "StatusBar");
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        status->addWidget(m_panels[i], 1);
    }
    status->setSizeGripEnabled(false);
    // Must run after the loop, since it writes into the panels the loop created.
    resetPanels();

    DataSetReport::layOut(this, filters, btnQuery, btnClearFilters, btnDataToXLS, nxgrid, status);
    resize(880, 520);

    // activated fires only on a user's choice, so resetForm calls loadSafes itself when it selects
    // an agency in code.
    connect(PaymentAgencyId, &QComboBox::activated, this, [this] { callService(this, [this] { loadSafes(); }); });
    connect(btnQuery, &QPushButton::clicked, this, [this] { query(); });
    connect(btnClearFilters, &QPushButton::clicked, this, &TTaxfreeAgencyCommisionReport::clearFilters);
    connect(btnDataToXLS, &QPushButton::clicked, this, &TTaxfreeAgencyCommisionReport::GenerateXLS);
}

void TTaxfreeAgencyCommisionReport::resetPanels()
{
    for (int i = 0; i < 3; ++i)
        m_panels[i]->setText(QLatin1String(kPanelCaptions[i]));
}

QStringList TTaxfreeAgencyCommisionReport::panelTexts() const
{
    return {m_panels[0]->text(), m_panels[1]->text(), m_panels[2]->text()};
}

void TTaxfreeAgencyCommisionReport::setYearToCurrent()
{
    DataSetReport::selectCurrentYear(cmbxYear);
}

// The safes are cleared first, so an agency with no record leaves the list empty and checkFilters
// refuses on the safe.
void TTaxfreeAgencyCommisionReport::loadSafes()
{
    cmbxAgencyPaymentSafe->clear();
    const QVariant agency = PaymentAgencyId->currentRecord();
    if (!agency.canConvert<TDefinition>())
        return;
    FillDefinitionList(cmbxAgencyPaymentSafe, tdOdemeAcentesiYetkiliKasa, agency.value<TDefinition>().xID);
    cmbxAgencyPaymentSafe->setCurrentIndex(-1);
}

// For an agency user the agency is selected and locked. If their key is not found, the combo stays
// locked with nothing chosen: checkFilters then skips the agency check but refuses because there
// is no safe.
void TTaxfreeAgencyCommisionReport::resetForm()
{
    setYearToCurrent();
    FillDefinitionList(PaymentAgencyId, tdOdemeAcentesi, -1);
    PaymentAgencyId->setCurrentIndex(-1);
    const TUserSession *session = UserSession();
    if (session && session->UserType_PaymentAgency) {
        // An agency's users report on their own agency only.
        const bool found = PaymentAgencyId->selectByKey(session->LoginInfo.UserPaymentAgencyId);
        PaymentAgencyId->setEnabled(false);
        if (found)
            loadSafes();
    }
}

// The year returns to the current one and the month is cleared. A locked agency keeps its safe
// list and only loses the chosen safe; an unlocked one is cleared along with all its safes.
void TTaxfreeAgencyCommisionReport::clearFilters()
{
    cmbxMonth->setCurrentIndex(-1);
    m_table.clear();
    m_data = {};
    m_loaded = false;
    m_totalRefund = {};
    m_totalCommission = {};
    resetPanels();
    if (PaymentAgencyId->isEnabled()) {
        PaymentAgencyId->setCurrentIndex(-1);
        cmbxAgencyPaymentSafe->clear();
    }
    if (cmbxAgencyPaymentSafe->isEnabled())
        cmbxAgencyPaymentSafe->setCurrentIndex(-1);
    setYearToCurrent();
}

// Checks run in the order agency, safe, year, month. The agency check is skipped while the combo
// is locked.
QString TTaxfreeAgencyCommisionReport::checkFilters() const
{
    if (PaymentAgencyId->isEnabled() && PaymentAgencyId->currentIndex() < 0)
        return QStringLiteral("Please Choose Agency!");
    if (cmbxAgencyPaymentSafe->currentIndex() < 0)
        return QStringLiteral("Please Choose Payment Safe!");
    if (cmbxYear->currentIndex() < 0)
        return QStringLiteral("Please Choose Year!");
    if (cmbxMonth->currentIndex() < 0)
        return QStringLiteral("Please Choose Month!");
    return {};
}

QList<TWhereItem> TTaxfreeAgencyCommisionReport::createWhereList() const
{
    QList<TWhereItem> list;
    const QVariant safe = cmbxAgencyPaymentSafe->currentRecord();
    // The safe is sent by its xCode and left out when the current item holds no definition.
    if (safe.canConvert<TDefinition>())
        AddWhereItem(list, QStringLiteral("TP.AccountsPayableId"), QStringLiteral("="), kString,
                     safe.value<TDefinition>().xCode);
    AddWhereItem(list, QStringLiteral("YEAR(TP.OperationDate)"), QStringLiteral("="), kString, cmbxYear->currentText());
    // For example, MARCH is index 2, so the month is sent as "3".
    AddWhereItem(list, QStringLiteral("MONTH(TP.OperationDate)"), QStringLiteral("="), kString,
                 QString::number(cmbxMonth->currentIndex() + 1));
    return list;
}

int TTaxfreeAgencyCommisionReport::query()
{
    const QString refusal = checkFilters();
    if (!refusal.isEmpty()) {
        // Only the safe message contains "Safe", so focus moves to the safe combo only for that
        // refusal.
        if (cmbxAgencyPaymentSafe->currentIndex() < 0 && refusal.contains(QLatin1String("Safe")))
            cmbxAgencyPaymentSafe->setFocus();
        Dialogs::warning(this, QStringLiteral("Warning"), refusal);
        return -1;
    }
    const QList<TWhereItem> where = createWhereList();
    const auto answer = callServiceFor(this, [&] { return DataSetReport::query(kAgencyCommissionDataSet, where); });
    // Without an answer the previous table, totals and panels stay as they were, and 0 is
    // returned.
    if (!answer)
        return 0;
    m_data = *answer;
    // Summed from the received data, before the copy below renames a column.
    m_totalRefund = DataSetReport::sumOf(m_data, kRefund);
    m_totalCommission = DataSetReport::sumOf(m_data, kCommission);
    TMemTableData shown = m_data;
    // The header is renamed only in the displayed copy, so m_data keeps the name that the totals
    // and the export look up.
    if (shown.columns.size() > 6)
        shown.columns[6].name = QStringLiteral("Commission");
    m_table.loadData(shown);
    m_loaded = true;
    formatGrid();
    m_panels[0]->setText(QLatin1String(kPanelCaptions[0]) + QString::number(m_table.rowCount()));
    m_panels[1]->setText(QLatin1String(kPanelCaptions[1]) + DataSetReport::totalText(m_totalRefund));
    m_panels[2]->setText(QLatin1String(kPanelCaptions[2]) + DataSetReport::totalText(m_totalCommission));
    if (m_table.rowCount() > 0)
        nxgrid->setCurrentCell(0, 1);
    return m_table.rowCount();
}

void TTaxfreeAgencyCommisionReport::formatGrid()
{
    // Widths by column index. Index 0 is skipped because that column is hidden, and columns past
    // index 8 keep their default width.
    static const int widths[] = {0, 75, 75, 110, 170, 78, 78, 105, 75};
    for (int column = 0; column < m_table.columnCount(); ++column) {
        // Each column is set to text first, and then columns 1, 5 and 6 get their own formats
        // below.
        nxgrid->setColumnFormat(column, GridColumnKind::Text);
        if (column < int(std::size(widths)) && column > 0)
            nxgrid->setColumnWidth(column, widths[column]);
    }
    nxgrid->setColumnHidden(0, true);
    nxgrid->setColumnFormat(1, GridColumnKind::Date);
    nxgrid->setColumnFormat(5, GridColumnKind::Number, QStringLiteral("###,###,##0.00"));
    nxgrid->setColumnFormat(6, GridColumnKind::Number, QStringLiteral("###,###,##0.00"));
}

bool TTaxfreeAgencyCommisionReport::writeWorkbook(const QString &fileName, QString *error) const
{
    // The sheet is written from m_data, not the renamed grid copy, so its columns are found by
    // their received names.
    return DataSetReport::writeSheet(m_data, commissionSheet(), fileName, QStringLiteral("Agency Commission"), error);
}

void TTaxfreeAgencyCommisionReport::GenerateXLS()
{
    // Nothing is exported before a successful query, or after clearFilters.
    if (!m_loaded)
        return;
    const QString fileName = SheetExport::chooseFileName(this);
    // An empty name means no file was chosen.
    if (fileName.isEmpty())
        return;
    if (writeWorkbook(fileName))
        Dialogs::information(this, QStringLiteral("Information"),
                             QString::number(m_table.rowCount()) + QStringLiteral(" rows ")
                                 + QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath())
                                 + QStringLiteral(" transferred."));
    else
        Dialogs::warning(this, QStringLiteral("Warning"), QStringLiteral("Error while transfer!"));
}
