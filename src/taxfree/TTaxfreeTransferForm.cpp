/*
 * An MDI window that enters, lists, loads, saves and deletes fund transfers and safe corrections,
 * all kept in xTaxfreePayment and sent to the Velstor service. The constructor builds the
 * controls, fills the currency and safe lists and clears the window. Choosing a safe sets how the
 * amount is entered. A TL safe takes the lira amount directly. A USD or EUR safe takes a rate and
 * a foreign amount, and foreignAmountChanged derives the lira amount from them. onSave validates
 * the fields, copies the controls into the record with the sign the operation type gives, and
 * sends the record as an insert or an update. onList loads a chosen record back and switches the
 * window to update mode, which makes later saves updates and makes delete possible.
 */
#include "TTaxfreeTransferForm.h"

#include "ChoiceLists.h"
#include "IVelstor.h"
#include "Money.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "VelstorEnums.h"
#include "widgets/AmountEdit.h"
#include "widgets/ButtonRow.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/IndexComboBox.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Result code for a record that already exists; send reports it with its own message.
constexpr int kDuplicate = 100;
const QString kAttention = QStringLiteral("Dikkat!!!");

} // namespace

TTaxfreeTransferForm::TTaxfreeTransferForm(const WindowRequest &request, QWidget *parent)
    : MdiChildWindow(request, parent)
{
    setObjectName(QStringLiteral("TTaxfreeTransferForm"));
    setWindowTitle(QStringLiteral("Fon Transferi"));
    buildControls();
    FillDefinitionList(CurrencyId, tdDoviz, 1);
    FillDefinitionList(AccountsPayableId, tdIadeNoktasi, -1);
    Clear();
}

void TTaxfreeTransferForm::buildControls()
{
    // Item order matters: indexes 0 and 1 are TransferIntoSafe and SafeCorrection of
    // OperationKind. They are used both to sign the amount on save and to choose the type on load.
    OperationType = new IndexComboBox({QStringLiteral("KASAYA PARA TRANSFERI"), QStringLiteral("KASA DÜZELTME KAYDI")}, this);
    OperationType->setObjectName(QStringLiteral("OperationType"));
    AccountsPayableId = new RecordComboBox(this);
    AccountsPayableId->setObjectName(QStringLiteral("AccountsPayableId"));
    InvoiceDate = new DateEditEx(this);
    InvoiceDate->setObjectName(QStringLiteral("InvoiceDate"));
    // Builds the amount edits. The rate takes four decimals and the money amounts take two.
    auto amount = [this](const char *name, int decimals) {
        auto *edit = new AmountEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setDecimals(decimals);
        return edit;
    };
    ReturnTotal = amount("ReturnTotal", 2);
    CurrencyId = new RecordComboBox(this);
    CurrencyId->setObjectName(QStringLiteral("CurrencyId"));
    // The currency is never chosen by hand; safeChosen sets it from the safe, so the list stays
    // disabled.
    CurrencyId->setEnabled(false);
    CurrencyRate = amount("CurrencyRate", 4);
    CurrencyTotal = amount("CurrencyTotal", 2);
    CurrencyRate->setEnabled(false);
    CurrencyTotal->setEnabled(false);
    Commentary = new UpperCaseEdit(this);
    Commentary->setObjectName(QStringLiteral("Commentary"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("İşlem Türü:"), OperationType);
    form->addRow(QStringLiteral("İşlem Hesabı:"), AccountsPayableId);
    form->addRow(QStringLiteral("İşlem Tarihi:"), InvoiceDate);
    m_returnTotalLabel = new QLabel(QStringLiteral("Transfer Tutarı (TL):"), this);
    form->addRow(m_returnTotalLabel, ReturnTotal);
    // The three captions pair by index with the three edits and with m_currencyLabels, which
    // safeChosen enables and disables together with the edits.
    const char *currencyCaptions[3] = {"Transfer Döviz Birimi:", "Transfer Döviz Kuru:", "Transfer Tutarı (Döviz):"};
    QWidget *currencyEdits[3] = {CurrencyId, CurrencyRate, CurrencyTotal};
    for (int i = 0; i < 3; ++i) {
        m_currencyLabels[i] = new QLabel(QString::fromUtf8(currencyCaptions[i]), this);
        m_currencyLabels[i]->setEnabled(false);
        form->addRow(m_currencyLabels[i], currencyEdits[i]);
    }
    form->addRow(QStringLiteral("Açıklama:"), Commentary);

    auto button = [this](const QString &text, const char *name, WindowKey key) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        bindButton(b, key);
        return b;
    };
    Button_New = button(QStringLiteral("Yeni - F4"), "Button_New", WindowKey::New);
    Button_Save = button(QStringLiteral("Kaydet - F2"), "Button_Save", WindowKey::Save);
    Button_List = button(QStringLiteral(" Listele - F8"), "Button_List", WindowKey::List);
    Button_Delete = button(QStringLiteral("Sil - F3"), "Button_Delete", WindowKey::Delete);
    Button_Close = button(QStringLiteral("Kapat - ESC"), "Button_Close", WindowKey::Close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(rightAlignedButtons({Button_New, Button_Save, Button_List, Button_Delete, Button_Close}));
    resize(520, 360);

    // The lira amount is recomputed only when editing of the rate or of the foreign total
    // finishes, not on each keystroke.
    connect(AccountsPayableId, &QComboBox::activated, this, &TTaxfreeTransferForm::safeChosen);
    connect(CurrencyRate, &AmountEdit::editingFinished, this, &TTaxfreeTransferForm::foreignAmountChanged);
    connect(CurrencyTotal, &AmountEdit::editingFinished, this, &TTaxfreeTransferForm::foreignAmountChanged);
}

void TTaxfreeTransferForm::showEvent(QShowEvent *event)
{
    MdiChildWindow::showEvent(event);
    OperationType->setFocus();
}

void TTaxfreeTransferForm::resetRecord()
{
    TTaxfreePayment &p = xTaxfreePayment;
    p = TTaxfreePayment();
    // A fresh record: -1 marks no operation number and no linked ids, and the invoice number is
    // "0". RecordType 1 set here is replaced by 2 on save.
    p.OperationNo = -1;
    p.InvoiceNo = QStringLiteral("0");
    p.CustomerId = p.ShopId = p.TouristNationalityId = p.AccountsPayableId = p.CustomId = p.CurrencyId = -1;
    p.RecordType = 1;
    p.CompendiumConnected = QStringLiteral("H");
}

void TTaxfreeTransferForm::Clear()
{
    // Clearing always returns the window to insert mode, so the next save sends "S" and delete
    // does nothing.
    RecordStateIsUpdate = false;
    OperationType->setCurrentIndex(-1);
    AccountsPayableId->setCurrentIndex(-1);
    InvoiceDate->setDate(QDate());
    ReturnTotal->setValue(0);
    Commentary->clear();
    CurrencyId->setCurrentIndex(-1);
    CurrencyRate->setValue(0);
    CurrencyTotal->setValue(0);
    // Focus moves only when the window is visible; showEvent sets focus on the first show.
    if (isVisible())
        OperationType->setFocus();
    resetRecord();
}

// Leaving the safe: a safe kept in foreign money takes its amount in that
// money and the lira amount follows from the rate.
void TTaxfreeTransferForm::safeChosen()
{
    // Nothing changes when no safe record is selected.
    const QVariant record = AccountsPayableId->currentRecord();
    if (!record.isValid())
        return;
    // The safe's x2 field is compared as a currency code. Any code other than TL, USD or EUR
    // leaves the entry mode as it was.
    const QString code = record.value<TDefinition>().x2.trimmed().toUpper();
    const bool foreign = code == QLatin1String("USD") || code == QLatin1String("EUR");
    if (!foreign && code != QLatin1String("TL"))
        return;
    CurrencyRate->setEnabled(foreign);
    CurrencyTotal->setEnabled(foreign);
    for (QLabel *label : m_currencyLabels)
        label->setEnabled(foreign);
    CurrencyId->setEnabled(false);
    CurrencyId->setCurrentIndex(-1);
    // Exactly one way of entering the amount is open: the lira field for a TL safe, or the rate
    // and foreign total for a USD or EUR safe.
    ReturnTotal->setEnabled(!foreign);
    m_returnTotalLabel->setEnabled(!foreign);
    if (foreign) {
        // Selects the currency entry whose code matches the safe's code. If none matches, the
        // currency stays unselected and onSave keeps the record's currency id.
        for (int i = 0; i < CurrencyId->count(); ++i) {
            if (CurrencyId->record(i).value<TDefinition>().xCode.trimmed().toUpper() == code) {
                CurrencyId->setCurrentIndex(i);
                break;
            }
        }
        // The lira total is zeroed and then recomputed from any rate and foreign total already
        // typed.
        ReturnTotal->setValue(0);
        foreignAmountChanged();
    } else {
        CurrencyRate->setValue(0);
        CurrencyTotal->setValue(0);
    }
}

void TTaxfreeTransferForm::foreignAmountChanged()
{
    // Acts only in foreign mode, where the lira field is disabled; in lira mode the typed lira
    // amount is left alone.
    if (ReturnTotal->isEnabled())
        return;
    // The rate is taken at four decimals and the foreign total at two, and the product is rounded
    // to two: rate 32.4567 times 100.00 gives 3245.67.
    const Decimal rate = Decimal::fromDouble(CurrencyRate->value(), 4);
    const Decimal foreign = Decimal::fromDouble(CurrencyTotal->value(), 2);
    ReturnTotal->setValue((rate * foreign).rounded(2).toDouble());
}

double TTaxfreeTransferForm::signedAmount(int operationKind, double amount)
{
    // Corrections are stored as negative values: 250.00 with SafeCorrection gives -250.00, and
    // with TransferIntoSafe or any other kind it gives 250.00.
    const Decimal value = Decimal::fromDouble(amount, 2);
    return (operationKind == SafeCorrection ? -value : value).toDouble();
}

bool TTaxfreeTransferForm::CheckValues()
{
    auto fail = [this](QWidget *control, const QString &name) {
        control->setFocus();
        Dialogs::warning(this, kAttention, QStringLiteral("Alan boş olamaz: ") + name);
        return false;
    };
    if (OperationType->currentIndex() < 0)
        return fail(OperationType, QStringLiteral("İşlem Türü"));
    if (!AccountsPayableId->currentRecord().isValid())
        return fail(AccountsPayableId, QStringLiteral("Ödeme Hesabı"));
    // Checks both the date's text and the date itself, so a blank or cleared date fails.
    if (InvoiceDate->text().trimmed().isEmpty() || InvoiceDate->isEmpty())
        return fail(InvoiceDate, QStringLiteral("İşlem Tarihi"));
    // The amount must be at least 0.10 (10 minor units at two decimals); 0.09 fails just as an
    // empty amount does.
    if (Decimal::fromDouble(ReturnTotal->value(), 2) < Decimal::fromMinorUnits(10, 2))
        return fail(ReturnTotal, QStringLiteral("Transfer Tutarı"));
    if (Commentary->text().trimmed().isEmpty())
        return fail(Commentary, QStringLiteral("Açıklama"));
    return true;
}

void TTaxfreeTransferForm::onSave()
{
    // These two checks come before CheckValues and use their own wording. A disabled safe list
    // skips the check here, but CheckValues still requires a safe.
    if (OperationType->currentIndex() < 0) {
        Dialogs::error(this, kAttention, QStringLiteral("Lütfen operasyon tipi seçiniz!"));
        return;
    }
    if (AccountsPayableId->isEnabled() && !AccountsPayableId->currentRecord().isValid()) {
        Dialogs::error(this, kAttention, QStringLiteral("Lütfen işlem hesabı seçiniz!"));
        return;
    }
    if (!CheckValues())
        return;
    TTaxfreePayment &p = xTaxfreePayment;
    p.OperationDate = InvoiceDate->date();
    // Fields not set below keep their reset or loaded values, including those of a record loaded
    // through the list.
    p.AccountsPayableId = AccountsPayableId->currentRecord().value<TDefinition>().xID;
    p.ReturnTotal = signedAmount(OperationType->currentIndex(), ReturnTotal->value());
    p.Note = Commentary->text();
    // Without a selected currency, the currency id stays as reset (-1) or as loaded.
    if (CurrencyId->currentRecord().isValid())
        p.CurrencyId = CurrencyId->currentRecord().value<TDefinition>().xID;
    p.CurrencyRate = CurrencyRate->value();
    p.CurrencyTotal = CurrencyTotal->value();
    // Saving always stores record type 2, the value onList filters its lookup on.
    p.RecordType = 2;
    // "S" inserts a new record; "U" updates the record loaded through the list.
    send(RecordStateIsUpdate ? QStringLiteral("U") : QStringLiteral("S"));
}

void TTaxfreeTransferForm::onDelete()
{
    // Delete needs the same filled fields as save plus a loaded record, and in insert mode it
    // silently does nothing. The record is sent as loaded, because edits are not copied into it
    // here.
    if (!CheckValues())
        return;
    if (!RecordStateIsUpdate)
        return;
    if (Dialogs::question(this, kAttention, QStringLiteral("Kayıt silinsin mi?")) != QMessageBox::Yes)
        return;
    send(QStringLiteral("D"));
}

bool TTaxfreeTransferForm::send(const QString &operation)
{
    const TVelstorResult result = GetVelstorService()->setTaxfreePayment(SessionToken(), xTaxfreePayment, operation);
    // On success the window and the record are cleared, which returns the window to insert mode.
    if (result.ResultCode == 0) {
        Clear();
        return true;
    }
    // A duplicate gets its own message; the typed values stay in the window.
    if (result.ResultCode == kDuplicate) {
        Dialogs::error(this, kAttention, QStringLiteral("Kayıt daha önce tanımlanmış!"));
        return false;
    }
    // Any other refusal is the service's to explain; the window keeps what was typed.
    Dialogs::error(this, kAttention,
                   result.ResultMessage.trimmed().isEmpty()
                       ? QStringLiteral("İşlem yapılamadı! (sonuç kodu %1)").arg(result.ResultCode)
                       : result.ResultMessage);
    return false;
}

void TTaxfreeTransferForm::onList()
{
    TLookUpForm list(this);
    list.setProperty("tag", menuId());
    list.LookUpType = lkTaxfreePayments;
    // The lookup searches its column 2 and lists only rows whose column 10 is "2", the record type
    // onSave stores.
    list.SearchColumn = 2;
    list.xWhereColumnID = 10; // fund transfers only
    list.xWhereCondition = QStringLiteral("2");
    // The window is left unchanged when loading the lookup data gives a negative result or the
    // dialog is cancelled.
    if (list.getLookUpData() < 0 || list.exec() != QDialog::Accepted)
        return;
    const int row = list.selectedRow();
    if (row < 0)
        return;
    // Column 0 of the chosen row is the key handed to loadTransfer. The window is cleared first,
    // so no control keeps a value from a previous record.
    const QString key = list.cellText(row, 0);
    Clear();
    loadTransfer(key);
}

void TTaxfreeTransferForm::loadTransfer(const QString &paymentId)
{
    // The whole record comes from the service, so later saves and deletes carry its stored fields.
    xTaxfreePayment = GetVelstorService()->getTaxfreePayment(SessionToken(), paymentId);
    const TTaxfreePayment &p = xTaxfreePayment;
    InvoiceDate->setDate(p.OperationDate);
    SelectDefinitionById(AccountsPayableId, p.AccountsPayableId);
    const Decimal amount = Decimal::fromDouble(p.ReturnTotal, 2);
    // The sign of the amount picks the operation type. A zero amount sets neither the amount nor
    // the type, so after Clear the type stays unselected.
    if (amount > Decimal()) {
        ReturnTotal->setValue(amount.toDouble());
        OperationType->setCurrentIndex(TransferIntoSafe);
    } else if (amount.isNegative()) {
        ReturnTotal->setValue((-amount).toDouble());
        OperationType->setCurrentIndex(SafeCorrection);
    }
    Commentary->setText(p.Note);
    CurrencyRate->setValue(p.CurrencyRate);
    CurrencyTotal->setValue(p.CurrencyTotal);
    SelectDefinitionById(CurrencyId, p.CurrencyId);
    // From here on, save sends "U" and delete can run.
    RecordStateIsUpdate = true;
}
