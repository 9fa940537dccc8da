/*
 * Agency variant of the invoice refund window. It reuses the base form with `Variant::Agency`,
 * adds a red refund label to the payment grid, and binds the safe and customs gate to the
 * logged-in agency user. `findOwnSafe` runs once after construction, and `prepareRecordForSave`
 * writes the ids it found into every saved record. The hooks `afterSelfInitialize`, `afterLoad`
 * and `afterFullCalculation` keep the label and the recorded owner in step with the form.
 * `ownerMayChange` compares the payment's operator with the user name and guards both saving and
 * deletion. `onList` shows only the payments of the agency's own safe.
 */
#include "TTaxfreeInvoiceAgencyPaymentForm.h"

#include "IVelstor.h"
#include "NumberFormat.h"
#include "TForm_ElectronicInvoiceList.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "WhereLists.h"
#include "widgets/AmountEdit.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

// The base constructor's `SelfInitialize` reaches only the base hooks, because virtual calls made
// during base construction do not dispatch to this class. `SelfInitialize` is therefore called
// again below, once the label exists.
TTaxfreeInvoiceAgencyPaymentForm::TTaxfreeInvoiceAgencyPaymentForm(const WindowRequest &request, QWidget *parent)
    : TTaxfreeInvoicePaymentForm(request, parent, Variant::Agency)
{
    ReturnLabel = new QLabel(this);
    ReturnLabel->setObjectName(QStringLiteral("ReturnLabel"));
    ReturnLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ReturnLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 14pt;"));
    // The label goes in row 5, columns 4–5, where the cash variant puts its refund edit. In this
    // variant that edit is hidden and row 5 is otherwise empty.
    if (auto *grid = qobject_cast<QGridLayout *>(GroupPayment->layout())) {
        grid->addWidget(new QLabel(QStringLiteral("İade Tutarı (TL)"), this), 5, 4);
        grid->addWidget(ReturnLabel, 5, 5);
    }
    // The refund points and gates go into plain record lists, not combo boxes. The agency has no
    // choice of its own here; `findOwnSafe` only searches these lists.
    FillDefinitionList(AccountsPayableList, tdIadeNoktasi, -1);
    FillDefinitionList(CustomList, tdGumruk, -1);
    SelfInitialize();
    findOwnSafe();
}

// Both ids stay -1 when there is no session, when the user is not a payment agency, or when no
// refund point matches the user's payment safe id.
void TTaxfreeInvoiceAgencyPaymentForm::findOwnSafe()
{
    xAccountsPayableId = -1;
    xCustomId = -1;
    const TUserSession *session = UserSession();
    if (!session || !session->UserType_PaymentAgency)
        return;
    for (const QVariant &item : std::as_const(AccountsPayableList.records)) {
        const auto safe = item.value<TDefinition>();
        if (safe.xID != session->LoginInfo.UserPaymentSafeId)
            continue;
        xAccountsPayableId = safe.xID;
        bool ok = false;
        // The gate id comes from the matching safe's `x4` text. For example, " 12 " gives gate 12,
        // while an empty or non-numeric text leaves -1 and no gate title.
        const int gate = safe.x4.trimmed().toInt(&ok);
        if (!safe.x4.trimmed().isEmpty() && ok)
            xCustomId = gate;
        GroupPayment->setTitle(QStringLiteral("3. Ödeme Bilgileri -- Kasa: ") + safe.xName);
        break;
    }
    // The gate title changes only when a gate was found above, so -1 never matches a gate record
    // here.
    for (const QVariant &item : std::as_const(CustomList.records)) {
        const auto gate = item.value<TDefinition>();
        if (gate.xID == xCustomId && xCustomId != -1) {
            GroupExit->setTitle(QStringLiteral("2. Turist Çıkış Bilgileri -- Gümrük: ") + gate.xName);
            break;
        }
    }
}

QString TTaxfreeInvoiceAgencyPaymentForm::returnLabelText() const
{
    return ReturnLabel ? ReturnLabel->text() : QString();
}

// A cleared form is a new record, so there is nothing to delete. With an empty owner,
// `ownerMayChange` lets the save through.
void TTaxfreeInvoiceAgencyPaymentForm::afterSelfInitialize()
{
    keyAction(WindowKey::Delete)->setEnabled(false);
    xRecordOwner.clear();
    if (ReturnLabel)
        ReturnLabel->setText(FormatTurkishNumber(0, 2));
}

// Mirrors the hidden refund edit that `Calculate` has just filled. `Calculate(true)` returns
// before reaching this hook, so a typed refund does not update the label.
void TTaxfreeInvoiceAgencyPaymentForm::afterFullCalculation()
{
    ReturnLabel->setText(FormatTurkishNumber(amountOf(ReturnTotal).toDouble(), 2));
}

void TTaxfreeInvoiceAgencyPaymentForm::afterLoad()
{
    // Who made the payment, named as the safe statement names its payer; the
    // owner checks before a change or a deletion compare it with the user.
    xRecordOwner = GetVelstorService()->getTaxfreePaymentPrintData(SessionToken(), TaxfreePayment.TaxfreePaymentId).Operator.trimmed();
    // Shows the stored refund of the loaded payment, not a recomputed one.
    keyAction(WindowKey::Delete)->setEnabled(true);
    ReturnLabel->setText(FormatTurkishNumber(TaxfreePayment.ReturnTotal, 2));
    // The shop of an agency payment is not the agency's business.
    btnShowEInvoice->setEnabled(TaxfreePayment.eInvoice == QLatin1String("E"));
}

// Replaces the base version entirely, so the cash-only multi-entry step is not run. This variant
// also locks the passport number.
void TTaxfreeInvoiceAgencyPaymentForm::eInvoiceDisableControls()
{
    // Unlike the cash window the passport comes from the e-invoice too.
    for (QWidget *control : std::initializer_list<QWidget *>{CustomerId, InvoiceDate, InvoiceSerial, InvoiceNo, TouristNameSurname,
                                                             TouristPassportId, ApproveDate, ApproveNo})
        setEnabledWithLabel(control, !isEInvoice);
}

// Passes for a new record, a record with no known owner, or a user whose name matches the owner
// ignoring case. With no session, an update with a known owner is refused.
bool TTaxfreeInvoiceAgencyPaymentForm::ownerMayChange(const QString &refusal)
{
    const TUserSession *session = UserSession();
    if (!isUpdate || xRecordOwner.isEmpty() || (session && xRecordOwner.compare(session->LoginInfo.UserName, Qt::CaseInsensitive) == 0))
        return true;
    Dialogs::warning(this, QStringLiteral("Uyarı"), refusal + QStringLiteral("\nOluşturan: ") + xRecordOwner);
    return false;
}

// Shop, gate, safe and operation date are not checked, because `prepareRecordForSave` fills them.
// The field checks stop at the first empty field, and dates and amounts are checked only after all
// fields pass.
bool TTaxfreeInvoiceAgencyPaymentForm::CheckValues()
{
    QList<FieldCheck> checks = {{CustomerId, isChosen(CustomerId), QStringLiteral("Firma")},
                                {TouristNationalityId, isChosen(TouristNationalityId), QStringLiteral("Turist Uyruğu")}};
    checks += invoiceFieldChecks();
    bool ok = checkFields(checks) && checkDatesAndAmounts();
    // These two always speak, after any field message.
    if (!ownerMayChange(QStringLiteral("Yanlızca ödemeyi oluşturan kullanıcı kaydı günceleyebilir!")))
        ok = false;
    // Agency users only: without a session this also refuses. The user can see up to three
    // warnings in one attempt.
    const TUserSession *session = UserSession();
    if (!session || !session->UserType_PaymentAgency) {
        Dialogs::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Yanlızca Ödeme Acentesi kullanıcıları kayıt işlemi gerçekleştirebilir!"));
        ok = false;
    }
    return ok;
}

bool TTaxfreeInvoiceAgencyPaymentForm::mayDelete()
{
    return ownerMayChange(QStringLiteral("Yanlızca ödemeyi oluşturan kullanıcı kaydı silebilir!"));
}

QStringList TTaxfreeInvoiceAgencyPaymentForm::unboundPaymentFields() const
{
    return TTaxfreeInvoicePaymentForm::unboundPaymentFields()
           + QStringList{QStringLiteral("ShopId"), QStringLiteral("OperationDate"), QStringLiteral("AccountsPayableId"),
                         QStringLiteral("CustomId"), QStringLiteral("PaymentCost")};
}

// Runs in `SaveOperation` after the form has been read into the record, so these values win over
// anything bound. The operation date is the client's date on the day of saving.
void TTaxfreeInvoiceAgencyPaymentForm::prepareRecordForSave(TTaxfreePayment &record)
{
    record.ShopId = -1;
    record.OperationDate = QDate::currentDate();
    record.AccountsPayableId = xAccountsPayableId;
    record.CustomId = xCustomId;
}

void TTaxfreeInvoiceAgencyPaymentForm::openEInvoiceList(TForm_ElectronicInvoiceList &list)
{
    // Called by `TakeOverEInvoice` before the list runs its query.
    list.disableExportAndApprovalDates();
}

void TTaxfreeInvoiceAgencyPaymentForm::onList()
{
    // The payments of the agency's own safe.
    TLookUpForm list(this);
    list.setProperty("tag", menuId());
    list.LookUpType = lkTaxfreePayments;
    list.SearchColumn = 14;
    list.xWhereColumnID = 10;
    list.xWhereCondition = QStringLiteral("1");
    // The filter uses `xAccountsPayableId` as found at construction. When no safe matched, it
    // filters on -1.
    AddWhereRecord(list.xWhereList, QStringLiteral("TP.AccountsPayableId"), QStringLiteral("="), QStringLiteral("INTEGER"),
                   QString::number(xAccountsPayableId));
    if (list.getLookUpData() < 0 || list.exec() != QDialog::Accepted)
        return;
    const int row = list.selectedRow();
    if (row >= 0)
        LoadPayment(list.cellText(row, 0));
}
