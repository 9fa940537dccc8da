/*
 * Provides modal advanced-search dialogs that turn filter widgets into where conditions for three
 * kinds of lists. Subclass constructors fill the base's grid layout row by row with helpers: date
 * pairs, choices with a leading "Hepsi", definition boxes and picker rows. finishLayout then adds
 * the buttons and calls SelfInitialize, which resets the filters and locks the customer and shop
 * rows by user type. F2 or "Seç" validates the date pairs and accepts. Each subclass's
 * createWhereList reads the widgets and adds customer and shop id conditions only for users
 * allowed to pick them. loadDefinitions fills the gate box and must be called separately.
 */
#include "TLookUpAdvFilterForms.h"

#include "ChoiceLists.h"
#include "DateUtils.h"
#include "Flags.h"
#include "StyleLookupButton.h"
#include "TUserSession.h"
#include "VelstorCodes.h"
#include "VelstorEnums.h"
#include "WhereLists.h"
#include "widgets/ButtonRow.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"
#include "widgets/UpperCaseEdit.h"

#include <QKeyEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Type tag for text-valued where conditions.
const QString kString = QStringLiteral("STRING");

} // namespace

// m_withShop tells SelfInitialize, presetCustomerAndShop and pickCustomer whether the shop members
// exist. It must be true exactly when the subclass calls addShopRow. The flags give a fixed-size
// dialog with a title and system menu.
TLookUpAdvFilterForm::TLookUpAdvFilterForm(QWidget *parent, bool withShop)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::MSWindowsFixedSizeDialogHint),
      m_withShop(withShop)
{
    setWindowTitle(QStringLiteral("Gelişmiş Arama Filtresi"));
    // Created without a parent. finishLayout nests it in the dialog's layout, so subclass
    // constructors can add rows before that.
    m_rows = new QGridLayout;
    Button_Save = new QPushButton(QStringLiteral("Seç - F2"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Close = new QPushButton(QStringLiteral("&Kapat (ESC)"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    // Escape triggers Close, which finishes with Rejected.
    setEscapeButton(Button_Close);
    connect(Button_Save, &QPushButton::clicked, this, &TLookUpAdvFilterForm::onChoose);
    connect(Button_Close, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
}

void TLookUpAdvFilterForm::keyPressEvent(QKeyEvent *event)
{
    // Plain F2 acts like "Seç". F2 with any modifier goes to the base handler.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F2) {
        onChoose();
        return;
    }
    ModalDialog::keyPressEvent(event);
}

// Must be the last call in a subclass constructor. SelfInitialize dereferences edtCustomerName
// and, with m_withShop, the shop widgets, so addCustomerRow and addShopRow must run first.
// SetFixedSize sizes the dialog to its content.
void TLookUpAdvFilterForm::finishLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_rows);
    layout->addStretch();
    layout->addLayout(rightAlignedButtons({Button_Save, Button_Close}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    SelfInitialize();
}

TLookUpAdvFilterForm::DatePair &TLookUpAdvFilterForm::addDatePair(const QString &objectFrom, const QString &objectTo,
                                                                  const QString &label, const QString &field)
{
    // Every helper appends at rowCount(), so rows appear in the order the constructor calls the
    // helpers.
    const int row = m_rows->rowCount();
    auto *from = new DateEditEx(this);
    from->setObjectName(objectFrom);
    auto *to = new DateEditEx(this);
    to->setObjectName(objectTo);
    m_rows->addWidget(new QLabel(label, this), row, 0);
    m_rows->addWidget(from, row, 1);
    m_rows->addWidget(new QLabel(QStringLiteral("-"), this), row, 2, Qt::AlignCenter);
    m_rows->addWidget(to, row, 3);
    // The stored pairs drive clearing in SelfInitialize, checks in onChoose and conditions in
    // appendDates, in the order they were added. field is the column name given to
    // AddWhereDateRange.
    m_dates.append({from, to, label, field});
    return m_dates.last();
}

QComboBox *TLookUpAdvFilterForm::addChoice(const QString &objectName, const QString &label, const QStringList &items)
{
    auto *box = new QComboBox(this);
    box->setObjectName(objectName);
    // "Hepsi" goes first, so index 0 means no filter and the caller's items start at index 1. For
    // example, with {"Onaylı","Onaysız"}, index 2 is "Onaysız".
    box->addItems(QStringList{QStringLiteral("Hepsi")} + items);
    const int row = m_rows->rowCount();
    m_rows->addWidget(new QLabel(label, this), row, 0);
    m_rows->addWidget(box, row, 1);
    return box;
}

RecordComboBox *TLookUpAdvFilterForm::addDefinitionBox(const QString &objectName, const QString &label)
{
    auto *box = new RecordComboBox(this);
    box->setObjectName(objectName);
    // With NoInsert, typed text never becomes an item. That is why chosenDefinitionId checks that
    // the text still matches the selected item.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setLineEdit(new UpperCaseEdit(box));
    const int row = m_rows->rowCount();
    m_rows->addWidget(new QLabel(label, this), row, 0);
    m_rows->addWidget(box, row, 1, 1, 3);
    return box;
}

// Object names derive from name: "CustomerName" gives lblCustomerName, edtCustomerName and, with
// the last four letters dropped, btnCustomerList. name therefore needs at least four characters.
// The reference parameters receive the created widgets.
void TLookUpAdvFilterForm::addPickerRow(const QString &name, const QString &label, QLabel *&caption,
                                        QLineEdit *&edit, QToolButton *&button, void (TLookUpAdvFilterForm::*pick)())
{
    const int row = m_rows->rowCount();
    caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("lbl") + name);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edt") + name);
    edit->setReadOnly(true); // filled by the picker only
    button = new QToolButton(this);
    button->setObjectName(QStringLiteral("btn") + name.chopped(4) + QStringLiteral("List"));
    StyleLookupButton(button);
    // The button calls the given member picker on this dialog.
    connect(button, &QToolButton::clicked, this, pick);
    m_rows->addWidget(caption, row, 0);
    m_rows->addWidget(edit, row, 1, 1, 3);
    m_rows->addWidget(button, row, 4);
}

void TLookUpAdvFilterForm::addCustomerRow()
{
    addPickerRow(QStringLiteral("CustomerName"), QStringLiteral("Firma Adı"), lblCustomerName, edtCustomerName,
                 btnCustomerList, &TLookUpAdvFilterForm::pickCustomer);
}

void TLookUpAdvFilterForm::addShopRow()
{
    addPickerRow(QStringLiteral("ShopName"), QStringLiteral("Şube Adı"), lblShopName, edtShopName, btnShopList,
                 &TLookUpAdvFilterForm::pickShop);
}

// Clears the customer id and name, every date pair and the gate selection. Forms without a shop
// row stop here.
void TLookUpAdvFilterForm::SelfInitialize()
{
    xCustomerId.clear();
    edtCustomerName->clear();
    for (const DatePair &pair : std::as_const(m_dates)) {
        pair.from->clear();
        pair.to->clear();
    }
    if (cmbxCustomGate)
        cmbxCustomGate->setCurrentIndex(-1);
    if (!m_withShop)
        return;
    // -1 marks no shop chosen, and createWhereList adds a shop condition only for ids of 0 or
    // more. Company users get a name shown but no ids set, so no id condition comes from these
    // preset names.
    xCustomerShopId = -1;
    edtShopName->clear();
    const TUserSession *session = UserSession();
    if (!session)
        return;
    // Their own company (and shop) is shown; the service limits their lists to it anyway.
    if (session->UserType_CompanyAdmin || session->UserType_CompanyUser) {
        btnCustomerList->setEnabled(false);
        lblCustomerName->setEnabled(false);
        edtCustomerName->setText(session->LoginInfo.UserCompanyName);
    }
    // Company users are also fixed to their own shop, while company admins keep the shop picker.
    if (session->UserType_CompanyUser) {
        btnShopList->setEnabled(false);
        lblShopName->setEnabled(false);
        edtShopName->setText(session->LoginInfo.UserCompanySubsidiaryName);
    }
}

// Fills the gate box. All three subclasses create cmbxCustomGate with addDefinitionBox before this
// can be used.
void TLookUpAdvFilterForm::loadDefinitions()
{
    FillDefinitionList(cmbxCustomGate, tdGumruk, -1);
    cmbxCustomGate->setCurrentIndex(-1);
}

// Sets the given customer, and for shop forms the shop, then disables the edit, caption and picker
// button so the user cannot change them. No code here re-enables them.
void TLookUpAdvFilterForm::presetCustomerAndShop(const QString &customerName, const QString &customerId,
                                                 const QString &shopName, int shopId)
{
    edtCustomerName->setText(customerName);
    xCustomerId = customerId;
    for (QWidget *widget : {static_cast<QWidget *>(edtCustomerName), static_cast<QWidget *>(lblCustomerName),
                            static_cast<QWidget *>(btnCustomerList)})
        widget->setEnabled(false);
    if (!m_withShop)
        return;
    edtShopName->setText(shopName);
    xCustomerShopId = shopId;
    for (QWidget *widget : {static_cast<QWidget *>(edtShopName), static_cast<QWidget *>(lblShopName),
                            static_cast<QWidget *>(btnShopList)})
        widget->setEnabled(false);
}

void TLookUpAdvFilterForm::pickCustomer()
{
    // With no rowPicker set, the picker buttons do nothing.
    if (!rowPicker)
        return;
    // Cell 0 is taken as the customer id and cell 2 as the name shown.
    if (const auto cells = rowPicker(this, lkCustomers, {})) {
        xCustomerId = cells->value(0);
        edtCustomerName->setText(cells->value(2));
        // A shop of the company chosen before would no longer match.
        if (m_withShop && btnShopList->isEnabled()) {
            // An empty shop name and id -1 drop the shop condition from createWhereList.
            xCustomerShopId = -1;
            edtShopName->clear();
        }
    }
}

void TLookUpAdvFilterForm::pickShop()
{
    // The first page lists the shops whose company name starts with the chosen one.
    if (!rowPicker)
        return;
    // The current customer name is passed to the picker. Cell 0 becomes the shop id, and toInt
    // yields 0 for non-numeric text.
    if (const auto cells = rowPicker(this, lkCustomerShops, edtCustomerName->text())) {
        xCustomerShopId = cells->value(0).toInt();
        edtShopName->setText(cells->value(4)); // the name the user chose it by
    }
}

void TLookUpAdvFilterForm::onChoose()
{
    // Only pairs with both ends filled are compared, so an open end or a blank pair passes. When
    // the start is later than the end, focus moves to the end edit, the pair's label is named, and
    // the dialog stays open.
    for (const DatePair &pair : std::as_const(m_dates)) {
        if (!pair.from->date().isNull() && !pair.to->date().isNull() && pair.from->date() > pair.to->date()) {
            pair.to->setFocus();
            Dialogs::warning(this, QStringLiteral("Dikkat!!!"),
                             QStringLiteral("Bitiş tarihi başlangıç tarihinden önce olamaz: ") + pair.label);
            return;
        }
    }
    // Accepted only after every pair passes.
    finish(QDialog::Accepted);
}

void TLookUpAdvFilterForm::appendDateConditions(TWhereFields &list, const DatePair &pair) const
{
    // Blank ends are passed on as null dates, and AddWhereDateRange decides how they count.
    AddWhereDateRange(list, pair.field, pair.from->date(), pair.to->date());
}

void TLookUpAdvFilterForm::appendDates(TWhereFields &list) const
{
    // Conditions follow the order the pairs were added.
    for (const DatePair &pair : m_dates)
        appendDateConditions(list, pair);
}

QString TLookUpAdvFilterForm::chosenDefinitionId(const RecordComboBox *box)
{
    // Returns the item's definition id only when three things hold: an item is selected, the edit
    // text still equals that item's text, and its record converts to TDefinition. For example,
    // typing "ANK" over a selected item gives an empty id and so no condition.
    const int index = box->currentIndex();
    if (index < 0 || box->currentText() != box->itemText(index))
        return {};
    const QVariant record = box->record(index);
    if (!record.canConvert<TDefinition>())
        return {};
    return QString::number(record.value<TDefinition>().xID);
}

bool TLookUpAdvFilterForm::userPicksCustomer() const
{
    // System administrators and customs officers choose the customer. Other users get no customer
    // condition even when an id is set.
    const TUserSession *session = UserSession();
    return session && (session->UserType_SystemAdmin || session->UserType_CustomOfficer);
}

bool TLookUpAdvFilterForm::userPicksShop() const
{
    // Adds company admins. Company users never get a shop condition from these forms.
    const TUserSession *session = UserSession();
    return session && (userPicksCustomer() || session->UserType_CompanyAdmin);
}

// ---------------------------------------------------------------------------

TLookUpAdvFilterOFTInvoiceForm::TLookUpAdvFilterOFTInvoiceForm(QWidget *parent)
    : TLookUpAdvFilterForm(parent, false)
{
    // Row order: approval, print state, customer, two date pairs, gate. There is no shop row,
    // matching withShop false.
    setObjectName(QStringLiteral("TLookUpAdvFilterOFTInvoiceForm"));
    cmbxOnay = addChoice(QStringLiteral("cmbxOnay"), QStringLiteral("Gümrük Onayı"),
                         {QStringLiteral("Onaylı"), QStringLiteral("Onaysız")});
    cmbxPrinted = addChoice(QStringLiteral("cmbxPrinted"), QStringLiteral("Fatura basıldı"),
                            {QStringLiteral("Yazdırılmayan"), QStringLiteral("Yazdırılan")});
    addCustomerRow();
    addDatePair(QStringLiteral("edtFaturaTarihi"), QStringLiteral("edtSonFaturaTarihi"), QStringLiteral("Fatura Tarihi"),
                QStringLiteral("M.InvoiceDate"));
    addDatePair(QStringLiteral("edtImalatciFaturaTarihi"), QStringLiteral("edtSonImalatciFaturaTarihi"),
                QStringLiteral("İmalatçı Fatura Tarihi"), QStringLiteral("M.ManufacturerInvoiceDate"));
    cmbxCustomGate = addDefinitionBox(QStringLiteral("cmbxCustomGate"), QStringLiteral("Gümrük Kapısı"));
    finishLayout();
}

TWhereFields TLookUpAdvFilterOFTInvoiceForm::createWhereList() const
{
    TWhereFields list;
    // Index 1 ("Onaylı") sends yesNo(true) and index 2 ("Onaysız") sends yesNo(false).
    if (cmbxOnay->currentIndex() > 0)
        AddWhereRecord(list, QStringLiteral("M.InvoiceApproved"), QStringLiteral("="), kString,
                       Flag::yesNo(cmbxOnay->currentIndex() == 1));
    // Print state is compared as a count here. Index 1 ("Yazdırılmayan") asks for InvoicePrinted =
    // 0 and index 2 ("Yazdırılan") for >= 1, so an invoice printed three times matches index 2.
    if (cmbxPrinted->currentIndex() == 1)
        AddWhereRecord(list, QStringLiteral("M.InvoicePrinted"), QStringLiteral("="), QStringLiteral("INTEGER"),
                       QStringLiteral("0"));
    else if (cmbxPrinted->currentIndex() == 2)
        AddWhereRecord(list, QStringLiteral("M.InvoicePrinted"), QStringLiteral(">="), QStringLiteral("INTEGER"),
                       QStringLiteral("1"));
    // The id comes only from pickCustomer or presetCustomerAndShop, and it is ignored for users
    // who may not pick.
    if (!xCustomerId.isEmpty() && userPicksCustomer())
        AddWhereRecord(list, QStringLiteral("M.CustomerId"), QStringLiteral("="), kString, xCustomerId);
    appendDates(list);
    // The gate is matched by name with LIKE, whereas the other two forms use the chosen definition
    // id.
    const QString gate = cmbxCustomGate->currentText().trimmed();
    if (!gate.isEmpty())
        AddWhereRecord(list, QStringLiteral("E2.Name"), QStringLiteral("LIKE"), kString, gate);
    return list;
}

// ---------------------------------------------------------------------------

TLookUpAdvFilterVatoffInvoiceForm::TLookUpAdvFilterVatoffInvoiceForm(QWidget *parent)
    : TLookUpAdvFilterForm(parent, true)
{
    // The approval choice has three values besides "Hepsi". Customer and shop rows follow, then
    // four date pairs and the exit gate.
    setObjectName(QStringLiteral("TLookUpAdvFilterVatoffInvoiceForm"));
    cmbxOnay = addChoice(QStringLiteral("cmbxOnay"), QStringLiteral("Gümrük Onayı"),
                         {QStringLiteral("Onaylı"), QStringLiteral("Onaysız"), QStringLiteral("Onay Bekliyor")});
    cmbxPrinted = addChoice(QStringLiteral("cmbxPrinted"), QStringLiteral("Fatura Basıldı"),
                            {QStringLiteral("Yazdırılmayan"), QStringLiteral("Yazdırılan")});
    addCustomerRow();
    addShopRow();
    addDatePair(QStringLiteral("edtFaturaTarihi"), QStringLiteral("edtSonFaturaTarihi"), QStringLiteral("Fatura Tarihi"),
                QStringLiteral("M.InvoiceDate"));
    addDatePair(QStringLiteral("edtCikisTarihi"), QStringLiteral("edtSonCikisTarihi"), QStringLiteral("Çıkış Tarihi"),
                QStringLiteral("M.LeavingDate"));
    addDatePair(QStringLiteral("edtOnayTarihi"), QStringLiteral("edtSonOnayTarihi"), QStringLiteral("Onay Tarihi"),
                QStringLiteral("M.InvoiceApproveDate"));
    addDatePair(QStringLiteral("edtIcmalTarihi"), QStringLiteral("edtSonIcmalTarihi"), QStringLiteral("İcmal Tarihi"),
                QStringLiteral("M.CompendiumDate"));
    cmbxCustomGate = addDefinitionBox(QStringLiteral("cmbxCustomGate"), QStringLiteral("Çıkış Kapısı"));
    finishLayout();
}

TWhereFields TLookUpAdvFilterVatoffInvoiceForm::createWhereList() const
{
    TWhereFields list;
    // Indexed by the combo index: 1 gives Approved, 2 gives Rejected, 3 gives Pending. Entry 0 is
    // never read, because index 0 adds no condition.
    static const QStringList approval = {QString(), Approval::Approved, Approval::Rejected, Approval::Pending};
    if (cmbxOnay->currentIndex() > 0)
        AddWhereRecord(list, QStringLiteral("M.InvoiceApproved"), QStringLiteral("="), kString,
                       approval.value(cmbxOnay->currentIndex()));
    // The print flag is sent as text here: index 1 gives yesNo(false) and index 2 gives
    // yesNo(true).
    if (cmbxPrinted->currentIndex() > 0)
        AddWhereRecord(list, QStringLiteral("M.InvoicePrinted"), QStringLiteral("="), kString,
                       Flag::yesNo(cmbxPrinted->currentIndex() != 1));
    if (!xCustomerId.isEmpty() && userPicksCustomer())
        AddWhereRecord(list, QStringLiteral("M.CustomerId"), QStringLiteral("="), kString, xCustomerId);
    // A shop condition needs a shown name, a picked id of 0 or more, and a user who may pick
    // shops. The id is sent as its decimal text.
    if (!edtShopName->text().trimmed().isEmpty() && xCustomerShopId >= 0 && userPicksShop())
        AddWhereRecord(list, QStringLiteral("M.ShopId"), QStringLiteral("="), kString, QString::number(xCustomerShopId));
    appendDates(list);
    // The gate is matched by definition id, so text that does not match a chosen item adds
    // nothing.
    if (const QString gate = chosenDefinitionId(cmbxCustomGate); !gate.isEmpty())
        AddWhereRecord(list, QStringLiteral("M.CustomId"), QStringLiteral("="), kString, gate);
    return list;
}

// ---------------------------------------------------------------------------

TLookUpAdvFilterTaxfreePaymentForm::TLookUpAdvFilterTaxfreePaymentForm(QWidget *parent)
    : TLookUpAdvFilterForm(parent, true)
{
    // Uses TP columns: customer and shop rows, four date pairs, then choices and two definition
    // boxes.
    setObjectName(QStringLiteral("TLookUpAdvFilterTaxfreePaymentForm"));
    addCustomerRow();
    addShopRow();
    addDatePair(QStringLiteral("edtFaturaTarihi"), QStringLiteral("edtSonFaturaTarihi"), QStringLiteral("Fatura Tarihi"),
                QStringLiteral("TP.InvoiceDate"));
    addDatePair(QStringLiteral("edtCikisTarihi"), QStringLiteral("edtSonCikisTarihi"), QStringLiteral("İşlem Tarihi"),
                QStringLiteral("TP.OperationDate"));
    addDatePair(QStringLiteral("edtOnayTarihi"), QStringLiteral("edtSonOnayTarihi"), QStringLiteral("Onay Tarihi"),
                QStringLiteral("TP.ApproveDate"));
    addDatePair(QStringLiteral("edtIcmalTarihi"), QStringLiteral("edtSonIcmalTarihi"), QStringLiteral("İcmal Tarihi"),
                QStringLiteral("TP.CompendiumDate"));
    cmbxOnay = addChoice(QStringLiteral("cmbxOnay"), QStringLiteral("İcmale Bağlandı"),
                         {QStringLiteral("Evet"), QStringLiteral("Hayır")});
    // loadDefinitions fills this account box.
    AccountsPayableId = addDefinitionBox(QStringLiteral("AccountsPayableId"), QStringLiteral("Ödeme Hesabı"));
    cmbxCustomGate = addDefinitionBox(QStringLiteral("cmbxCustomGate"), QStringLiteral("Çıkış Kapısı"));
    RecType = addChoice(QStringLiteral("RecType"), QStringLiteral("İşlem Tipi"),
                        {QStringLiteral("İade"), QStringLiteral("Transfer")});
    eInvoice = addChoice(QStringLiteral("eInvoice"), QStringLiteral("e-fatura"),
                         {QStringLiteral("Evet"), QStringLiteral("Hayır")});
    finishLayout();
    // SelfInitialize resets only the gate box, so the account box is cleared here.
    AccountsPayableId->setCurrentIndex(-1);
}

void TLookUpAdvFilterTaxfreePaymentForm::loadDefinitions()
{
    // The base fills the gate box first, then the account box is filled from its own definition
    // kind, with no selection.
    TLookUpAdvFilterForm::loadDefinitions();
    FillDefinitionList(AccountsPayableId, tdIadeNoktasi, -1);
    AccountsPayableId->setCurrentIndex(-1);
}

TWhereFields TLookUpAdvFilterTaxfreePaymentForm::createWhereList() const
{
    TWhereFields list;
    // The same customer and shop rules as the invoice forms apply, on TP columns.
    if (!xCustomerId.isEmpty() && userPicksCustomer())
        AddWhereRecord(list, QStringLiteral("TP.CustomerId"), QStringLiteral("="), kString, xCustomerId);
    if (!edtShopName->text().trimmed().isEmpty() && xCustomerShopId >= 0 && userPicksShop())
        AddWhereRecord(list, QStringLiteral("TP.ShopId"), QStringLiteral("="), kString, QString::number(xCustomerShopId));
    appendDates(list);
    // Index 1 ("Evet") gives yesNo(true) and index 2 ("Hayır") gives yesNo(false).
    const auto yesNo = [](int index) { return Flag::yesNo(index == 1); };
    if (cmbxOnay->currentIndex() > 0)
        AddWhereRecord(list, QStringLiteral("TP.CompendiumConnected"), QStringLiteral("="), kString,
                       yesNo(cmbxOnay->currentIndex()));
    if (const QString account = chosenDefinitionId(AccountsPayableId); !account.isEmpty())
        AddWhereRecord(list, QStringLiteral("TP.AccountsPayableId"), QStringLiteral("="), kString, account);
    if (const QString gate = chosenDefinitionId(cmbxCustomGate); !gate.isEmpty())
        AddWhereRecord(list, QStringLiteral("TP.CustomId"), QStringLiteral("="), kString, gate);
    // The index itself is sent as the value: "1" for "İade" and "2" for "Transfer".
    if (RecType->currentIndex() > 0)
        AddWhereRecord(list, QStringLiteral("TP.RecType"), QStringLiteral("="), kString,
                       QString::number(RecType->currentIndex()));
    if (eInvoice->currentIndex() > 0)
        AddWhereRecord(list, QStringLiteral("TP.eInvoice"), QStringLiteral("="), kString,
                       yesNo(eInvoice->currentIndex()));
    return list;
}
