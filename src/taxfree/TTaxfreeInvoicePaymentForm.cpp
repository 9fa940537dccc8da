/*
 * Tax-free invoice refund entry window, built as the cash variant or as the base of the agency
 * variant. `build` creates the controls; the cash-only ones stay null in the agency variant, and
 * every later step tests for that. Data goes from the controls through `setValuesToRecord` and
 * `prepareRecordForSave` to `m_document.save()`, and `LoadPayment` brings it back through
 * `getValuesFromRecord`. `Calculate` turns the per-rate bases into VAT, gross and totals, asks the
 * server for the commission, and derives the refund. An e-invoice taken over with F5 fills the
 * invoice fields and locks them, and virtual hooks let a subclass change listing, saving, deleting
 * and display.
 */
#include "TTaxfreeInvoicePaymentForm.h"

#include "ChoiceLists.h"
#include "SavedNotice.h"
#include "EInvoiceTaxBases.h"
#include "IVelstor.h"
#include "RecordFormBinder.h"
#include "RefundAmounts.h"
#include "ServiceCall.h"
#include "TCustomerReceiptForm.h"
#include "TForm_ElectronicInvoiceList.h"
#include "TForm_TaxfreeElectronicInvoiceViewer.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "widgets/AmountEdit.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMetaProperty>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Title of the error and confirmation dialogs in this file.
const QString kAttention = QStringLiteral("Dikkat!!!");

// Builds the object name of a per-rate amount edit from a prefix and a rate, for example "Vat" and
// 8 give "Vat8".
QString amountName(const char *prefix, int rate)
{
    return QString::fromLatin1(prefix) + QString::number(rate);
}

// Writes a record property by name through the Qt meta-object. A name that is not a
// `TTaxfreePayment` property is ignored without notice.
void setRecordField(TTaxfreePayment &record, const QString &field, const QVariant &value)
{
    const QMetaObject &meta = TTaxfreePayment::staticMetaObject;
    const int index = meta.indexOfProperty(field.toLatin1().constData());
    if (index >= 0)
        meta.property(index).writeOnGadget(&record, value);
}

} // namespace

// A missing list counts as not chosen, so checks on cash-only lists evaluate to false in the
// agency variant. `checkFields` then skips them because their control is null.
bool isChosen(const RecordComboBox *list)
{
    return list && list->currentRecord().isValid();
}

TTaxfreeInvoicePaymentForm::TTaxfreeInvoicePaymentForm(const WindowRequest &request, QWidget *parent)
    : TTaxfreeInvoicePaymentForm(request, parent, Variant::Cash)
{
}

// `build` must come before `fillLists`, since the lists fill its combo boxes. `SelfInitialize`
// also needs the F5 action that `build` creates.
TTaxfreeInvoicePaymentForm::TTaxfreeInvoicePaymentForm(const WindowRequest &request, QWidget *parent, Variant variant)
    : MdiChildWindow(request, parent), isUpdate(m_document.isUpdate()), TaxfreePayment(m_document.record()), m_variant(variant)
{
    setObjectName(variant == Variant::Cash ? QStringLiteral("TTaxfreeInvoicePaymentForm")
                                           : QStringLiteral("TTaxfreeInvoiceAgencyPaymentForm"));
    setWindowTitle(variant == Variant::Cash ? QStringLiteral("Taxfree Faturası Ödeme Ekranı")
                                            : QStringLiteral("Taxfree Faturası Acente Ödeme Ekranı"));
    setCursor(Qt::WaitCursor);
    build();
    fillLists();
    SelfInitialize();
    xFormatSettings = QLocale::system();
    unsetCursor();
}

void TTaxfreeInvoicePaymentForm::build()
{
    const bool cash = m_variant == Variant::Cash;
    // Object names matter here. `RecordForm`, `setRecordField` and the `findChild` in
    // `SaveOperation` all match them against `TTaxfreePayment` property names.
    const auto named = [](QWidget *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };
    const auto choice = [&](const char *name) { return static_cast<RecordComboBox *>(named(new RecordComboBox(this), QLatin1String(name))); };
    const auto upper = [&](const char *name) { return static_cast<UpperCaseEdit *>(named(new UpperCaseEdit(this), QLatin1String(name))); };
    const auto date = [&](const char *name) { return static_cast<DateEditEx *>(named(new DateEditEx(this), QLatin1String(name))); };
    const auto amount = [&](const QString &name, bool editable) {
        auto *edit = static_cast<AmountEdit *>(named(new AmountEdit(this), name));
        edit->setReadOnly(!editable);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    };

    CustomerId = choice("CustomerId");
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Firma:"), CustomerId);
    // Shop, operation date and multi-entry exist only in the cash variant.
    if (cash) {
        ShopId = choice("ShopId");
        OperationDate = date("OperationDate");
        MultiEntry = new QCheckBox(QStringLiteral("Çoklu Giriş"), this);
        MultiEntry->setObjectName(QStringLiteral("MultiEntry"));
        top->addRow(QStringLiteral("Şube:"), ShopId);
        auto *dateRow = new QHBoxLayout;
        dateRow->addWidget(OperationDate);
        dateRow->addWidget(MultiEntry);
        dateRow->addStretch();
        top->addRow(QStringLiteral("İşlem Tarihi:"), dateRow);
        // `setEnabledWithLabel` finds labels through their buddy. A row holding a layout gets no
        // buddy from `QFormLayout`, so it is set here to let the label grey out with its edit.
        if (auto *label = qobject_cast<QLabel *>(top->labelForField(dateRow)))
            label->setBuddy(OperationDate);
    }

    GroupInvoice = new QGroupBox(QStringLiteral("1. Taxfree Fatura Bilgileri"), this);
    GroupInvoice->setObjectName(QStringLiteral("GroupInvoice"));
    auto *invoice = new QFormLayout(GroupInvoice);
    InvoiceDate = date("InvoiceDate");
    InvoiceSerial = upper("InvoiceSerial");
    // Its accessible name is the caption `SaveOperation` shows when the typed number cannot be
    // read.
    InvoiceNo = static_cast<NumberEdit *>(named(new NumberEdit(this), QStringLiteral("InvoiceNo")));
    InvoiceNo->setAccessibleName(QStringLiteral("Fatura No"));
    TouristNameSurname = upper("TouristNameSurname");
    TouristNationalityId = choice("TouristNationalityId");
    TouristPassportId = upper("TouristPassportId");
    invoice->addRow(QStringLiteral("Fatura Tarihi:"), InvoiceDate);
    auto *serialRow = new QHBoxLayout;
    serialRow->addWidget(InvoiceSerial, 1);
    serialRow->addWidget(InvoiceNo, 3);
    invoice->addRow(QStringLiteral("Fatura Seri / No:"), serialRow);
    if (auto *label = qobject_cast<QLabel *>(invoice->labelForField(serialRow)))
        label->setBuddy(InvoiceSerial);
    invoice->addRow(QStringLiteral("Turist Adı Soyadı:"), TouristNameSurname);
    invoice->addRow(QStringLiteral("Turist Uyruğu:"), TouristNationalityId);
    invoice->addRow(QStringLiteral("Pasaport No:"), TouristPassportId);

    GroupExit = new QGroupBox(QStringLiteral("2. Turist Çıkış Bilgileri"), this);
    GroupExit->setObjectName(QStringLiteral("GroupExit"));
    auto *exit = new QFormLayout(GroupExit);
    if (cash) {
        CustomId = choice("CustomId");
        exit->addRow(QStringLiteral("Çıkış Kapısı:"), CustomId);
    }
    ApproveDate = date("ApproveDate");
    ApproveNo = upper("ApproveNo");
    Note = upper("Note");
    exit->addRow(QStringLiteral("Onay Tarihi:"), ApproveDate);
    exit->addRow(QStringLiteral("Onay No:"), ApproveNo);
    exit->addRow(QStringLiteral("Not:"), Note);

    GroupPayment = new QGroupBox(QStringLiteral("3. Ödeme Bilgileri"), this);
    GroupPayment->setObjectName(QStringLiteral("GroupPayment"));
    auto *payment = new QGridLayout(GroupPayment);
    // One grid row per refund rate. Bases and gross amounts can be typed, while VAT is always
    // computed. The totals row is fixed at 4, after the four rows `Calculate` expects.
    for (size_t i = 0; i < kRefundRates.size(); ++i) {
        const int rate = kRefundRates[i];
        SubTotals[i] = amount(amountName("SubTotal", rate), true);
        Vats[i] = amount(amountName("Vat", rate), false);
        LineTotals[i] = amount(amountName("LineTotal", rate), true);
        const int row = int(i);
        payment->addWidget(new QLabel(QStringLiteral("%%1 Matrah").arg(rate), this), row, 0);
        payment->addWidget(SubTotals[i], row, 1);
        payment->addWidget(new QLabel(QStringLiteral("%%1 KDV").arg(rate), this), row, 2);
        payment->addWidget(Vats[i], row, 3);
        payment->addWidget(new QLabel(QStringLiteral("%%1 Satır Tutar").arg(rate), this), row, 4);
        payment->addWidget(LineTotals[i], row, 5);
    }
    SubTotal = amount(QStringLiteral("SubTotal"), false);
    VatTotal = amount(QStringLiteral("VatTotal"), false);
    GrandTotal = amount(QStringLiteral("GrandTotal"), false);
    payment->addWidget(new QLabel(QStringLiteral("Matrah Toplamı"), this), 4, 0);
    payment->addWidget(SubTotal, 4, 1);
    payment->addWidget(new QLabel(QStringLiteral("KDV Toplamı"), this), 4, 2);
    payment->addWidget(VatTotal, 4, 3);
    payment->addWidget(new QLabel(QStringLiteral("Genel Toplam"), this), 4, 4);
    payment->addWidget(GrandTotal, 4, 5);
    CommissionTotal = amount(QStringLiteral("CommissionTotal"), false);
    CommissionTotal->setAllowNegative(true); // a typed refund above the VAT shows as it is
    ReturnTotal = amount(QStringLiteral("ReturnTotal"), true);
    // Rows 5 and 6 hold the cost, commission, refund and safe, and exist only for the cash
    // variant.
    if (cash) {
        PaymentCost = amount(QStringLiteral("PaymentCost"), true);
        AccountsPayableId = choice("AccountsPayableId");
        payment->addWidget(new QLabel(QStringLiteral("Ödeme Masrafı (TL):"), this), 5, 0);
        payment->addWidget(PaymentCost, 5, 1);
        payment->addWidget(new QLabel(QStringLiteral("Komisyon Tutarı (TL):"), this), 5, 2);
        payment->addWidget(CommissionTotal, 5, 3);
        payment->addWidget(new QLabel(QStringLiteral("İade Tutarı (TL):"), this), 5, 4);
        payment->addWidget(ReturnTotal, 5, 5);
        payment->addWidget(new QLabel(QStringLiteral("Ödeme Kasası:"), this), 6, 0);
        payment->addWidget(AccountsPayableId, 6, 1, 1, 3);
    } else {
        // The agency sees the refund only, in its own label; the commission stays the server's business.
        CommissionTotal->hide();
        ReturnTotal->hide();
    }
    btnShowEInvoice = new QPushButton(QStringLiteral("e-Faturayı Göster"), this);
    btnShowEInvoice->setObjectName(QStringLiteral("btnShowEInvoice"));
    auto *eButtons = new QHBoxLayout;
    eButtons->addWidget(btnShowEInvoice);
    if (cash) {
        btnShowEInvoiceGIB = new QPushButton(QStringLiteral("e-Faturayı Göster (GİB)"), this);
        btnShowEInvoiceGIB->setObjectName(QStringLiteral("btnShowEInvoiceGIB"));
        btnSaveEInvoice = new QPushButton(QStringLiteral("e-Faturayı Kaydet"), this);
        btnSaveEInvoice->setObjectName(QStringLiteral("btnSaveEInvoice"));
        eButtons->addWidget(btnShowEInvoiceGIB);
        eButtons->addWidget(btnSaveEInvoice);
        // Both cash-only buttons use the stored invoice id. The GIB button opens the same viewer
        // with the GIB layout.
        connect(btnShowEInvoiceGIB, &QPushButton::clicked, this, [this] { showEInvoice(true); });
        connect(btnSaveEInvoice, &QPushButton::clicked, this, [this] { callService(this, [this] { SaveEInvoice(); }); });
    }
    eButtons->addStretch();
    payment->addLayout(eButtons, 7, 0, 1, 6);
    connect(btnShowEInvoice, &QPushButton::clicked, this, [this] { showEInvoice(false); });

    // The bottom bar: the standard keys and F5 for the e-invoice take-over.
    m_eTaxfree = new QAction(this);
    // F5 works anywhere inside this window. `LoadPayment` disables it, so a loaded payment cannot
    // be replaced by an e-invoice, and it also needs the lookup right.
    m_eTaxfree->setShortcut(Qt::Key_F5);
    m_eTaxfree->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_eTaxfree);
    connect(m_eTaxfree, &QAction::triggered, this, [this] {
        if (m_eTaxfree->isEnabled() && requireRight(RightKind::Lookup))
            callService(this, [this] { TakeOverEInvoice(); });
    });
    const auto keyButton = [this](const QString &caption, const char *name) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    QPushButton *saveButton = keyButton(QStringLiteral("Kaydet - F2"), "Button_Save");
    QPushButton *deleteButton = keyButton(QStringLiteral("Sil - F3"), "Button_Delete");
    QPushButton *newButton = keyButton(QStringLiteral("Yeni - F4"), "Button_New");
    Button_ETaxfree = keyButton(QStringLiteral("eTaxfree - F5"), "Button_ETaxfree");
    QPushButton *listButton = keyButton(QStringLiteral(" Listele - F8"), "Button_List");
    QPushButton *printButton = keyButton(QStringLiteral("Yazdır - F12"), "Button_Print");
    QPushButton *closeButton = keyButton(QStringLiteral("Kapat - ESC"), "Button_Close");
    bindButton(saveButton, WindowKey::Save);
    bindButton(deleteButton, WindowKey::Delete);
    bindButton(newButton, WindowKey::New);
    bindButton(listButton, WindowKey::List);
    bindButton(printButton, WindowKey::Print);
    bindButton(closeButton, WindowKey::Close);
    // The button only triggers the action, so the enabled check and the rights check live in one
    // place. The button's enabled state follows the action's.
    connect(Button_ETaxfree, &QPushButton::clicked, m_eTaxfree, &QAction::trigger);
    connect(m_eTaxfree, &QAction::enabledChanged, Button_ETaxfree, &QPushButton::setEnabled);
    auto *keys = new QHBoxLayout;
    for (QPushButton *button : {saveButton, deleteButton, newButton, Button_ETaxfree, listButton, printButton, closeButton})
        keys->addWidget(button);

    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    statusBar->setSizeGripEnabled(false);
    StatusCompendium = new QLabel(this);
    StatusCompendium->setObjectName(QStringLiteral("StatusCompendium"));
    StatusCompendiumNo = new QLabel(this);
    StatusCompendiumNo->setObjectName(QStringLiteral("StatusCompendiumNo"));
    StatusEInvoice = new QLabel(this);
    StatusEInvoice->setObjectName(QStringLiteral("StatusEInvoice"));
    statusBar->addWidget(StatusCompendium, 1);
    statusBar->addWidget(StatusCompendiumNo, 1);
    statusBar->addWidget(StatusEInvoice, 1);

    auto *columns = new QHBoxLayout;
    columns->addWidget(GroupInvoice, 1);
    columns->addWidget(GroupExit, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(columns);
    layout->addWidget(GroupPayment);
    layout->addLayout(keys);
    layout->addWidget(statusBar);

    // Leaving an amount recomputes; a typed gross amount gives its base first.
    for (size_t i = 0; i < kRefundRates.size(); ++i) {
        connect(SubTotals[i], &QLineEdit::editingFinished, this, [this] { Calculate(false); });
        // `i` is captured by value, so each gross edit converts with its own rate.
        connect(LineTotals[i], &QLineEdit::editingFinished, this, [this, i] { CalculateFromLineTotal(int(i)); });
    }
    if (PaymentCost)
        connect(PaymentCost, &QLineEdit::editingFinished, this, [this] { Calculate(false); });
    // Leaving the refund edit keeps the typed refund and derives the commission from it.
    connect(ReturnTotal, &QLineEdit::editingFinished, this, [this] { Calculate(true); });
    if (AccountsPayableId) {
        // `activated` comes only from a user's choice, so programmatic selection in
        // `SelfInitialize` or loading does not recalculate.
        connect(AccountsPayableId, &QComboBox::activated, this, [this] {
            if (isChosen(AccountsPayableId))
                Calculate(false);
        });
    }
    if (ShopId) {
        // Picking a customer refills its shops. For a loaded record the chosen shop is kept if it
        // is still in the new list.
        connect(CustomerId, &QComboBox::activated, this, [this] {
            if (isChosen(CustomerId))
                callService(this, [this] { reloadShops(isUpdate); });
        });
    }
}

void TTaxfreeInvoicePaymentForm::fillLists()
{
    FillDefinitionList(TouristNationalityId, tdUlke, -1);
    if (CustomId)
        FillDefinitionList(CustomId, tdGumruk, -1);
    if (AccountsPayableId)
        FillDefinitionList(AccountsPayableId, tdIadeNoktasi, -1);
    FillServerList(CustomerId, 1, QString(), 2);
}

// Shops are filtered by the chosen customer's key. When `keepChoice` is false, the refilled list
// is given an invalid key instead of the previous one.
void TTaxfreeInvoicePaymentForm::reloadShops(bool keepChoice)
{
    if (!ShopId || !isChosen(CustomerId))
        return;
    const QVariant kept = keepChoice ? ShopId->currentKey() : QVariant();
    FillServerList(ShopId, 4, QString::number(CustomerId->currentKey().toInt()), 1);
    ShopId->setCurrentKey(kept);
}

// Scans every child label, so any label whose buddy is the control follows it. A null control is
// ignored.
void TTaxfreeInvoicePaymentForm::setEnabledWithLabel(QWidget *control, bool enabled)
{
    if (!control)
        return;
    control->setEnabled(enabled);
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->buddy() == control)
            label->setEnabled(enabled);
    }
}

Decimal TTaxfreeInvoicePaymentForm::amountOf(const AmountEdit *edit) const
{
    // The edit's value is rounded to two decimals. A missing edit gives a default `Decimal`.
    return edit ? Decimal::fromDouble(edit->value(), 2) : Decimal{};
}

void TTaxfreeInvoicePaymentForm::setAmount(AmountEdit *edit, Decimal value)
{
    if (edit)
        edit->setValue(value.toDouble());
}

int TTaxfreeInvoicePaymentForm::clearInvoiceRecord(TTaxfreePayment *xInvoiceRec)
{
    // Returns -1 for a null record and 0 after resetting it to the blank payment.
    if (!xInvoiceRec)
        return -1;
    *xInvoiceRec = RefundDocument::blankPayment();
    return 0;
}

QStringList TTaxfreeInvoicePaymentForm::unboundPaymentFields() const
{
    // eInvoice follows isEInvoice when the form is read.
    return {QStringLiteral("OperationNo"), QStringLiteral("TaxfreePaymentId"), QStringLiteral("TaxfreeInvoiceId"),
            QStringLiteral("CustomerName"), QStringLiteral("ShopName"), QStringLiteral("TouristNationalityName"),
            QStringLiteral("AccountsPayableName"), QStringLiteral("CustomName"), QStringLiteral("CurrencyId"),
            QStringLiteral("CurrencyName"), QStringLiteral("CurrencyRate"), QStringLiteral("CurrencyTotal"),
            QStringLiteral("RecordType"), QStringLiteral("CompendiumConnected"), QStringLiteral("CompendiumDate"),
            QStringLiteral("CompendiumNo"), QStringLiteral("eInvoice")};
}

// Resets the window to a new record. With "Çoklu Giriş" checked, the approval date, operation
// date, tourist, customer, nationality, safe and gate are kept. Invoice serial and number,
// approval number, note, shop and all amounts are always cleared.
int TTaxfreeInvoicePaymentForm::SelfInitialize()
{
    // The document is cleared first, so the `showStatus` below shows a blank payment.
    m_document.clear();
    isEInvoice = false;
    m_eTaxfree->setEnabled(true);
    InvoiceDate->clear();
    if (ShopId)
        ClearListWithObjects(ShopId);
    // `isEInvoice` was reset just above, so this re-enables whatever an earlier e-invoice had
    // locked.
    eInvoiceDisableControls();
    const bool keep = MultiEntry && MultiEntry->isChecked();
    if (!keep) {
        ApproveDate->clear();
        if (OperationDate)
            OperationDate->clear();
        TouristNameSurname->clear();
        TouristPassportId->clear();
        for (RecordComboBox *list : {CustomerId, TouristNationalityId, AccountsPayableId, CustomId}) {
            if (list)
                list->setCurrentIndex(-1);
        }
    }
    if (ShopId)
        ShopId->setCurrentIndex(-1);
    for (QLineEdit *edit : std::initializer_list<QLineEdit *>{InvoiceSerial, InvoiceNo, ApproveNo, Note})
        edit->clear();
    // Every amount edit goes to zero, which covers the per-rate, total, commission, refund and
    // cost boxes in one pass.
    for (AmountEdit *edit : findChildren<AmountEdit *>()) {
        if (edit != InvoiceNo)
            edit->setValue(0);
    }
    showStatus(TaxfreePayment);
    const TUserSession *session = UserSession();
    // Only system admins and customs officers may type the operation date. `CheckValues` demands
    // it only from them.
    const bool datesTyped = session && (session->UserType_SystemAdmin || session->UserType_CustomOfficer);
    setEnabledWithLabel(OperationDate, datesTyped);
    // Focus goes to the first enabled choice, and only when the window is shown.
    if (isVisible()) {
        if (CustomerId->isEnabled())
            CustomerId->setFocus();
        else if (ShopId && ShopId->isEnabled())
            ShopId->setFocus();
        else if (CustomId)
            CustomId->setFocus();
    }
    // Runs last, so a subclass sees the fully cleared form.
    afterSelfInitialize();
    return 0;
}

// "E" in `eInvoice` enables the e-invoice buttons; any other value disables them.
void TTaxfreeInvoicePaymentForm::showStatus(const TTaxfreePayment &record)
{
    StatusCompendium->setText(QStringLiteral("İcmale Bağlandı: ") + record.CompendiumConnected);
    const QString day = record.CompendiumDate.isValid() ? xFormatSettings.toString(record.CompendiumDate, QLocale::ShortFormat) : QString();
    StatusCompendiumNo->setText(QStringLiteral("İcmal Tarih / No: ") + day + QStringLiteral(" - ") + record.CompendiumNo);
    StatusEInvoice->setText(QStringLiteral("e-Fatura: ") + record.eInvoice);
    const bool eInvoice = record.eInvoice == QLatin1String("E");
    btnShowEInvoice->setEnabled(eInvoice);
    if (btnSaveEInvoice)
        btnSaveEInvoice->setEnabled(eInvoice);
}

void TTaxfreeInvoicePaymentForm::eInvoiceDisableControls()
{
    // An e-invoice unchecks multi-entry, so the next `SelfInitialize` clears every field.
    if (MultiEntry) {
        if (isEInvoice)
            MultiEntry->setChecked(false);
        MultiEntry->setEnabled(!isEInvoice);
    }
    // These come from the e-invoice; passport, nationality, gate, shop, safe and amounts stay open.
    for (QWidget *control : std::initializer_list<QWidget *>{CustomerId, InvoiceDate, InvoiceSerial, InvoiceNo, TouristNameSurname,
                                                             ApproveDate, ApproveNo})
        setEnabledWithLabel(control, !isEInvoice);
}

// Returns -1 for a null record and 0 otherwise. `eInvoice` is written as "E" or "H" from
// `isEInvoice`.
int TTaxfreeInvoicePaymentForm::setValuesToRecord(TTaxfreePayment *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    xInvoiceRec->eInvoice = isEInvoice ? QStringLiteral("E") : QStringLiteral("H");
    // An empty choice is "none" (-1), not the last record's key.
    for (RecordComboBox *list : {CustomerId, ShopId, TouristNationalityId, CustomId, AccountsPayableId}) {
        if (list && !isChosen(list))
            setRecordField(*xInvoiceRec, list->objectName(), -1);
    }
    QStringList unreadable;
    // Names of fields whose typed text could not be read are collected in `unreadable`. They are
    // kept only when the target is `TaxfreePayment`, which `SaveOperation` checks.
    RecordForm::fromForm(this, *xInvoiceRec, &unreadable);
    // The number edit's value as its decimal text, without a fraction or grouping.
    if (!unreadable.contains(QLatin1String("InvoiceNo")))
        xInvoiceRec->InvoiceNo = InvoiceNo->text().trimmed().isEmpty() ? QString() : QString::number(qint64(InvoiceNo->value()));
    if (xInvoiceRec == &TaxfreePayment)
        m_unreadable = unreadable;
    return 0;
}

int TTaxfreeInvoicePaymentForm::getValuesFromRecord(TTaxfreePayment *xInvoiceRec)
{
    if (!xInvoiceRec)
        return -1;
    RecordForm::toForm(*xInvoiceRec, this);
    showStatus(*xInvoiceRec);
    // The shop list depends on the customer, so it is refilled for the loaded customer before the
    // stored shop is selected.
    if (ShopId && isChosen(CustomerId)) {
        reloadShops(false);
        ShopId->setCurrentKey(xInvoiceRec->ShopId);
    }
    return 0;
}

// With `xReturnTotalChanged` the typed refund stands and the commission follows from it. Otherwise
// the server's commission is taken and the refund is derived from it.
void TTaxfreeInvoicePaymentForm::Calculate(bool xReturnTotalChanged)
{
    // Nothing is calculated while customers are listed but none is chosen. With an empty customer
    // list, the amounts are still computed without asking for a commission.
    if (CustomerId->count() > 0 && !isChosen(CustomerId))
        return;
    std::array<Decimal, 4> bases;
    for (size_t i = 0; i < bases.size(); ++i)
        bases[i] = amountOf(SubTotals[i]);
    const RefundTotals totals = refundTotals(bases);
    for (size_t i = 0; i < bases.size(); ++i) {
        setAmount(SubTotals[i], totals.bases[i]);
        setAmount(Vats[i], totals.vats[i]);
        setAmount(LineTotals[i], totals.gross[i]);
    }
    setAmount(SubTotal, totals.subTotal);
    setAmount(VatTotal, totals.vatTotal);
    setAmount(GrandTotal, totals.grandTotal);
    // For example, VAT of 100.00 with a typed refund of 80.00 gives a commission of 20.00. A
    // refund of 120.00 gives -20.00. This path returns before `afterFullCalculation`.
    if (xReturnTotalChanged) {
        // The cashier typed the refund: the rest of the VAT is the commission.
        setAmount(CommissionTotal, totals.vatTotal - amountOf(ReturnTotal));
        return;
    }
    if (isChosen(CustomerId)) {
        // The commission rule is the server's; its amount is taken as it comes.
        const bool asked = callService(this, [&] {
            TServerMethodsClient client(SessionRestConnection());
            const double commission = client.GetTaxfreeCommisionValue(
                SessionToken(), QString::number(CustomerId->currentKey().toInt()), totals.gross[0].toDouble(),
                totals.gross[1].toDouble(), totals.gross[2].toDouble(), totals.gross[3].toDouble());
            setAmount(CommissionTotal, Decimal::fromDouble(commission, 2));
        });
        // If the service call fails, the refund keeps its previous value.
        if (!asked)
            return;
    }
    // Without a chosen customer, the commission currently in the edit is used as it stands.
    setAmount(ReturnTotal, refundAfterCommission(totals.vatTotal, amountOf(CommissionTotal)));
    afterFullCalculation();
}

void TTaxfreeInvoicePaymentForm::CalculateFromLineTotal(int index)
{
    const Decimal gross = amountOf(LineTotals[size_t(index)]);
    // A zero or negative gross is ignored, so clearing a gross box leaves its base unchanged.
    if (gross <= Decimal{})
        return;
    setAmount(SubTotals[size_t(index)], baseOfGross(gross, kRefundRates[size_t(index)]));
    // `Calculate` rebuilds VAT and gross from the derived base, so the gross shown may differ from
    // the typed one after rounding.
    Calculate(false);
}

void TTaxfreeInvoicePaymentForm::CalculateSubTotals(const QString &xInvoiceId)
{
    TServerMethodsClient client(SessionRestConnection());
    const QString package = client.GetTaxfreeInvoice(SessionToken(), xInvoiceId);
    // An empty package leaves the bases untouched and shows nothing.
    if (package.isEmpty())
        return;
    QString error;
    const std::optional<EInvoiceTaxBases> read = readEInvoiceTaxBases(package, &error);
    if (!read) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
        return;
    }
    // Only rates that the e-invoice provides are overwritten; the others keep their values. After
    // `TakeOverEInvoiceRow`'s `SelfInitialize`, those are zero.
    for (size_t i = 0; i < read->bases.size(); ++i) {
        if (read->bases[i])
            setAmount(SubTotals[i], *read->bases[i]);
    }
    // The bases read so far stay set even when the reader also reports an error.
    if (!read->error.isEmpty())
        Dialogs::error(this, QStringLiteral("Hata!!!"), read->error);
}

void TTaxfreeInvoicePaymentForm::warnEmpty(QWidget *control, const QString &field)
{
    Dialogs::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Alan boş olamaz: ") + field);
    if (control)
        control->setFocus();
}

// Reports only the first failing check and focuses its control. Entries with a null control are
// skipped, which drops cash-only lists in the agency variant.
bool TTaxfreeInvoicePaymentForm::checkFields(const QList<FieldCheck> &checks)
{
    for (const FieldCheck &check : checks) {
        if (check.control && !check.filled) {
            warnEmpty(check.control, check.name);
            return false;
        }
    }
    return true;
}

QList<TTaxfreeInvoicePaymentForm::FieldCheck> TTaxfreeInvoicePaymentForm::invoiceFieldChecks() const
{
    // Text fields count as empty when they hold only spaces. The order of the list decides which
    // warning comes first.
    return {{InvoiceSerial, !InvoiceSerial->text().trimmed().isEmpty(), QStringLiteral("Fatura Seri")},
            {InvoiceNo, !InvoiceNo->text().trimmed().isEmpty(), QStringLiteral("Fatura No")},
            {TouristNameSurname, !TouristNameSurname->text().trimmed().isEmpty(), QStringLiteral("Turist Adı Soyadı")},
            {TouristPassportId, !TouristPassportId->text().trimmed().isEmpty(), QStringLiteral("Pasaport No")},
            {ApproveNo, !ApproveNo->text().trimmed().isEmpty(), QStringLiteral("Onay No")},
            {InvoiceDate, !InvoiceDate->isEmpty(), QStringLiteral("Fatura Tarihi")},
            {ApproveDate, !ApproveDate->isEmpty(), QStringLiteral("Onay Tarihi")}};
}

bool TTaxfreeInvoicePaymentForm::checkDatesAndAmounts()
{
    // An approval date on the same day as the invoice passes; only an earlier approval date fails.
    if (ApproveDate->date() < InvoiceDate->date()) {
        Dialogs::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Fatura Tarihi Onay Tarihinden sonra olamaz!"));
        InvoiceDate->setFocus();
        return false;
    }
    // 10 minor units at two decimals is 0.10, the smallest refund and grand total accepted. The
    // second check focuses the first base but tests the grand total.
    const Decimal least = Decimal::fromMinorUnits(10, 2);
    return checkFields({{ReturnTotal, amountOf(ReturnTotal) >= least, QStringLiteral("İade Tutarı")},
                        {SubTotals[0], amountOf(GrandTotal) >= least, QStringLiteral("Matrah Bilgileri")}});
}

bool TTaxfreeInvoicePaymentForm::CheckValues()
{
    const TUserSession *session = UserSession();
    const bool datesTyped = session && (session->UserType_SystemAdmin || session->UserType_CustomOfficer);
    QList<FieldCheck> checks = {{CustomerId, isChosen(CustomerId), QStringLiteral("Firma")},
                                {ShopId, isChosen(ShopId), QStringLiteral("Şube")},
                                {TouristNationalityId, isChosen(TouristNationalityId), QStringLiteral("Turist Uyruğu")},
                                {AccountsPayableId, isChosen(AccountsPayableId), QStringLiteral("Ödeme Hesabı")},
                                {CustomId, isChosen(CustomId), QStringLiteral("Çıkış Kapısı")}};
    checks += invoiceFieldChecks();
    // The operation date is required only from users who may type it.
    checks << FieldCheck{OperationDate, !datesTyped || !OperationDate->isEmpty(), QStringLiteral("İşlem Tarihi")};
    return checkFields(checks) && checkDatesAndAmounts();
}

// Order of steps: checks, then reading the form, rejecting unreadable numbers, variant
// adjustments, the rights check, and finally the save.
void TTaxfreeInvoicePaymentForm::SaveOperation(bool PrintAfterSave)
{
    if (!CheckValues())
        return;
    setValuesToRecord(&TaxfreePayment);
    if (!m_unreadable.isEmpty()) {
        // Never sent as 0: the clerk corrects what was typed.
        auto *control = findChild<QWidget *>(m_unreadable.first());
        if (control)
            control->setFocus();
        const QString caption = control && !control->accessibleName().isEmpty() ? control->accessibleName() : m_unreadable.first();
        Dialogs::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Geçersiz sayı: ") + caption);
        return;
    }
    prepareRecordForSave(TaxfreePayment);
    if (!requireRight(isUpdate ? RightKind::Update : RightKind::Append))
        return;
    const DocumentResult result = m_document.save();
    if (result.ok()) {
        // Taken before `close` or `SelfInitialize`, which clear the document.
        const QString key = m_document.storedKey(); // the server answers with the new refund's key
        AnnounceSaved(QStringLiteral("İade, fatura ") + TaxfreePayment.InvoiceSerial + QLatin1Char(' ') + TaxfreePayment.InvoiceNo);
        // The saved refund leaves the form first: a receipt that cannot be
        // printed must not leave it on screen to be saved a second time.
        if (CloseAfterSave)
            close();
        else
            SelfInitialize();
        if (PrintAfterSave)
            PrintCheck(key);
        return;
    }
    // The form keeps its values.
    if (!result.text.isEmpty())
        Dialogs::error(this, kAttention, result.text);
    // Only for result code 7 does the window ask for the shops that may hold this serial and
    // number.
    if (result.code == 7) {
        const QString shops = m_document.deliveryShops(CustomerId->currentKey().toInt(), InvoiceSerial->text(), InvoiceNo->text());
        if (!shops.isEmpty())
            Dialogs::information(this, QStringLiteral("Bilgi!!!"), QStringLiteral("Seri/Fatura No ile alakalı olabilecek şubeler: ") + shops);
    }
}

void TTaxfreeInvoicePaymentForm::PrintCheck(const QString &TaxfreePaymentId)
{
    // The print data comes fresh from the service by payment id, and the receipt is shown modally.
    const TTaxfreeCheckPrint data = GetVelstorService()->getTaxfreePaymentPrintData(SessionToken(), TaxfreePaymentId);
    TCustomerReceiptForm receipt(data, this);
    receipt.exec();
}

void TTaxfreeInvoicePaymentForm::onNew()
{
    SelfInitialize();
}

void TTaxfreeInvoicePaymentForm::onSave()
{
    SaveOperation(false);
}

void TTaxfreeInvoicePaymentForm::onPrint()
{
    // A loaded payment is reprinted as stored; a new one is saved first and then printed.
    if (isUpdate)
        PrintCheck(TaxfreePayment.TaxfreePaymentId);
    else
        SaveOperation(true);
}

// Deletion stops on the first of these: no loaded payment, a payment linked to a compendium, an
// owner refusal from `mayDelete`, or a "No" to the question.
void TTaxfreeInvoicePaymentForm::onDelete()
{
    if (!isUpdate)
        return;
    if (TaxfreePayment.CompendiumConnected == QLatin1String("E")) {
        Dialogs::error(this, kAttention, QStringLiteral("Ödeme icmale bağlanmıştır! Silinemez!"));
        return;
    }
    if (!mayDelete())
        return;
    if (Dialogs::question(this, kAttention, QStringLiteral("Kayıt silinsin mi?")) != QMessageBox::Yes)
        return;
    // The form is read into the record once more before the document removes it.
    setValuesToRecord(&TaxfreePayment);
    const DocumentResult result = m_document.remove();
    if (result.ok())
        SelfInitialize();
    else if (!result.text.isEmpty())
        Dialogs::error(this, kAttention, result.text);
}

void TTaxfreeInvoicePaymentForm::onList()
{
    TLookUpForm list(this);
    list.setProperty("tag", menuId());
    list.LookUpType = lkTaxfreePayments;
    list.SearchColumn = 14;
    list.xWhereColumnID = 10;
    list.xWhereCondition = QStringLiteral("1");
    if (list.getLookUpData() < 0 || list.exec() != QDialog::Accepted)
        return;
    const int row = list.selectedRow();
    if (row >= 0)
        LoadPayment(list.cellText(row, 0));
}

// On failure the form stays cleared, because `SelfInitialize` already ran. The values kept by
// multi-entry are overwritten by the loaded record.
bool TTaxfreeInvoicePaymentForm::LoadPayment(const QString &TaxfreePaymentId)
{
    SelfInitialize();
    if (!m_document.load(TaxfreePaymentId)) {
        Dialogs::error(this, kAttention, QStringLiteral("Kayıt bulunamadı!"));
        return false;
    }
    getValuesFromRecord(&TaxfreePayment);
    isEInvoice = TaxfreePayment.eInvoice == QLatin1String("E");
    // The stored e-invoice flag decides which fields are locked.
    m_eTaxfree->setEnabled(false);
    eInvoiceDisableControls();
    afterLoad();
    return true;
}

void TTaxfreeInvoicePaymentForm::TakeOverEInvoice()
{
    TForm_ElectronicInvoiceList list(this);
    list.xeInvoiceType = eInvoiceTaxfree;
    openEInvoiceList(list);
    // A negative query result or a closed list without a chosen row leaves the form untouched.
    if (list.query() < 0)
        return;
    if (list.exec() != QDialog::Accepted || list.currentRow() < 0)
        return;
    TakeOverEInvoiceRow([&list](const QString &column) { return list.currentValue(column); });
}

// `value` reads a column of the chosen e-invoice row by its caption. A customer of -1 means no
// matching customer record, so the form is cleared and nothing is taken over.
void TTaxfreeInvoicePaymentForm::TakeOverEInvoiceRow(const std::function<QVariant(const QString &)> &value)
{
    const int customer = value(QStringLiteral("CustomerId")).toInt();
    if (customer == -1) {
        Dialogs::error(this, kAttention,
                       QStringLiteral("Seçilen e-faturanın firma bilgisi sistem kayıtlarıyla eşleştirilemedi! Lütfen gerekli "
                                      "tanımlamaları gerçekleştiriniz..."));
        SelfInitialize();
        return;
    }
    SelfInitialize();
    // The flag and status are set after `SelfInitialize`, which would otherwise reset them.
    // Locking follows before the fields are filled.
    isEInvoice = true;
    StatusEInvoice->setText(QStringLiteral("e-Fatura: E"));
    btnShowEInvoice->setEnabled(true);
    if (btnSaveEInvoice)
        btnSaveEInvoice->setEnabled(true);
    eInvoiceDisableControls();
    TaxfreePayment.TaxfreeInvoiceId = value(QStringLiteral("InvoiceId")).toString();
    InvoiceDate->setDate(value(QStringLiteral("Fatura Tarihi")).toDate());
    // The first three characters are the serial and the rest is read as a number. For example,
    // "ABC0000123" gives serial "ABC" and number 123, and a non-numeric rest gives 0.
    const QString number = value(QStringLiteral("Fatura No")).toString().trimmed();
    InvoiceSerial->setText(number.left(3));
    InvoiceNo->setValue(double(number.mid(3).toLongLong()));
    TouristNameSurname->setText(value(QStringLiteral("Turist Adı")).toString().trimmed() + QLatin1Char(' ')
                                + value(QStringLiteral("Turist Soyadı")).toString().trimmed());
    TouristPassportId->setText(value(QStringLiteral("Pasaport No")).toString().trimmed());
    ApproveDate->setDate(value(QStringLiteral("Onay Tarihi")).toDate());
    ApproveNo->setText(value(QStringLiteral("Onay No")).toString().trimmed());
    // Shops are refilled only when the customer is in the list. The row's shop is selected only
    // when it is a non-negative key.
    if (CustomerId->selectByKey(customer) && ShopId) {
        reloadShops(false);
        const QVariant shop = value(QStringLiteral("ShopId"));
        if (shop.isValid() && shop.toInt() >= 0)
            ShopId->selectByKey(shop.toInt());
    }
    // The tax bases come from the e-invoice package, and `Calculate(false)` then asks for the
    // commission and the refund.
    CalculateSubTotals(TaxfreePayment.TaxfreeInvoiceId);
    Calculate(false);
}

bool TTaxfreeInvoicePaymentForm::SaveEInvoice(QString fileName)
{
    TServerMethodsClient client(SessionRestConnection());
    const QString package = client.GetTaxfreeInvoice(SessionToken(), TaxfreePayment.TaxfreeInvoiceId);
    // With `AbortOnBase64DecodingErrors`, any invalid character makes the decoding fail, so a
    // damaged package is never written to disk.
    const auto bytes = QByteArray::fromBase64Encoding(package.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (package.trimmed().isEmpty() || !bytes) {
        Dialogs::error(this, kAttention, QStringLiteral("Sunucudan veri dosyası alınamadı, lütfen tekrar deneyiniz!"));
        return false;
    }
    // An empty name asks the user, proposing serial plus number plus ".zip". A chosen name without
    // a suffix gets ".zip".
    if (fileName.isEmpty()) {
        fileName = Dialogs::getSaveFileName(this, QStringLiteral("e-Faturayı Kaydet"),
                                            InvoiceSerial->text() + InvoiceNo->text() + QStringLiteral(".zip"),
                                            QStringLiteral("Zip Dosyaları (*.zip)"));
        if (fileName.isEmpty())
            return false;
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QStringLiteral(".zip");
    }
    // `QSaveFile` replaces the target only on `commit`, so a failed write leaves any existing file
    // as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.decoded) != bytes.decoded.size() || !file.commit()) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), QStringLiteral("Dosya yazılamadı: %1").arg(fileName));
        return false;
    }
    return true;
}

void TTaxfreeInvoicePaymentForm::showEInvoice(bool gibLayout)
{
    // Without an e-invoice id there is nothing to show.
    if (TaxfreePayment.TaxfreeInvoiceId.isEmpty())
        return;
    callService(this, [&] {
        // The viewer is not modal and deletes itself when closed.
        auto *viewer = new TForm_TaxfreeElectronicInvoiceViewer(this, TaxfreePayment.TaxfreeInvoiceId, gibLayout);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->show();
    });
}
