/*
 * Builds the filter area, grid and buttons shared by the report windows, and turns the filters
 * into where conditions for each window's createWhereList. The customer and shop pickers store an
 * id and a name. The conditions use the id, and which boxes are enabled depends on the user's
 * session type. The date pairs exist only when withDates is set, so every use of them checks for
 * null. The gate list keeps an "all" item at index 0, and the year list has one only with
 * allYears. Refresh, Enter, clear, export and close go to the virtual loadReport, clearFilters,
 * GenerateXLS and the close key.
 */
#include "VatoffReportWindow.h"

#include "ChoiceLists.h"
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
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The type tag each where record here is sent with; ids and years are also passed as strings.
const QString kString = QStringLiteral("STRING");
const QString kAllGates = QStringLiteral("TÜM GÜMRÜKLER");
const QString kAllYears = QStringLiteral("TÜM YILLAR");

template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A missing session counts as a user who sees only their own company.
bool seesEveryCompany(const TUserSession *session)
{
    return session && (session->UserType_SystemAdmin || session->UserType_CustomOfficer);
}

} // namespace

QStringList reportYears()
{
    QStringList years;
    // Runs from kFirstReportYear to the current year inclusive, in ascending order.
    for (int year = kFirstReportYear; year <= QDate::currentDate().year(); ++year)
        years.append(QString::number(year));
    return years;
}

VatoffReportWindow::VatoffReportWindow(const WindowRequest &request, const QString &title, bool withDates,
                                       bool allYears, QWidget *parent)
    : MdiChildWindow(request, parent), m_allYears(allYears)
{
    setWindowTitle(title);
    // -1 for the like and where column ids means none; searchParams sets them again on every load.
    SearchParams.OrderByColumnID = 0;
    SearchParams.LikeColumnID = -1;
    SearchParams.WhereColumnID = -1;

    m_filterRows = new QGridLayout;
    const auto picker = [this](const QString &name, const QString &caption, QLabel *&label, QLineEdit *&edit,
                               QToolButton *&button, int row) {
        label = named(new QLabel(caption, this), QStringLiteral("lbl") + name);
        edit = named(new QLineEdit(this), QStringLiteral("edt") + name);
        edit->setReadOnly(true); // filled by the picker only
        // Removing the last four characters turns "CustomerName" into "btnCustomerLookup" and
        // "CustomerShopName" into "btnCustomerShopLookup".
        button = named(new QToolButton(this), QStringLiteral("btn") + name.chopped(4) + QStringLiteral("Lookup"));
        StyleLookupButton(button);
        m_filterRows->addWidget(label, row, 0);
        m_filterRows->addWidget(edit, row, 1, 1, 2);
        m_filterRows->addWidget(button, row, 3);
    };
    picker(QStringLiteral("CustomerName"), QStringLiteral("Firma Adı"), lblCustomerName, edtCustomerName,
           btnCustomerLookup, 0);
    picker(QStringLiteral("CustomerShopName"), QStringLiteral("Şube Adı"), lblCustomerShopName, edtCustomerShopName,
           btnCustomerShopLookup, 1);
    cmbxCustomGate = named(new RecordComboBox(this), QStringLiteral("cmbxCustomGate"));
    cmbxCustomYear = named(new QComboBox(this), QStringLiteral("cmbxCustomYear"));
    // When present, the all-years item is at index 0; setYearToDefault relies on that position.
    if (allYears)
        cmbxCustomYear->addItem(kAllYears);
    cmbxCustomYear->addItems(reportYears());
    m_filterRows->addWidget(new QLabel(QStringLiteral("Gümrük Kapısı"), this), 2, 0);
    m_filterRows->addWidget(cmbxCustomGate, 2, 1, 1, 2);
    m_filterRows->addWidget(new QLabel(QStringLiteral("Yıl"), this), 3, 0);
    m_filterRows->addWidget(cmbxCustomYear, 3, 1);
    // Without dates, the six date pointers stay null; appendDates and both clearing loops test
    // them.
    if (withDates) {
        const auto pair = [this](const char *from, const char *to, const QString &caption, DateEditEx *&first,
                                 DateEditEx *&second, int row) {
            first = named(new DateEditEx(this), QLatin1String(from));
            second = named(new DateEditEx(this), QLatin1String(to));
            // The dates take grid columns 4–6 beside the pickers in 0–3; column 7 stretches to
            // push everything left.
            m_filterRows->addWidget(new QLabel(caption, this), row, 4);
            m_filterRows->addWidget(first, row, 5);
            m_filterRows->addWidget(second, row, 6);
        };
        pair("edtFaturaTarihi", "edtSonFaturaTarihi", QStringLiteral("Fatura Tarihi"), edtFaturaTarihi,
             edtSonFaturaTarihi, 0);
        pair("edtCikisTarihi", "edtSonCikisTarihi", QStringLiteral("Çıkış Tarihi:"), edtCikisTarihi, edtSonCikisTarihi,
             1);
        pair("edtOnayTarihi", "edtSonOnayTarihi", QStringLiteral("Onay Tarihi"), edtOnayTarihi, edtSonOnayTarihi, 2);
    }
    m_filterRows->setColumnStretch(7, 1);

    btnRefreshPage = named(new QToolButton(this), QStringLiteral("btnRefreshPage"));
    btnRefreshPage->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnRefreshPage->setToolTip(QStringLiteral("Raporu yenile"));
    btnRefreshPage->setAutoRaise(true);
    btnClearFilters = named(new QPushButton(QStringLiteral("Filtreleri Temizle"), this), QStringLiteral("btnClearFilters"));
    m_paging = new QHBoxLayout;
    m_paging->addWidget(btnRefreshPage);
    m_paging->addStretch();
    m_paging->addWidget(btnClearFilters);

    m_grid = named(new RecordGrid(this), QStringLiteral("nxgrid"));
    btnDataToXLS = named(new QPushButton(QStringLiteral("Excel'e Aktar"), this), QStringLiteral("btnDataToXLS"));
    Button_Close = named(new QPushButton(QStringLiteral("&Kapat (ESC)"), this), QStringLiteral("Button_Close"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnDataToXLS);
    bottom->addStretch();
    bottom->addWidget(Button_Close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(m_filterRows);
    layout->addLayout(m_paging);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(960, 560);

    connect(btnCustomerLookup, &QToolButton::clicked, this, &VatoffReportWindow::pickCustomer);
    connect(btnCustomerShopLookup, &QToolButton::clicked, this, &VatoffReportWindow::pickShop);
    // Refresh calls loadReport directly, so in the paged window it returns to the first page.
    connect(btnRefreshPage, &QToolButton::clicked, this, [this] { loadReport(); });
    connect(btnClearFilters, &QPushButton::clicked, this, [this] { clearFilters(); });
    connect(btnDataToXLS, &QPushButton::clicked, this, [this] { GenerateXLS(); });
    connect(Button_Close, &QPushButton::clicked, this, [this] { runKey(WindowKey::Close); });
}

void VatoffReportWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter reloads and is consumed; every other key goes to the base window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        loadReport();
        return;
    }
    MdiChildWindow::keyPressEvent(event);
}

void VatoffReportWindow::loadCustomGates()
{
    // The inserted item takes index 0 and shifts the definitions down; appendGate treats index 0
    // as no gate.
    FillDefinitionList(cmbxCustomGate, tdGumruk, -1);
    cmbxCustomGate->insertItem(0, kAllGates);
    cmbxCustomGate->setCurrentIndex(0);
}

void VatoffReportWindow::setYearToDefault()
{
    // Every year, or, without that item, the current one.
    if (m_allYears) {
        cmbxCustomYear->setCurrentIndex(0);
        return;
    }
    // If the current year is missing from the list, the previous selection stays.
    const int current = cmbxCustomYear->findText(QString::number(QDate::currentDate().year()));
    if (current >= 0)
        cmbxCustomYear->setCurrentIndex(current);
}

void VatoffReportWindow::clearFilters()
{
    const TUserSession *session = UserSession();
    // Users limited to their own company keep the company and shop text that enableByUserType
    // filled in; a company admin can clear only the shop.
    if (seesEveryCompany(session)) {
        edtCustomerName->clear();
        xCustomerId.clear();
    }
    if (seesEveryCompany(session) || (session && session->UserType_CompanyAdmin)) {
        edtCustomerShopName->clear();
        xCustomerShopId = -1;
    }
    for (DateEditEx *date : {edtFaturaTarihi, edtSonFaturaTarihi, edtCikisTarihi, edtSonCikisTarihi, edtOnayTarihi,
                             edtSonOnayTarihi}) {
        if (date)
            date->clear();
    }
    setYearToDefault();
    clearOwnFilters();
    // The gate list is reloaded through callService so that a failure is handled there. The report
    // is not reloaded.
    callService(this, [this] { loadCustomGates(); });
}

void VatoffReportWindow::resetForm()
{
    // Unlike clearFilters, everything is cleared whatever the user type. enableByUserType runs
    // after the clearing so that the names it fills in for company users are kept.
    for (DateEditEx *date : {edtFaturaTarihi, edtSonFaturaTarihi, edtCikisTarihi, edtSonCikisTarihi, edtOnayTarihi,
                             edtSonOnayTarihi}) {
        if (date)
            date->clear();
    }
    edtCustomerName->clear();
    edtCustomerShopName->clear();
    xCustomerId.clear();
    xCustomerShopId = -1;
    enableByUserType();
    setYearToDefault();
    clearOwnFilters();
    // Called outside callService, so a failure reaches the caller of resetForm.
    loadCustomGates();
}

void VatoffReportWindow::enableByUserType()
{
    const TUserSession *session = UserSession();
    const bool every = seesEveryCompany(session);
    const bool companyAdmin = session && session->UserType_CompanyAdmin;
    for (QWidget *w : {static_cast<QWidget *>(lblCustomerName), static_cast<QWidget *>(edtCustomerName),
                       static_cast<QWidget *>(btnCustomerLookup)})
        w->setEnabled(every);
    for (QWidget *w : {static_cast<QWidget *>(lblCustomerShopName), static_cast<QWidget *>(edtCustomerShopName),
                       static_cast<QWidget *>(btnCustomerShopLookup)})
        w->setEnabled(every || companyAdmin);
    // Company users see whose figures they are; the service keeps them to those.
    if (session && !every) {
        edtCustomerName->setText(session->LoginInfo.UserCompanyName);
        // A company admin may pick any shop, so only plain company users get their own shop name
        // filled in.
        if (!companyAdmin)
            edtCustomerShopName->setText(session->LoginInfo.UserCompanySubsidiaryName);
    }
}

void VatoffReportWindow::pickCustomer()
{
    // Cell 0 is the customer id and cell 2 its name.
    if (const auto cells = pickLookUpRow(this, lkCustomers)) {
        xCustomerId = cells->value(0);
        edtCustomerName->setText(cells->value(2));
        // A shop of the company chosen before would no longer match.
        edtCustomerShopName->clear();
        xCustomerShopId = -1;
    }
}

void VatoffReportWindow::pickShop()
{
    // The shop lookup is filtered by the customer name in the box, including the name filled in
    // for company users.
    if (const auto cells = pickLookUpRow(this, lkCustomerShops, edtCustomerName->text())) {
        xCustomerShopId = cells->value(0).toInt();
        edtCustomerShopName->setText(cells->value(4)); // the shop name, as the filters take it
    }
}

void VatoffReportWindow::appendCustomerAndShop(TWhereFields &list, const QString &customerField,
                                               const QString &shopField) const
{
    // The customer condition is added only for users who see every company and only once a
    // customer has been picked.
    if (!xCustomerId.isEmpty() && seesEveryCompany(UserSession()))
        AddWhereRecord(list, customerField, QStringLiteral("="), kString, xCustomerId);
    // A shop condition needs both a visible name and a picked id. A shop name filled in from the
    // session without an id adds nothing.
    if (!edtCustomerShopName->text().trimmed().isEmpty() && xCustomerShopId >= 0)
        AddWhereRecord(list, shopField, QStringLiteral("="), kString, QString::number(xCustomerShopId));
}

void VatoffReportWindow::appendDates(TWhereFields &list, const QString &invoiceDate, const QString &approveDate,
                                     const QString &leavingDate) const
{
    // The first date edit stands for all six, since they are created together.
    if (!edtFaturaTarihi)
        return;
    // The three ranges are always added in this order: invoice, approval, leaving.
    AddWhereDateRange(list, invoiceDate, edtFaturaTarihi->date(), edtSonFaturaTarihi->date());
    AddWhereDateRange(list, approveDate, edtOnayTarihi->date(), edtSonOnayTarihi->date());
    AddWhereDateRange(list, leavingDate, edtCikisTarihi->date(), edtSonCikisTarihi->date());
}

void VatoffReportWindow::appendGate(TWhereFields &list, const QString &field) const
{
    const QVariant record = cmbxCustomGate->currentRecord();
    // Index 0 is "TÜM GÜMRÜKLER", so only a real gate whose record holds a TDefinition adds a
    // condition on its xID.
    if (cmbxCustomGate->currentIndex() > 0 && record.canConvert<TDefinition>())
        AddWhereRecord(list, field, QStringLiteral("="), kString, QString::number(record.value<TDefinition>().xID));
}

void VatoffReportWindow::appendYear(TWhereFields &list, const QString &field) const
{
    const QString year = cmbxCustomYear->currentText();
    // An empty list (index -1) or the all-years item adds no condition; otherwise the year text is
    // compared with the given expression.
    if (cmbxCustomYear->currentIndex() >= 0 && year != kAllYears)
        AddWhereRecord(list, field, QStringLiteral("="), kString, year);
}

TListSearchParams VatoffReportWindow::searchParams() const
{
    // Starting from SearchParams keeps its page window; the order column and a fresh where list
    // are taken from the current filters on every call.
    TListSearchParams params = SearchParams;
    params.OrderByColumnID = SearchColumn;
    params.LikeColumnID = -1;
    params.WhereColumnID = -1;
    params.WhereList = createWhereList();
    return params;
}

int VatoffReportWindow::reportLoaded(int count)
{
    // Returning count lets a loader end with return reportLoaded(n).
    if (count == 0)
        Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("Listelenecek kayıt bulunamadı"));
    return count;
}

QString VatoffReportWindow::chooseExportFile()
{
    return SheetExport::chooseFileName(this);
}

void VatoffReportWindow::reportExport(bool written, const QString &fileName, const QString &suffix)
{
    // The message shows the absolute path with the platform's separators, followed by the caller's
    // suffix.
    if (written)
        Dialogs::information(this, QStringLiteral("Bilgi"),
                             QStringLiteral("Rapor ") + QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath())
                                 + QStringLiteral(" dosyasına aktarıldı.") + suffix);
    else
        Dialogs::warning(this, QStringLiteral("Dikkat!!!"), QStringLiteral("Rapor kaydedilemedi!"));
}
