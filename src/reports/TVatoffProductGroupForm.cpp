/*
 * Shows the filtered invoices a page at a time, with one amount column for each product group the
 * service reports for the same search parameters. The group list is fetched first because it sets
 * the column count. The page rows are then checked to hold exactly that many parseable amounts. If
 * either call fails, the grid falls back to the fixed columns with no rows. The page buttons move
 * the page window in SearchParams before reloading, and the Excel export sends the same check
 * through the list export's page source.
 */
#include "TVatoffProductGroupForm.h"

#include "NumberFormat.h"

#include "IVelstor.h"
#include "ServiceCall.h"
#include "SharedError.h"
#include "TUserSession.h"
#include "widgets/RecordGrid.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QStyle>
#include <QToolButton>

// Fetches one page and rejects all of it if any row's ProductGroupData disagrees with the group
// count given at construction, or holds a value groupAmount cannot parse. The values are only
// checked here; the grid's computed columns parse them again when they are shown.
int ProductGroupPageSource::loadPage(const LookUpPageRequest &request, RecordTableModelBase &model)
{
    TDatasetProductGroupReport rows =
        GetVelstorService()->getVatoffProductGroupReport(SessionToken(), request.SearchParams);
    for (const TVatoffProductGroupReport &row : rows) {
        if (row.ProductGroupData.size() != m_groups)
            throw SharedError(QStringLiteral("Ürün grubu tutarları ürün gruplarıyla uyuşmuyor."));
        for (const QString &value : row.ProductGroupData)
            TVatoffProductGroupForm::groupAmount(value);
    }
    return setPageRecords(model, std::move(rows));
}

// The base window is built with the date filters and without the all-years item, so a year is
// always selected.
TVatoffProductGroupForm::TVatoffProductGroupForm(const WindowRequest &request, QWidget *parent)
    : VatoffReportWindow(request, QStringLiteral("Ürün Gruplu Faturalar"), true, false, parent)
{
    setObjectName(QStringLiteral("TVatoffProductGroupForm"));
    // No page window until the first move: the first load asks for everything.
    SearchParams.RecordFrom = 0;
    SearchParams.RecordTo = 0;
    // The previous button is inserted before the refresh button and the next button after it,
    // giving previous, refresh, next at the left of the paging row.
    btnPrevPage = new QToolButton(this);
    btnPrevPage->setObjectName(QStringLiteral("btnPrevPage"));
    btnPrevPage->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    btnPrevPage->setAutoRaise(true);
    btnNextPage = new QToolButton(this);
    btnNextPage->setObjectName(QStringLiteral("btnNextPage"));
    btnNextPage->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    btnNextPage->setAutoRaise(true);
    pagingRow()->insertWidget(0, btnPrevPage);
    pagingRow()->insertWidget(2, btnNextPage);
    // Each button moves the page window and reloads only that page; loadReport instead starts
    // again from the first page.
    connect(btnPrevPage, &QToolButton::clicked, this, [this] {
        PagePrevious();
        loadPage();
    });
    connect(btnNextPage, &QToolButton::clicked, this, [this] {
        PageNext();
        loadPage();
    });
    // Until the first load the grid shows the fixed columns with no group columns.
    for (const RecordColumn &c : columnsFor({}))
        m_rows.addColumn(c);
    grid()->setRecordModel(&m_rows);
}

TVatoffProductGroupForm::~TVatoffProductGroupForm()
{
    // The grid is detached before m_rows is destroyed, so it never keeps a pointer to the model.
    grid()->setRecordModel(nullptr);
}

void TVatoffProductGroupForm::PageFirst()
{
    pageFirst(SearchParams, PageSize);
}

void TVatoffProductGroupForm::PageNext()
{
    pageNext(SearchParams, PageSize);
}

void TVatoffProductGroupForm::PagePrevious()
{
    pagePrevious(SearchParams, PageSize);
}

TWhereFields TVatoffProductGroupForm::createWhereList() const
{
    TWhereFields list;
    appendCustomerAndShop(list, QStringLiteral("VM.CustomerId"), QStringLiteral("VM.ShopId"));
    appendDates(list, QStringLiteral("VM.InvoiceDate"), QStringLiteral("VM.InvoiceApproveDate"),
                QStringLiteral("VM.LeavingDate"));
    appendGate(list, QStringLiteral("VM.CustomId"));
    appendYear(list, QStringLiteral("YEAR(VM.InvoiceDate)"));
    return list;
}

// Parsing with a fixed convention means "1234,56" is read the same way whatever the program's
// locale is.
double TVatoffProductGroupForm::groupAmount(const QString &text)
{
    // The service writes the amounts in one fixed form ("1234,56"), not in
    // whatever locale this program runs under.
    double value = 0;
    if (!ParseTurkishNumber(text, &value))
        throw SharedError(QStringLiteral("Ürün grubu tutarı sayı değil: ") + text);
    return value;
}

// Gives 12 fixed columns, then one per group in the service's order, then firm and shop. With two
// groups that is 16 columns, and the groups sit at indexes 12 and 13.
QList<RecordColumn> TVatoffProductGroupForm::columnsFor(const TDatasetProductGroupNameList &groups)
{
    const QString amount = QStringLiteral("#,##0.00");
    const auto text = [](const char *field, const char *caption, int width) {
        return RecordColumn(QLatin1String(field), QString::fromUtf8(caption), GridColumnKind::Text, {}, width);
    };
    const auto number = [&amount](const char *field, const char *caption) {
        return RecordColumn(QLatin1String(field), QString::fromUtf8(caption), GridColumnKind::Number, amount, 80);
    };
    QList<RecordColumn> columns = {
        text("InvoiceSerial", "F.Seri", 40),
        text("InvoiceNo", "F.No", 60),
        RecordColumn(QStringLiteral("InvoiceDate"), QStringLiteral("F.Tarih"), GridColumnKind::Date, {}, 80),
        text("TouristNameSurname", "Turist Adı", 130),
        text("NationCountry", "Ülkesi", 80),
        number("InvoiceSpecialTotal", "Özel Matrah"),
        number("InvoiceTotal", "KDV Matrahı"),
        number("InvoiceVatTotal", "KDV Tutarı"),
        number("InvoiceGrandTotal", "Genel Toplam"),
        text("CustomName", "Gümrük Noktası", 80),
        RecordColumn(QStringLiteral("InvoiceApproveDate"), QStringLiteral("Onay Tarihi"), GridColumnKind::Date, {}, 80),
        text("InvoiceApproveNo", "Onay No", 80)};
    for (int g = 0; g < groups.size(); ++g) {
        // Group columns have no field name; their value comes only from compute.
        RecordColumn column(QString(), groups.at(g).ProductGroupName, GridColumnKind::Number, amount, 80);
        column.compute = [g](const RecordTableModelBase &model, int row) -> QVariant {
            const QStringList values = model.fieldValue(row, QStringLiteral("ProductGroupData")).toStringList();
            // Column g takes the g-th string of the row's ProductGroupData. A row with fewer
            // strings shows an empty cell here instead of throwing.
            return g < values.size() ? QVariant(groupAmount(values.at(g))) : QVariant();
        };
        columns.append(column);
    }
    columns << text("CustomerName", "Firma Adı", 140) << text("ShopName", "Şube Adı", 110);
    return columns;
}

int TVatoffProductGroupForm::loadReport()
{
    // PageFirst resets the page window in SearchParams before the page is fetched.
    PageFirst();
    loadPage();
    return m_rows.rowCount();
}

void TVatoffProductGroupForm::loadPage()
{
    LookUpPageRequest request;
    request.SearchParams = searchParams();
    TDatasetProductGroupNameList groups;
    RecordTableModel<TVatoffProductGroupReport> page;
    // Both calls share one callService, so if either of them fails, loaded is false and nothing
    // from the attempt is shown.
    const bool loaded = callService(this, [&] {
        groups = GetVelstorService()->GetAvaliableProductGroups(SessionToken(), request.SearchParams);
        ProductGroupPageSource(int(groups.size())).loadPage(request, page);
    });
    // The grid is detached while the model's records and columns are rebuilt, then attached again,
    // so it picks up the new column set.
    grid()->setRecordModel(nullptr);
    m_rows.clearRecords();
    m_rows.clearColumns();
    for (const RecordColumn &c : columnsFor(loaded ? groups : TDatasetProductGroupNameList{}))
        m_rows.addColumn(c);
    if (loaded)
        m_rows.setRecords(page.records());
    grid()->setRecordModel(&m_rows);
    // The "no records" message only appears after a successful load. A failed call shows no
    // message here.
    if (loaded)
        reportLoaded(m_rows.rowCount());
}

void TVatoffProductGroupForm::GenerateXLS()
{
    LookUpPageRequest request;
    request.SearchParams = searchParams();
    TDatasetProductGroupNameList groups;
    // The export's columns depend on the groups, so it stops when the group list cannot be
    // fetched.
    if (!callService(this, [&] {
            groups = GetVelstorService()->GetAvaliableProductGroups(SessionToken(), request.SearchParams);
        }))
        return;
    ProductGroupPageSource source(int(groups.size()));
    // The factory gives the export an empty typed model each time it asks for one, and the source
    // fills it with checked pages.
    const ListSheet sheet{columnsFor(groups),
                          [] { return std::make_unique<RecordTableModel<TVatoffProductGroupReport>>(); }};
    exportLookUpList(this, source, request, sheet);
}
