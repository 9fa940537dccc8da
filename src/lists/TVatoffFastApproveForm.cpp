/*
 * Runs the fast approval window for VAT-off invoices, built on FastApproveWindow with the
 * lkVatoffInvoices list and its grid. The filter rows turn into conditions through
 * createWhereList, and a user's change of the approval, print or gate box reloads the first page.
 * Selecting a row copies its approval fields into the inputs below (rowSelected), and
 * applyDecisionRule then enables only the inputs the chosen decision needs. Saving goes
 * saveApproval, validate, then decisionFor and one service call per selected row; afterSaved then
 * clears the inputs for the next invoice. A double click opens the invoice in its entry window,
 * emulated for the row's customer and shop.
 */
#include "TVatoffFastApproveForm.h"

#include "ChoiceLists.h"
#include "Flags.h"
#include "IVelstor.h"
#include "ListExport.h"
#include "ServiceCall.h"
#include "StyleLookupButton.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "TextChecks.h"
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// kString is the value type sent with every condition, and kTitle titles every warning and error
// box.
const QString kString = QStringLiteral("STRING");
const QString kTitle = QStringLiteral("Dikkat!!!");

// Items of the decision box.
enum Decision { Waiting = 0, Approved = 1, Rejected = 2 };

// Shorthands for the column helpers. Amount is the mask of the money columns, and exportLayout
// clears it for the export.
constexpr auto Text = GridColumnKind::Text;
constexpr auto Number = GridColumnKind::Number;
constexpr auto Date = GridColumnKind::Date;
const QString Amount = QStringLiteral("#,##0.00");

// Field names are ASCII and go in as Latin-1, while captions hold Turkish letters and are read as
// UTF-8. A column with no width or kind given is 100 wide plain text.
RecordColumn column(const char *field, const char *caption, int width = 100, GridColumnKind kind = Text,
                    const QString &mask = {})
{
    return RecordColumn(QLatin1String(field), QString::fromUtf8(caption), kind, mask, width);
}

// A column carried in the rows but not shown; exportLayout leaves such columns out.
RecordColumn hidden(const char *field, const char *caption, int width = 100)
{
    RecordColumn c = column(field, caption, width);
    c.visible = false;
    return c;
}

// Shows ApprovalStatusText of the stored code. The raw code is also carried in the hidden
// InvoiceApproved column at the end of the list.
RecordColumn approvalStatus()
{
    RecordColumn c = column("InvoiceApproved", "Onay Durumu");
    c.display = [](const QVariant &code) -> QVariant { return ApprovalStatusText(code.toString()); };
    return c;
}

// Column order matters: InvoiceId must stay column 0, because decisionFor reads the invoice id
// through cell(row, 0). exportLayout builds the export from this same list.
QList<RecordColumn> gridColumns()
{
    return {hidden("InvoiceId", "InvoiceId", 50),
            column("InvoicePrinted", "Basıldı", 40),
            column("InvoiceDate", "Fatura Tarihi", 100, Date),
            column("InvoiceSerial", "Seri", 35),
            column("InvoiceNo", "Fatura No", 55),
            column("InvoiceTotal", "Matrah", 100, Number, Amount),
            column("InvoiceVatTotal", "KDV", 100, Number, Amount),
            column("InvoiceGrandTotal", "Genel Toplam", 100, Number, Amount),
            column("TouristNameSurname", "Turist Adı Soyadı", 150),
            column("NationCountry", "Uyruğu"),
            column("TouristPassportId", "Pasaport No"),
            column("LeavingDate", "Çıkış Tarihi", 100, Date),
            column("LeavingTime", "Çıkış Saati"),
            column("TransportCompanyName", "Seyahat Firması", 130),
            column("TransportCompanyJourneyNo", "Sefer No"),
            column("CustomName", "Gümrük Kapısı"),
            column("DestinationCountry", "Gideceği Ülke"),
            column("DestinationCityName", "Gideceği Şehir"),
            column("TouristHotelName", "Hotel"),
            column("TouristAgencyName", "Acente Adı"),
            column("TouristGuideName", "Rehber Adı"),
            column("Note", "Not"),
            approvalStatus(),
            column("InvoiceApproveDate", "Onay Tarihi", 100, Date),
            column("InvoiceApproveNo", "Onay No"),
            column("InvoiceApprovedBy", "Onaylayan Personel"),
            column("CustomerAssistentName", "Gümrük Asistanı"),
            column("CustomerName", "Firma Adı"),
            column("ShopName", "Şube Adı"),
            column("Representer", "Plasiyer"),
            column("ReferenceNo", "Referans No"),
            column("RFIDId", "RFID"),
            hidden("InvoiceApproveStatus", "ApproveStatus"),
            hidden("CustomId", "CustomId"),
            hidden("CustomerId", "CustomerId"),
            hidden("ShopId", "ShopId"),
            hidden("CustomerAssistentId", "CustomerAssistentId"),
            hidden("TouristAgencyId", "TouristAgencyId"),
            hidden("TouristNationalityId", "TouristNationalityId"),
            hidden("DestinationCountryId", "DestinationCountryId"),
            hidden("TransportTypeId", "TransportTypeId"),
            hidden("TransportCompanyId", "TransportCompanyId"),
            hidden("InvoiceApproved", "InvoiceApproved")};
}

// The id of the definition a box has selected; 0 when none.
int selectedDefinitionId(const RecordComboBox *box)
{
    // An empty selection, or a record that is not a TDefinition, gives 0, so callers treat any
    // value up to 0 as nothing chosen.
    const QVariant record = box->currentRecord();
    return record.canConvert<TDefinition>() ? record.value<TDefinition>().xID : 0;
}

void selectDefinition(RecordComboBox *box, int id)
{
    // Whenever SelectDefinitionById returns non-zero, the box is left with no selection rather
    // than an earlier row's choice.
    if (SelectDefinitionById(box, id) != 0)
        box->setCurrentIndex(-1);
}

// The object name is set only when one is given; most captions stay anonymous.
QLabel *label(QWidget *parent, const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// Sets the object name and hands the widget back, so creating and naming a widget fit one
// assignment.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// Filters are built before the approval inputs because resetForm, which runs last, clears both.
// The grid is emptied first, so the window opens with no rows.
TVatoffFastApproveForm::TVatoffFastApproveForm(const WindowRequest &request, QWidget *parent)
    : FastApproveWindow(request, lkVatoffInvoices, QStringLiteral("nxgrid"), parent)
{
    setObjectName(QStringLiteral("TVatoffFastApproveForm"));
    buildFilters();
    buildApproval();
    connect(grid(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openInvoice(index.row());
    });
    emptyGrid();
    resetForm();
}

// Leaves the grid with no model before the rest of the window is destroyed.
TVatoffFastApproveForm::~TVatoffFastApproveForm()
{
    grid()->setRecordModel(nullptr);
}

void TVatoffFastApproveForm::buildFilters()
{
    QGridLayout *rows = filterRows();
    // Approval filter items by index: 0 all, 1 approved, 2 not approved, 3 waiting.
    // createWhereList maps the index to a code, and validate and GenerateXLS test for 3.
    cmbxOnay = named(new QComboBox(this), "cmbxOnay");
    cmbxOnay->addItems({QStringLiteral("Hepsi"), QStringLiteral("Onaylı"), QStringLiteral("Onaylanmadı"),
                        QStringLiteral("Onay Bekliyor")});
    // Print filter by index: 0 all, 1 not printed, 2 printed.
    cmbxPrinted = named(new QComboBox(this), "cmbxPrinted");
    cmbxPrinted->addItems({QStringLiteral("Hepsi"), QStringLiteral("Yazdırılmayan"), QStringLiteral("Yazdırılan")});
    edtCustomerName = named(new QLineEdit(this), "edtCustomerName");
    edtCustomerName->setReadOnly(true); // filled by the picker only
    btnCustomerLookup = named(new QToolButton(this), "btnCustomerLookup");
    StyleLookupButton(btnCustomerLookup);
    edtOFTInvoiceSerial = named(new UpperCaseEdit(this), "edtOFTInvoiceSerial");
    TouristNameSurname = named(new UpperCaseEdit(this), "TouristNameSurname");
    edtOFTInvoiceNo = named(new QLineEdit(this), "edtOFTInvoiceNo");
    // Only whole numbers from 0 to 999999999 can be typed. The text "0" adds no condition in
    // createWhereList, and it is what resetForm and afterSaved put back.
    edtOFTInvoiceNo->setValidator(new QIntValidator(0, 999999999, edtOFTInvoiceNo));
    edtFaturaTarihi = named(new DateEditEx(this), "edtFaturaTarihi");
    edtSonFaturaTarihi = named(new DateEditEx(this), "edtSonFaturaTarihi");
    edtLeavingDate1 = named(new DateEditEx(this), "edtLeavingDate1");
    edtLeavingDate2 = named(new DateEditEx(this), "edtLeavingDate2");
    edtInvoiceApprovedDate1 = named(new DateEditEx(this), "edtInvoiceApprovedDate1");
    edtInvoiceApprovedDate2 = named(new DateEditEx(this), "edtInvoiceApprovedDate2");
    // Gate filter. loadDefinitions fills it and copies its entries into CustomId.
    cmbxCustomGate = named(new RecordComboBox(this), "cmbxCustomGate");
    btnClearFilters = named(new QPushButton(QStringLiteral("Filtreleri Temizle"), this), "btnClearFilters");

    rows->addWidget(label(this, QStringLiteral("Onay Durumu")), 0, 0);
    rows->addWidget(cmbxOnay, 0, 1);
    rows->addWidget(label(this, QStringLiteral("Yazdırma")), 0, 2);
    rows->addWidget(cmbxPrinted, 0, 3);
    rows->addWidget(label(this, QStringLiteral("Firma Adı")), 0, 4);
    auto *customer = new QHBoxLayout;
    customer->addWidget(edtCustomerName, 1);
    customer->addWidget(btnCustomerLookup);
    rows->addLayout(customer, 0, 5, 1, 3);
    rows->addWidget(label(this, QStringLiteral("Fatura Seri/No")), 1, 0);
    rows->addWidget(edtOFTInvoiceSerial, 1, 1);
    rows->addWidget(edtOFTInvoiceNo, 1, 2);
    rows->addWidget(label(this, QStringLiteral("Turist Adı")), 1, 4);
    rows->addWidget(TouristNameSurname, 1, 5, 1, 3);
    rows->addWidget(label(this, QStringLiteral("Fatura Tarihi")), 2, 0);
    rows->addWidget(edtFaturaTarihi, 2, 1);
    rows->addWidget(edtSonFaturaTarihi, 2, 2);
    rows->addWidget(label(this, QStringLiteral("Çıkış Tarihi:")), 2, 4);
    rows->addWidget(edtLeavingDate1, 2, 5);
    rows->addWidget(edtLeavingDate2, 2, 6);
    rows->addWidget(label(this, QStringLiteral("Onay Tarihi")), 3, 0);
    rows->addWidget(edtInvoiceApprovedDate1, 3, 1);
    rows->addWidget(edtInvoiceApprovedDate2, 3, 2);
    rows->addWidget(label(this, QStringLiteral("Çıkış Kapısı")), 3, 4);
    rows->addWidget(cmbxCustomGate, 3, 5, 1, 2);
    rows->addWidget(btnClearFilters, 3, 7);

    connect(btnCustomerLookup, &QToolButton::clicked, this, &TVatoffFastApproveForm::pickCustomer);
    connect(btnClearFilters, &QPushButton::clicked, this, &TVatoffFastApproveForm::resetForm);
    // activated fires only on a user's choice, so resetForm setting these boxes in code does not
    // reload. The text and date filters never reload by themselves.
    for (QComboBox *box : {cmbxOnay, cmbxPrinted, static_cast<QComboBox *>(cmbxCustomGate)})
        connect(box, &QComboBox::activated, this, [this] { reloadFirstPage(); });
}

void TVatoffFastApproveForm::buildApproval()
{
    QGridLayout *rows = approvalRows();
    QGroupBox *box = approvalBox();
    edtInvoiceApprovedDate = named(new DateEditEx(box), "edtInvoiceApprovedDate");
    cmbxInvoiceApproved = named(new QComboBox(box), "cmbxInvoiceApproved");
    // Items match the Decision enum: 0 empty (Waiting), 1 approved, 2 not approved.
    cmbxInvoiceApproved->addItems({QString(), QStringLiteral("Onaylandı"), QStringLiteral("Onaylanmadı")});
    lblInvoiceApprovedNo = label(box, QStringLiteral("Onay No:"), "lblInvoiceApprovedNo");
    edtInvoiceApprovedNo = named(new UpperCaseEdit(box), "edtInvoiceApprovedNo");
    lblInvoiceApprovedStatus = label(box, QStringLiteral("Açıklama:"), "lblInvoiceApprovedStatus");
    // Refusal reasons. Choosing one copies its text into the notes, and the notes are what gets
    // saved as InvoiceApproveStatus.
    cmbxInvoiceApprovedStatus = named(new RecordComboBox(box), "cmbxInvoiceApprovedStatus");
    memoInvoiceNotes = named(new QPlainTextEdit(box), "memoInvoiceNotes");
    memoInvoiceNotes->setMaximumHeight(48);
    memoInvoiceNotes->setTabChangesFocus(true);
    cmbxGumrukAsistani = named(new RecordComboBox(box), "cmbxGumrukAsistani");
    TouristPassportId = named(new UpperCaseEdit(box), "TouristPassportId");
    CustomId = named(new RecordComboBox(box), "CustomId");
    // Save, export and Close belong to the window rather than the approval box, and go to the
    // bottom button row.
    Button_Save = named(new QPushButton(QStringLiteral("Kaydet - F2"), this), "Button_Save");
    btnDataToXLS = named(new QPushButton(QStringLiteral("Excel'e Aktar"), this), "btnDataToXLS");
    Button_Close = named(new QPushButton(QStringLiteral("&Kapat (ESC)"), this), "Button_Close");

    rows->addWidget(label(box, QStringLiteral("İşlem Tarihi / Türü:")), 0, 0);
    rows->addWidget(edtInvoiceApprovedDate, 0, 1);
    rows->addWidget(cmbxInvoiceApproved, 0, 2);
    rows->addWidget(lblInvoiceApprovedNo, 0, 3);
    rows->addWidget(edtInvoiceApprovedNo, 0, 4);
    rows->addWidget(label(box, QStringLiteral("Gümrük Asistanı:")), 0, 5);
    rows->addWidget(cmbxGumrukAsistani, 0, 6);
    rows->addWidget(label(box, QStringLiteral("Pasaport No:")), 1, 0);
    rows->addWidget(TouristPassportId, 1, 1, 1, 2);
    rows->addWidget(label(box, QStringLiteral("Çıkış Kapısı:")), 1, 3);
    rows->addWidget(CustomId, 1, 4);
    rows->addWidget(lblInvoiceApprovedStatus, 2, 0);
    rows->addWidget(cmbxInvoiceApprovedStatus, 2, 1, 1, 2);
    rows->addWidget(memoInvoiceNotes, 2, 3, 1, 4);
    bottomButtons()->addWidget(btnDataToXLS);
    bottomButtons()->addStretch();
    bottomButtons()->addWidget(Button_Save);
    bottomButtons()->addWidget(Button_Close);

    // Only a user's choice of decision clears the other inputs. rowSelected sets the decision in
    // code and so does not pass through here.
    connect(cmbxInvoiceApproved, &QComboBox::activated, this, &TVatoffFastApproveForm::decisionChosenByUser);
    connect(cmbxInvoiceApprovedStatus, &QComboBox::activated, this, [this](int index) {
        memoInvoiceNotes->setPlainText(cmbxInvoiceApprovedStatus->itemText(index));
    });
    // The result code that saveApproval returns is not used here.
    connect(Button_Save, &QPushButton::clicked, this, [this] { saveApproval(); });
    connect(btnDataToXLS, &QPushButton::clicked, this, &TVatoffFastApproveForm::GenerateXLS);
    // Closing goes through the window's key handling, the same path as the close key.
    connect(Button_Close, &QPushButton::clicked, this, [this] { runKey(WindowKey::Close); });
}

// The approval gate box takes the same entries and records as the gate filter instead of being
// filled separately. All four boxes then show no selection, so nothing is chosen until a row or
// the user picks one.
void TVatoffFastApproveForm::loadDefinitions()
{
    FillDefinitionList(cmbxCustomGate, tdGumruk, -1);
    FillDefinitionList(cmbxInvoiceApprovedStatus, tdVatoffRedSebebi, -1);
    FillDefinitionList(cmbxGumrukAsistani, tdGumrukAsistani, -1);
    CustomId->clear();
    for (int i = 0; i < cmbxCustomGate->count(); ++i)
        CustomId->addRecord(cmbxCustomGate->itemText(i), cmbxCustomGate->record(i));
    for (QComboBox *box : {static_cast<QComboBox *>(cmbxCustomGate), static_cast<QComboBox *>(CustomId),
                           static_cast<QComboBox *>(cmbxInvoiceApprovedStatus),
                           static_cast<QComboBox *>(cmbxGumrukAsistani)})
        box->setCurrentIndex(-1);
}

// After the base has shown the window, the cursor starts in the invoice number filter.
void TVatoffFastApproveForm::showEvent(QShowEvent *event)
{
    FastApproveWindow::showEvent(event);
    edtOFTInvoiceNo->setFocus();
}

// applyDecisionRule runs last with no decision chosen (index -1). So the approval number set to
// "0" just before is cleared and disabled, and the reason and notes are disabled.
void TVatoffFastApproveForm::clearApprovalInputs()
{
    edtInvoiceApprovedDate->clear();
    edtInvoiceApprovedNo->setText(QStringLiteral("0"));
    TouristPassportId->clear();
    for (QComboBox *box : {static_cast<QComboBox *>(CustomId), cmbxInvoiceApproved,
                           static_cast<QComboBox *>(cmbxGumrukAsistani),
                           static_cast<QComboBox *>(cmbxInvoiceApprovedStatus)})
        box->setCurrentIndex(-1);
    memoInvoiceNotes->clear();
    applyDecisionRule();
}

// Dates, customer, serial and tourist name are emptied, the invoice number goes back to "0", and
// the approval filter goes to "Onay Bekliyor", so a reset window lists waiting invoices. The grid
// is emptied only when it holds rows; the approval inputs are always cleared.
void TVatoffFastApproveForm::resetForm()
{
    for (DateEditEx *date : {edtFaturaTarihi, edtSonFaturaTarihi, edtLeavingDate1, edtLeavingDate2,
                             edtInvoiceApprovedDate1, edtInvoiceApprovedDate2})
        date->clear();
    xCustomerId.clear();
    xCustomerShopId = -1;
    edtOFTInvoiceSerial->clear();
    edtCustomerName->clear();
    TouristNameSurname->clear();
    edtOFTInvoiceNo->setText(QStringLiteral("0"));
    cmbxCustomGate->setCurrentIndex(-1);
    cmbxOnay->setCurrentIndex(3); // "Onay Bekliyor"
    cmbxPrinted->setCurrentIndex(0);
    // Customers are chosen by those who see every company.
    const bool picks = userApproves();
    // For users who do not approve, the customer box and its picker are disabled. createWhereList
    // also ignores xCustomerId for them.
    edtCustomerName->setEnabled(picks);
    btnCustomerLookup->setEnabled(picks);
    if (model() && model()->rowCount() > 0)
        emptyGrid();
    clearApprovalInputs();
}

// Index 0 of each box adds no condition. Example: approval index 3 adds M.InvoiceApproved =
// Approval::Pending. Print index 1 adds M.InvoicePrinted = Flag::yesNo(false), and index 2 adds
// Flag::yesNo(true).
TWhereFields TVatoffFastApproveForm::createWhereList() const
{
    TWhereFields list;
    static const QStringList approval = {QString(), Approval::Approved, Approval::Rejected, Approval::Pending};
    if (cmbxOnay->currentIndex() > 0)
        AddWhereRecord(list, QStringLiteral("M.InvoiceApproved"), QStringLiteral("="), kString,
                       approval.value(cmbxOnay->currentIndex()));
    if (cmbxPrinted->currentIndex() > 0)
        AddWhereRecord(list, QStringLiteral("M.InvoicePrinted"), QStringLiteral("="), kString,
                       Flag::yesNo(cmbxPrinted->currentIndex() != 1));
    // The customer condition is added only for users who approve.
    if (!xCustomerId.isEmpty() && userApproves())
        AddWhereRecord(list, QStringLiteral("M.CustomerId"), QStringLiteral("="), kString, xCustomerId);
    // Serial, tourist name and number are trimmed and sent with LIKE. Empty text adds nothing, and
    // neither does an invoice number of "0".
    if (const QString serial = edtOFTInvoiceSerial->text().trimmed(); !serial.isEmpty())
        AddWhereRecord(list, QStringLiteral("M.InvoiceSerial"), QStringLiteral("LIKE"), kString, serial);
    if (const QString tourist = TouristNameSurname->text().trimmed(); !tourist.isEmpty())
        AddWhereRecord(list, QStringLiteral("M.TouristNameSurname"), QStringLiteral("LIKE"), kString, tourist);
    if (const QString number = edtOFTInvoiceNo->text().trimmed(); !number.isEmpty() && number != QLatin1String("0"))
        AddWhereRecord(list, QStringLiteral("M.InvoiceNo"), QStringLiteral("LIKE"), kString, number);
    // Each date pair goes to AddWhereDateRange with both ends just as the controls give them.
    AddWhereDateRange(list, QStringLiteral("M.InvoiceDate"), edtFaturaTarihi->date(), edtSonFaturaTarihi->date());
    AddWhereDateRange(list, QStringLiteral("M.LeavingDate"), edtLeavingDate1->date(), edtLeavingDate2->date());
    AddWhereDateRange(list, QStringLiteral("M.InvoiceApproveDate"), edtInvoiceApprovedDate1->date(),
                      edtInvoiceApprovedDate2->date());
    // The gate is sent as its id in text, and only when one is chosen: gate 7 is sent as "7".
    if (const int gate = selectedDefinitionId(cmbxCustomGate); gate > 0)
        AddWhereRecord(list, QStringLiteral("M.CustomId"), QStringLiteral("="), kString, QString::number(gate));
    return list;
}

// Adds every column of gridColumns in order, numbering them through the return value of
// addXGridColumn. The highlight looks InvoiceTotal up by field name: a row with 19999.50 stands
// out, one with 19999.00 does not.
void TVatoffFastApproveForm::addGridColumns(RecordGrid *grid)
{
    int count = 0;
    for (const RecordColumn &c : gridColumns())
        count = grid->addXGridColumn(count, c);
    // Invoices above the limit of a simplified check stand out.
    model()->setRowHighlight([](const RecordTableModelBase &rows, int row) {
        return rows.fieldValue(row, QStringLiteral("InvoiceTotal")).toDouble() > 19999.0;
    });
}

// Reads a cell through the field of column `column`, so cell(row, 0) is the row's InvoiceId.
// Without a model it gives an empty string.
QString TVatoffFastApproveForm::cell(int row, int column) const
{
    return model() ? model()->fieldValue(row, model()->column(column).field).toString() : QString();
}

void TVatoffFastApproveForm::rowSelected(int row)
{
    // No row, no model, or a row past the end clears only the approval inputs.
    if (row < 0 || !model() || row >= model()->rowCount()) {
        // The filters stay: a reload passes through here with what the user asked for.
        clearApprovalInputs();
        return;
    }
    const RecordTableModelBase &rows = *model();
    // The gate and assistant boxes are matched through the ids stored in the row.
    edtInvoiceApprovedDate->setDate(rows.fieldValue(row, QStringLiteral("InvoiceApproveDate")).toDate());
    edtInvoiceApprovedNo->setText(rows.fieldValue(row, QStringLiteral("InvoiceApproveNo")).toString());
    TouristPassportId->setText(rows.fieldValue(row, QStringLiteral("TouristPassportId")).toString());
    selectDefinition(cmbxGumrukAsistani, rows.fieldValue(row, QStringLiteral("CustomerAssistentId")).toInt());
    selectDefinition(CustomId, rows.fieldValue(row, QStringLiteral("CustomId")).toInt());
    const QString flag = rows.fieldValue(row, QStringLiteral("InvoiceApproved")).toString();
    // The Approved and Rejected codes choose their items; any other code, pending included, shows
    // Waiting.
    cmbxInvoiceApproved->setCurrentIndex(flag == Approval::Approved   ? Approved
                                         : flag == Approval::Rejected ? Rejected
                                                                      : Waiting);
    memoInvoiceNotes->setPlainText(rows.fieldValue(row, QStringLiteral("InvoiceApproveStatus")).toString());
    // Runs after the inputs are filled, so unless the row is approved, the approval number just
    // loaded is cleared again.
    applyDecisionRule();
}

// The approval number is not cleared here; applyDecisionRule empties it unless the new decision is
// Approved. Focus returns to the grid.
void TVatoffFastApproveForm::decisionChosenByUser()
{
    // A new decision starts from empty inputs.
    cmbxGumrukAsistani->setCurrentIndex(-1);
    cmbxInvoiceApprovedStatus->setCurrentIndex(-1);
    edtInvoiceApprovedDate->clear();
    memoInvoiceNotes->clear();
    grid()->setFocus();
    applyDecisionRule();
}

// Decision table: Approved enables only the number. Rejected enables the reason box, its label and
// the notes. Waiting or no choice enables none of them. Any decision other than Approved empties
// the number.
void TVatoffFastApproveForm::applyDecisionRule()
{
    const int decision = cmbxInvoiceApproved->currentIndex();
    const bool approved = decision == Approved;
    const bool rejected = decision == Rejected;
    if (!approved)
        edtInvoiceApprovedNo->clear();
    edtInvoiceApprovedNo->setEnabled(approved);
    lblInvoiceApprovedNo->setEnabled(approved);
    lblInvoiceApprovedStatus->setEnabled(rejected);
    cmbxInvoiceApprovedStatus->setEnabled(rejected);
    memoInvoiceNotes->setEnabled(rejected);
}

// No session counts as not approving. System administrators and customs officers approve.
bool TVatoffFastApproveForm::userApproves() const
{
    const TUserSession *session = UserSession();
    return session && (session->UserType_SystemAdmin || session->UserType_CustomOfficer);
}

// Holders have the update right on the fast approval menu. validate lets them save without the
// waiting filter and send invoices back to waiting without date, assistant or number.
bool TVatoffFastApproveForm::isHolder() const
{
    const TUserSession *session = UserSession();
    return session && session->hasRight(VatoffFastApproveMenuId, RightKind::Update);
}

bool TVatoffFastApproveForm::validate(bool holder, bool bulk)
{
    // Moves focus first when a widget is given, shows the warning, and returns false, so each
    // check reads "return refuse(...)".
    const auto refuse = [this](const QString &text, QWidget *focus = nullptr) {
        if (focus)
            focus->setFocus();
        Dialogs::warning(this, kTitle, text);
        return false;
    };
    // The checks run in this order and stop at the first failure. A non-holder may save only while
    // the list is filtered to waiting invoices.
    const bool waitingByHolder = holder && cmbxInvoiceApproved->currentIndex() == Waiting;
    if (cmbxOnay->currentIndex() != 3 && !holder)
        return refuse(QStringLiteral("Yanlızca onay bekleyen faturalar onaylanabilir!"));
    // A rejection needs notes; choosing a reason fills them.
    if (cmbxInvoiceApproved->currentIndex() == Rejected && memoInvoiceNotes->toPlainText().trimmed().isEmpty())
        return refuse(QStringLiteral("Fatura onaylanmama sebebi belirtilmemiş!"));
    // Every decision needs a gate in the approval box.
    if (selectedDefinitionId(CustomId) <= 0)
        return refuse(QStringLiteral("Onay işlemi için çıkış kapısı seçili olmalıdır!"));
    // A single invoice takes the passport box. A bulk save checks the passport stored in each
    // selected row, because that is what decisionFor sends.
    const auto passportMissing = [&] {
        if (!bulk)
            return TouristPassportId->text().trimmed().isEmpty();
        for (int row : grid()->selectedRows()) {
            if (model()->fieldValue(row, QStringLiteral("TouristPassportId")).toString().trimmed().isEmpty())
                return true;
        }
        return false;
    };
    if (passportMissing())
        return refuse(QStringLiteral("Onay işlemi için pasaport numarası yazılmış olmalıdır!"));
    // A holder returning invoices to waiting needs no date, assistant or approval number.
    if (waitingByHolder)
        return true;
    if (edtInvoiceApprovedDate->isEmpty())
        return refuse(QStringLiteral("İşlem Tarihi boş olamaz!"), edtInvoiceApprovedDate);
    if (selectedDefinitionId(cmbxGumrukAsistani) <= 0)
        return refuse(QStringLiteral("Gümrük Asistanı seçilmiş olmalıdır!"), cmbxGumrukAsistani);
    // The number box is enabled only for Approved, so only approvals need a number.
    if (edtInvoiceApprovedNo->isEnabled() && edtInvoiceApprovedNo->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Onay No boş olamaz!"), edtInvoiceApprovedNo);
    return true;
}

std::optional<int> TVatoffFastApproveForm::saveApproval()
{
    // Returns none when nothing was sent: no selection, no model, no decision, no approval right,
    // a bulk approval, or failed validation.
    const QList<int> rows = grid()->selectedRows();
    if (rows.isEmpty() || !model() || cmbxInvoiceApproved->currentIndex() < 0)
        return std::nullopt;
    if (!userApproves()) {
        Dialogs::error(this, kTitle, QStringLiteral("Fatura onaylama yetkiniz yoktur!"));
        return std::nullopt;
    }
    // Holder and bulk are worked out once and passed to both validate and decisionFor.
    const bool holder = isHolder();
    const bool bulk = rows.size() > 1;
    // An approval number belongs to one invoice; several invoices at once
    // are rejected with one reason or sent back to waiting.
    if (bulk && cmbxInvoiceApproved->currentIndex() == Approved) {
        Dialogs::warning(this, kTitle,
                         QStringLiteral("Onay numarası her fatura için ayrıdır; seçili faturaları tek tek onaylayınız."));
        return std::nullopt;
    }
    if (!validate(holder, bulk))
        return std::nullopt;

    int result = 0;
    int saved = 0;
    // One call per selected row, stopping at the first failure; rows saved before it stay saved.
    // Example: three rows where the second is refused as linked to a summary give one saved row
    // and the summary error. No success box is shown, and afterSaved still runs.
    for (int row : rows) {
        const TVatoffInvoice invoice = decisionFor(row, holder, bulk);
        const auto answer =
            callServiceFor(this, [&] { return GetVelstorService()->approveInvoiceVatoff(SessionToken(), invoice); });
        if (!answer) {
            // callServiceFor has already shown the failure, so the loop ends with Refused and
            // showRefusal is not called.
            result = ResultCode::Refused;
            break; // the failure has been shown
        }
        result = *answer;
        if (result != ResultCode::Ok) {
            showRefusal(result);
            break;
        }
        ++saved;
    }
    // The success box appears only when every row was saved.
    if (result == ResultCode::Ok)
        Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("İşlem kaydedildi!"));
    if (saved > 0)
        afterSaved();
    // The last result: Ok after a full save, otherwise the code that stopped the loop.
    return result;
}

// Builds the record sent for one row from the shared inputs. Only the id and, in a bulk save, the
// passport come from the row itself.
TVatoffInvoice TVatoffFastApproveForm::decisionFor(int row, bool holder, bool bulk) const
{
    TVatoffInvoice invoice;
    invoice.InvoiceId = cell(row, 0);
    invoice.InvoiceApproveDate = edtInvoiceApprovedDate->date();
    invoice.InvoiceApproveNo = edtInvoiceApprovedNo->text();
    // Each invoice of a selection keeps the passport it was written for.
    invoice.TouristPassportId =
        bulk ? model()->fieldValue(row, QStringLiteral("TouristPassportId")).toString() : TouristPassportId->text();
    invoice.CustomId = selectedDefinitionId(CustomId);
    invoice.InvoiceApproveStatus = memoInvoiceNotes->toPlainText();
    const int decision = cmbxInvoiceApproved->currentIndex();
    // Waiting sends assistant -1; other decisions send the chosen assistant.
    invoice.CustomerAssistentId = decision == Waiting ? -1 : selectedDefinitionId(cmbxGumrukAsistani);
    // Approved and Rejected send their codes; Waiting becomes Pending only for a holder.
    if (decision == Approved)
        invoice.InvoiceApproved = Approval::Approved;
    else if (decision == Rejected)
        invoice.InvoiceApproved = Approval::Rejected;
    else if (holder)
        invoice.InvoiceApproved = Approval::Pending;
    return invoice;
}

void TVatoffFastApproveForm::showRefusal(int result)
{
    // Only these three codes get a message; any other refusal stops the loop with no message.
    switch (result) {
    case ResultCode::Refused: Dialogs::error(this, kTitle, QStringLiteral("İşlem kaydedilemedi!")); break;
    case VatoffResult::ApproveNoTaken: Dialogs::error(this, kTitle, QStringLiteral("Onay numarası daha önce girilmiş! İşlem iptal edildi")); break;
    case VatoffResult::LinkedToSummary:
        Dialogs::error(this, kTitle, QStringLiteral("Fatura icmale bağlandığından üzerinde değişiklik yapılamaz!"));
        break;
    default: break; // other answers are not reported
    }
}

// Serial, number, passport and gate are emptied for the next invoice. With fewer than two rows
// left, the grid is emptied instead of reloaded.
void TVatoffFastApproveForm::afterSaved()
{
    // Ready for the next invoice: the officer types its number next.
    edtOFTInvoiceSerial->clear();
    edtOFTInvoiceNo->setText(QStringLiteral("0"));
    TouristPassportId->clear();
    CustomId->setCurrentIndex(-1);
    if (model()->rowCount() < 2)
        emptyGrid();
    else
        reloadFirstPage();
    // Setting the index in code emits no activated signal, so decisionChosenByUser is called
    // directly to clear the inputs and apply the rule.
    cmbxInvoiceApproved->setCurrentIndex(Waiting);
    decisionChosenByUser();
    edtOFTInvoiceNo->setFocus();
}

// Opens the entry window emulated for the row's customer and shop, with the row's invoice id. The
// record is locked unless the row's InvoiceApproved code starts with 'B'.
WindowRequest TVatoffFastApproveForm::invoiceWindowRequest(int row) const
{
    const RecordTableModelBase &rows = *model();
    WindowRequest request;
    request.menuId = MenuId::VatoffInvoiceEntry;
    request.IsEmulated = true;
    request.EmulatedCustomerId = rows.fieldValue(row, QStringLiteral("CustomerId")).toString();
    request.EmulatedShopId = rows.fieldValue(row, QStringLiteral("ShopId")).toString();
    request.EmulatedCustomerName = rows.fieldValue(row, QStringLiteral("CustomerName")).toString();
    request.EmulatedShopName = rows.fieldValue(row, QStringLiteral("ShopName")).toString();
    request.RecordId = rows.fieldValue(row, QStringLiteral("InvoiceId")).toString();
    // Only waiting invoices may still be changed there.
    request.RecordLocked = !rows.fieldValue(row, QStringLiteral("InvoiceApproved")).toString().startsWith(QLatin1Char('B'));
    return request;
}

void TVatoffFastApproveForm::openInvoice(int row)
{
    // Ignores a missing model or a row outside the grid; 15 is passed on to openRecordWindow
    // unchanged.
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    openRecordWindow(invoiceWindowRequest(row), 15);
}

void TVatoffFastApproveForm::pickCustomer()
{
    // Takes cell 0 of the picked customer row as the id and cell 2 as the name. Cancelling or
    // finding nothing leaves the current choice.
    if (const auto cells = pickLookUpRow(this, lkCustomers)) {
        xCustomerId = cells->value(0);
        edtCustomerName->setText(cells->value(2));
    }
}

// Example: InvoiceId and the other hidden columns are dropped, and so are the four approval fields
// in `left`. InvoiceTotal stays but loses its "#,##0.00" mask, and the approval status column
// keeps its display text.
QList<RecordColumn> TVatoffFastApproveForm::exportLayout()
{
    // The grid's visible columns up to "RFID", without the approval details
    // customs keep to themselves; amounts as plain numbers.
    static const QStringList left = {QStringLiteral("InvoiceApproveDate"), QStringLiteral("InvoiceApproveNo"),
                                     QStringLiteral("InvoiceApprovedBy"), QStringLiteral("CustomerAssistentName")};
    QList<RecordColumn> layout;
    for (RecordColumn c : gridColumns()) {
        if (!c.visible || left.contains(c.field))
            continue;
        c.mask.clear();
        layout.append(c);
    }
    return layout;
}

void TVatoffFastApproveForm::GenerateXLS()
{
    // Exports only while the list is filtered to waiting invoices and a gate is chosen in the
    // filter.
    if (cmbxOnay->currentIndex() != 3) {
        Dialogs::error(this, kTitle, QStringLiteral("Yanlızca onay bekleyen faturalar excel dosyasına aktarılabilir!"));
        return;
    }
    if (selectedDefinitionId(cmbxCustomGate) <= 0) {
        Dialogs::error(this, kTitle, QStringLiteral("Gümrük Kapısı seçilmelidir!"));
        return;
    }
    // The sheet pairs the export columns with a factory for a fresh VAT-off invoice model. The
    // request is the one the window would send for a load.
    const ListSheet sheet{exportLayout(), [] { return makeLookUpModel(lkVatoffInvoices); }};
    exportLookUpList(this, pageSource(), pageRequest(), sheet);
}
