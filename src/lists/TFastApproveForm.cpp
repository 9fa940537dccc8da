/*
 * Builds a list window of invoices in which the user filters rows, selects one and sends an
 * approval date and number for it to the service. The base FastApproveWindow supplies the grid,
 * the filter layout, the approval box and the button bar, and buildControls fills them.
 * createWhereList turns the filter widgets into conditions for the base window's query.
 * rowSelected copies the selected row's approval fields into the approval edits. approveSelected
 * checks rights and the row, then sends those edits with the row's FATURAID. Grid columns come
 * from gridColumns, and their field names are the keys the other methods read back.
 */
#include "TFastApproveForm.h"

#include "ChoiceLists.h"
#include "Flags.h"
#include "IVelstor.h"
#include "ServiceCall.h"
#include "StyleLookupButton.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "VelstorEnums.h"
#include "VelstorResults.h"
#include "WhereLists.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"
#include "widgets/UpperCaseEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Type tag passed with every text-valued where condition built in createWhereList.
const QString kString = QStringLiteral("STRING");
// Title of the warning and error dialogs shown by approveSelected.
const QString kTitle = QStringLiteral("Dikkat!!!");

constexpr auto Text = GridColumnKind::Text;
constexpr auto Number = GridColumnKind::Number;
constexpr auto Date = GridColumnKind::Date;

// Wraps RecordColumn with the defaults most grid columns share: width 100, text kind and no
// display mask. Field names are read as Latin-1 and captions as UTF-8, so the Turkish letters in
// captions survive.
RecordColumn column(const char *field, const char *caption, int width = 100, GridColumnKind kind = Text,
                    const char *mask = "")
{
    return RecordColumn(QLatin1String(field), QString::fromUtf8(caption), kind, QLatin1String(mask), width);
}

// Columns in grid order. rowSelected, approveSelected and invoiceWindowRequest read these field
// names back through fieldValue, so renaming one here breaks those lookups.
QList<RecordColumn> gridColumns()
{
    // The invoice id is the record key for approving and for opening the invoice, but the user
    // never sees it.
    RecordColumn key = column("FATURAID", "", 50);
    key.visible = false;
    return {key,
            column("BASIM_YAPILDI", "Basıldı", 40),
            column("IMALATCI_UNVANI", "İmalatçı Ünvanı", 200),
            column("IMALATCI_FATURA_TARIHI", "İFT Tarihi", 70, Date),
            column("IMALATCI_FATURA_SERISI", "İFT Seri", 50),
            column("IMALATCI_FATURA_NUMARASI", "İFT Numarası"),
            column("GUMRUK_KAPISI", "Gümrük Kapısı Onay Tarihi"),
            column("KOLI_SAYISI", "Koli Sayısı", 60),
            column("KOLI_NUMARASI", "Koli Numarası"),
            column("KARGO_ADI", "Kargo Adı"),
            column("ONAY_NO", "Onay Numarası"),
            column("TURIST_ADI", "Alıcı Adı"),
            column("UYRUK", "Uyruk"),
            column("PASAPORT_NO", "Pasaport No"),
            column("FATURA_TARIHI", "Fatura Tarihi", 100, Date),
            column("FATURA_SERISI", "Fatura Seri"),
            column("FATURA_NUMARASI", "Fatura No"),
            column("IMALATCI_FATURA_TUTARI", "İmalatçı Tutarı (TL)", 100, Number, "#,##0.00"),
            column("IMALATCI_IRSALIYE_TARIHI", "İrsaliye Tarihi", 100, Date),
            column("IMALATCI_IRSALIYE_NUMARASI", "İrsaliye No"),
            column("DIIB1_NO", "DİİB No"),
            column("DIIB1_TARIH", "DİİB Tarihi", 100, Date),
            column("DIIB2_NO", "DİİB 2 No"),
            column("DIIB2_TARIH", "DİİB 2 Tarihi", 100, Date),
            column("BEYANDA_BULUNAN", "Beyanda Bulunan"),
            column("ESYANIN_GIDECEGI_ULKE", "Eşyanın Gideceği Ülke"),
            column("FATURA_ESYANIN_KIYMETI", "Ürün Tutarı", 100, Number, "#,##0.00"),
            column("FATURA_DOVIZ", "Döviz Cinsi"),
            column("FATURA_DOVIZ_KURU", "Döviz Kuru", 100, Number, "#,##0.0000"),
            column("FATURA_DOVIZ_KURU_TARIHI", "Kur Tarihi", 100, Date),
            column("ONAY_TARIHI", "Onay Tarihi", 100, Date)};
}

// Sets the Qt object name and returns the same pointer, so creating, naming and assigning a widget
// fit on one line.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The base gets the invoice lookup kind and the grid name. Controls are built before emptyGrid, so
// the window starts with no rows and blank approval edits.
TFastApproveForm::TFastApproveForm(const WindowRequest &request, QWidget *parent)
    : FastApproveWindow(request, lkOFTInvoices, QStringLiteral("nxgridLookUp"), parent)
{
    setObjectName(QStringLiteral("TFastApproveForm"));
    buildControls();
    emptyGrid();
    Edit_SupplierInvoiceDate->clear();
    Edit_SupplierSerial->clear();
}

// Detaches the record model from the grid before the window is torn down, so the grid no longer
// refers to a model while children are destroyed.
TFastApproveForm::~TFastApproveForm()
{
    grid()->setRecordModel(nullptr);
}

void TFastApproveForm::buildControls()
{
    // Default index 2 ("Onaysız") here and index 2 ("Yazdırılan") below mean the first query lists
    // unapproved, printed invoices. approveSelected also requires a printed row.
    cmbxOnay = named(new QComboBox(this), "cmbxOnay");
    cmbxOnay->addItems({QStringLiteral("Hepsi"), QStringLiteral("Onaylı"), QStringLiteral("Onaysız")});
    cmbxOnay->setCurrentIndex(2);
    cmbxPrinted = named(new QComboBox(this), "cmbxPrinted");
    cmbxPrinted->addItems({QStringLiteral("Hepsi"), QStringLiteral("Yazdırılmayan"), QStringLiteral("Yazdırılan")});
    cmbxPrinted->setCurrentIndex(2);
    edtCustomerName = named(new UpperCaseEdit(this), "edtCustomerName");
    btnCustomerLookup = named(new QToolButton(this), "btnCustomerLookup");
    btnCustomerLookup->setToolTip(QStringLiteral(" Listele - F8"));
    StyleLookupButton(btnCustomerLookup);
    // The lookup button runs the same action as the window's List key, which reaches onList.
    bindButton(btnCustomerLookup, WindowKey::List);
    edtOFTInvoiceSerial = named(new UpperCaseEdit(this), "edtOFTInvoiceSerial");
    edtOFTInvoiceNo = named(new QLineEdit(QStringLiteral("0"), this), "edtOFTInvoiceNo");
    // The validator limits invoice numbers to digits in 0..999999999. The edit starts at "0",
    // which createWhereList reads as no filter.
    edtOFTInvoiceNo->setValidator(new QIntValidator(0, 999999999, edtOFTInvoiceNo));
    edtImalatciFaturaSeri = named(new UpperCaseEdit(this), "edtImalatciFaturaSeri");
    edtImalatciFaturaNo = named(new QLineEdit(QStringLiteral("0"), this), "edtImalatciFaturaNo");
    edtImalatciFaturaNo->setValidator(new QIntValidator(0, 999999999, edtImalatciFaturaNo));
    edtFaturaTarihi = named(new DateEditEx(this), "edtFaturaTarihi");
    edtSonFaturaTarihi = named(new DateEditEx(this), "edtSonFaturaTarihi");
    edtImalatciFaturaTarihi = named(new DateEditEx(this), "edtImalatciFaturaTarihi");
    edtSonImalatciFaturaTarihi = named(new DateEditEx(this), "edtSonImalatciFaturaTarihi");
    // Editable so the user can type part of a gate name. NoInsert keeps typed text out of the item
    // list, and createWhereList matches the text with LIKE.
    cmbxCustomGate = named(new RecordComboBox(this), "cmbxCustomGate");
    cmbxCustomGate->setEditable(true);
    cmbxCustomGate->setInsertPolicy(QComboBox::NoInsert);
    cmbxCustomGate->setLineEdit(new UpperCaseEdit(cmbxCustomGate));
    btnClearFilters = named(new QPushButton(QStringLiteral("Filtreleri Temizle"), this), "btnClearFilters");

    // Filter grid of four rows with labels in columns 0 and 4. Number and date pairs sit in
    // columns 1-2 and 5-6.
    QGridLayout *rows = filterRows();
    rows->addWidget(new QLabel(QStringLiteral("Gümrük Onayı"), this), 0, 0);
    rows->addWidget(cmbxOnay, 0, 1);
    rows->addWidget(new QLabel(QStringLiteral("Yazdırma"), this), 0, 2);
    rows->addWidget(cmbxPrinted, 0, 3);
    rows->addWidget(new QLabel(QStringLiteral("Firma Adı"), this), 0, 4);
    auto *customer = new QHBoxLayout;
    customer->addWidget(edtCustomerName, 1);
    customer->addWidget(btnCustomerLookup);
    rows->addLayout(customer, 0, 5, 1, 2);
    rows->addWidget(new QLabel(QStringLiteral("Fatura Seri/No"), this), 1, 0);
    rows->addWidget(edtOFTInvoiceSerial, 1, 1);
    rows->addWidget(edtOFTInvoiceNo, 1, 2);
    rows->addWidget(new QLabel(QStringLiteral("İmalatçı Fatura Seri/No"), this), 1, 4);
    rows->addWidget(edtImalatciFaturaSeri, 1, 5);
    rows->addWidget(edtImalatciFaturaNo, 1, 6);
    rows->addWidget(new QLabel(QStringLiteral("Fatura Tarihi"), this), 2, 0);
    rows->addWidget(edtFaturaTarihi, 2, 1);
    rows->addWidget(edtSonFaturaTarihi, 2, 2);
    rows->addWidget(new QLabel(QStringLiteral("İmalatçı Fatura Tarihi"), this), 2, 4);
    rows->addWidget(edtImalatciFaturaTarihi, 2, 5);
    rows->addWidget(edtSonImalatciFaturaTarihi, 2, 6);
    rows->addWidget(new QLabel(QStringLiteral("Gümrük Kapısı"), this), 3, 0);
    rows->addWidget(cmbxCustomGate, 3, 1, 1, 2);
    rows->addWidget(btnClearFilters, 3, 6);

    // The approval edits live in the base's approval box. rowSelected fills them and
    // approveSelected reads them.
    Edit_SupplierInvoiceDate = named(new DateEditEx(approvalBox()), "Edit_SupplierInvoiceDate");
    Edit_SupplierSerial = named(new UpperCaseEdit(approvalBox()), "Edit_SupplierSerial");
    Button_Save = named(new QPushButton(QStringLiteral("Onayla - F2"), this), "Button_Save");
    Button_Close = named(new QPushButton(QStringLiteral("&Kapat (ESC)"), this), "Button_Close");
    approvalRows()->addWidget(new QLabel(QStringLiteral("Onay Tarihi:"), approvalBox()), 0, 0);
    approvalRows()->addWidget(Edit_SupplierInvoiceDate, 0, 1);
    approvalRows()->addWidget(new QLabel(QStringLiteral("Onay No:"), approvalBox()), 0, 2);
    approvalRows()->addWidget(Edit_SupplierSerial, 0, 3);
    approvalRows()->setColumnStretch(4, 1);
    bottomButtons()->addStretch();
    bottomButtons()->addWidget(Button_Save);
    bottomButtons()->addWidget(Button_Close);

    // Clearing refills the gate box, and loadDefinitions passes that refill's failures on, so the
    // call runs inside callService. The other buttons connect directly.
    connect(btnClearFilters, &QPushButton::clicked, this, [this] { callService(this, [this] { clearFilters(); }); });
    connect(Button_Save, &QPushButton::clicked, this, [this] { approveSelected(); });
    connect(Button_Close, &QPushButton::clicked, this, [this] { runKey(WindowKey::Close); });
    // Only the three combo boxes reload on activation. Text and date filters take effect at the
    // next reload.
    for (QComboBox *box : {cmbxOnay, cmbxPrinted, static_cast<QComboBox *>(cmbxCustomGate)})
        connect(box, &QComboBox::activated, this, [this] { reloadFirstPage(); });
    // Invalid indexes, such as a double click on empty grid space, are ignored.
    connect(grid(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openRecordWindow(invoiceWindowRequest(index.row()), 22);
    });
}

void TFastApproveForm::loadDefinitions()
{
    FillDefinitionList(cmbxCustomGate, tdGumruk, -1);
    // Leaves no gate selected after the refill.
    cmbxCustomGate->setCurrentIndex(-1);
}

void TFastApproveForm::clearFilters()
{
    // Only the four date filters and the gate box are reset. The approval, print and text filters
    // keep their values.
    for (DateEditEx *date : {edtFaturaTarihi, edtSonFaturaTarihi, edtImalatciFaturaTarihi, edtSonImalatciFaturaTarihi})
        date->clear();
    loadDefinitions();
}

TWhereFields TFastApproveForm::createWhereList() const
{
    TWhereFields list;
    // Index 0 ("Hepsi") adds no condition. Index 1 ("Onaylı") sends yesNo(true) and index 2
    // ("Onaysız") sends yesNo(false).
    if (cmbxOnay->currentIndex() > 0)
        AddWhereRecord(list, QStringLiteral("M.InvoiceApproved"), QStringLiteral("="), kString,
                       Flag::yesNo(cmbxOnay->currentIndex() == 1));
    // The mapping is reversed from the box above: index 1 ("Yazdırılmayan") sends yesNo(false) and
    // index 2 ("Yazdırılan") sends yesNo(true).
    if (cmbxPrinted->currentIndex() > 0)
        AddWhereRecord(list, QStringLiteral("M.InvoicePrintedC"), QStringLiteral("="), kString,
                       Flag::yesNo(cmbxPrinted->currentIndex() != 1));
    // Adds a LIKE condition only for non-empty text, so blank filters are left out.
    const auto like = [&list](const char *field, const QString &text) {
        if (!text.isEmpty())
            AddWhereRecord(list, QLatin1String(field), QStringLiteral("LIKE"), kString, text);
    };
    // The number edits start at "0", so that value after trimming counts as empty. For example, "
    // 0 " gives no condition and "120" gives LIKE "120".
    const auto number = [](const QLineEdit *edit) {
        const QString text = edit->text().trimmed();
        return text == QLatin1String("0") ? QString() : text;
    };
    like("C1.CustomerName", edtCustomerName->text().trimmed());
    like("M.InvoiceSerial", edtOFTInvoiceSerial->text().trimmed());
    like("M.InvoiceNo", number(edtOFTInvoiceNo));
    like("M.ManufacturerInvoiceSerial", edtImalatciFaturaSeri->text().trimmed());
    like("M.ManufacturerInvoiceNo", number(edtImalatciFaturaNo));
    // Both ends go to AddWhereDateRange as read, blank edits included.
    AddWhereDateRange(list, QStringLiteral("M.InvoiceDate"), edtFaturaTarihi->date(), edtSonFaturaTarihi->date());
    AddWhereDateRange(list, QStringLiteral("M.ManufacturerInvoiceDate"), edtImalatciFaturaTarihi->date(),
                      edtSonImalatciFaturaTarihi->date());
    // The gate is filtered by its displayed name text, not by definition id.
    like("E2.Name", cmbxCustomGate->currentText().trimmed());
    return list;
}

void TFastApproveForm::addGridColumns(RecordGrid *grid)
{
    // Each call receives the value the previous call returned, starting from 0.
    int count = 0;
    for (const RecordColumn &c : gridColumns())
        count = grid->addXGridColumn(count, c);
}

void TFastApproveForm::rowSelected(int row)
{
    // A negative row, a missing model or a row past the end clears the approval edits, so values
    // from an earlier row are not left showing.
    if (row < 0 || !model() || row >= model()->rowCount()) {
        Edit_SupplierInvoiceDate->clear();
        Edit_SupplierSerial->clear();
        return;
    }
    // The row's stored approval date and number prefill the edits that approveSelected sends.
    Edit_SupplierInvoiceDate->setDate(model()->fieldValue(row, QStringLiteral("ONAY_TARIHI")).toDate());
    Edit_SupplierSerial->setText(model()->fieldValue(row, QStringLiteral("ONAY_NO")).toString());
}

std::optional<int> TFastApproveForm::approveSelected()
{
    // Checks run in order: a selected row, the user's rights, a printed row, then both approval
    // fields. The first failure returns nullopt without calling the service, and every failure
    // except "no row" shows a message.
    const int row = selectedRow();
    if (row < 0)
        return std::nullopt;
    const TUserSession *session = UserSession();
    // Only system administrators and customs officers may approve. A missing session counts as no
    // rights.
    if (!session || !(session->UserType_SystemAdmin || session->UserType_CustomOfficer)) {
        Dialogs::error(this, kTitle, QStringLiteral("Fatura onaylama yetkiniz yoktur!"));
        return std::nullopt;
    }
    // BASIM_YAPILDI must equal Flag::Yes exactly. Any other value, blank included, blocks
    // approval.
    if (model()->fieldValue(row, QStringLiteral("BASIM_YAPILDI")).toString() != Flag::Yes) {
        Dialogs::warning(this, kTitle, QStringLiteral("Fatura yazdırılmamıştır. Onaylanamaz!"));
        return std::nullopt;
    }
    if (Edit_SupplierInvoiceDate->isEmpty()) {
        Edit_SupplierInvoiceDate->setFocus();
        Dialogs::warning(this, kTitle, QStringLiteral("Alan boş olamaz: Onay Tarihi"));
        return std::nullopt;
    }
    if (Edit_SupplierSerial->text().trimmed().isEmpty()) {
        Edit_SupplierSerial->setFocus();
        Dialogs::warning(this, kTitle, QStringLiteral("Alan boş olamaz: Onay No"));
        return std::nullopt;
    }
    // Only the id, approval date, approval number and approved flag are set on the invoice that is
    // sent.
    TOFTInvoice invoice;
    invoice.ID = model()->fieldValue(row, QStringLiteral("FATURAID")).toString();
    invoice.ONAY_TARIHI = Edit_SupplierInvoiceDate->date();
    invoice.ONAY_NO = Edit_SupplierSerial->text();
    invoice.ONAYLANDI = Flag::Yes;
    // An empty result from callServiceFor is returned as nullopt with no further dialog here.
    const auto result =
        callServiceFor(this, [&] { return GetVelstorService()->approveInvoiceOFT(SessionToken(), invoice); });
    if (!result)
        return std::nullopt;
    // The row keeps its old values until the user reloads.
    if (*result == ResultCode::Ok)
        Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("Fatura onaylandı!"));
    else
        Dialogs::error(this, kTitle, QStringLiteral("Fatura onaylanamadı!"));
    // Returns the service's code whether or not it was Ok.
    return result;
}

WindowRequest TFastApproveForm::invoiceWindowRequest(int row) const
{
    // Targets the invoice entry menu with the row's FATURAID. The caller must pass a row inside
    // the model.
    WindowRequest request;
    request.menuId = MenuId::OFTInvoiceEntry;
    request.RecordId = model()->fieldValue(row, QStringLiteral("FATURAID")).toString();
    return request;
}

void TFastApproveForm::onList()
{
    // F8 has passed the list right of the window's menu entry.
    const auto cells = pickLookUpRow(this, lkCustomers);
    if (!cells)
        return;
    // Cell 0 of the picked lookup row is used as the customer id. The service's record supplies
    // the name put into the filter edit, which takes effect at the next reload.
    const TCustomer customer = GetVelstorService()->getCustomer(SessionToken(), cells->value(0));
    edtCustomerName->setText(customer.FirmaAdi);
}
