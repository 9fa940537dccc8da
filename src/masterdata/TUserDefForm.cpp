/*
 * A window that creates, updates, deletes and lists users. The chosen group's type decides which
 * scope fields apply: the company, the shop and the payment safe. applyGroupType enables these
 * fields and fills or clears their lists, and CheckValues and setValuesToUserRecord then look only
 * at the enabled ones. The group and company lists are filled once, while the shop and safe lists
 * are refilled when the company or group changes. UserRecord holds the loaded user, which is
 * copied and merged with the form on save. After a user is loaded, getValuesFromUserRecord
 * restores the scope choices by key.
 */
#include "TUserDefForm.h"

#include "ChoiceLists.h"
#include "Flags.h"
#include "IVelstor.h"
#include "InvertedCheckBox.h"
#include "RecordFormBinder.h"
#include "ServiceCall.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "TextChecks.h"
#include "widgets/AmountEdit.h"
#include "widgets/PasswordEdit.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Sets the object name and, when a field is given, binds the control to that field. The confirm
// box and the safe choice stay unbound and are handled by hand.
template <typename W> W *named(W *widget, const char *name, const char *field = nullptr)
{
    widget->setObjectName(QLatin1String(name));
    if (field)
        RecordForm::bindField(widget, field);
    return widget;
}

// The type of the chosen group; 0 when none is chosen.
int chosenGroupType(const RecordComboBox *groups)
{
    const QVariant group = groups->currentRecord();
    return group.isValid() ? group.value<TUsersGroupRecord>().GroupType : 0;
}

} // namespace

TUserDefForm::TUserDefForm(const WindowRequest &request, QWidget *parent) : MasterDataWindow(request, parent)
{
    setObjectName(QStringLiteral("TUserDefForm"));
    setWindowTitle(QStringLiteral("Kullanıcı Tanımlama"));
    resize(463, 377);

    // The e-mail is the login name; it keeps the letters as typed.
    edtUserEMail = named(new QLineEdit(this), "edtUserEMail", "EMail");
    edtUserName = named(new UpperCaseEdit(this), "edtUserName", "UserName");
    edtUserSurname = named(new UpperCaseEdit(this), "edtUserSurname", "UserSurname");
    edtUserPassword = named(new PasswordEdit(this), "edtUserPassword", "Password");
    edtUserPasswordConfirm = named(new PasswordEdit(this), "edtUserPasswordConfirm");
    edtUserMobilNo = named(new QLineEdit(this), "edtUserMobilNo", "Mobile");
    cmbxUsersGroupName = named(new RecordComboBox(this), "cmbxUsersGroupName", "GroupId");
    cmbxCustomerName = named(new RecordComboBox(this), "cmbxCustomerName", "CustomerId");
    cmbxCustomerShopName = named(new RecordComboBox(this), "cmbxCustomerShopName", "ShopId");
    cmbxAgencyPaymentSafe = named(new RecordComboBox(this), "cmbxAgencyPaymentSafe");
    lblCustomerName = named(new QLabel(QStringLiteral("Firma Adı"), this), "lblCustomerName");
    lblCustomerShopName = named(new QLabel(QStringLiteral("Şube:"), this), "lblCustomerShopName");
    lblAgencyPaymentSafe = named(new QLabel(QStringLiteral("Ödeme Kasası:"), this), "lblAgencyPaymentSafe");
    edtNotes = named(new UpperCaseEdit(this), "edtNotes", "Notes");
    edtnxFailCount = named(new NumberEdit(this), "edtnxFailCount", "FailCount");
    UserEnabled = named(new InvertedCheckBox(QStringLiteral("Hesap Devredışı"), this), "UserEnabled", "UserEnabled");
    MustChangePassword = named(new QCheckBox(QStringLiteral("Açılışta Şifresini Değiştirsin"), this),
                               "MustChangePassword", "MustChangePassword");

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Kullanıcı E-Mail"), edtUserEMail);
    form->addRow(QStringLiteral("Kullanıcı Adı"), edtUserName);
    form->addRow(QStringLiteral("Kullanıcı Soyadı"), edtUserSurname);
    form->addRow(QStringLiteral("Kullanıcı Şifresi"), edtUserPassword);
    form->addRow(QStringLiteral("Kullanıcı Şifresi Onay"), edtUserPasswordConfirm);
    form->addRow(QStringLiteral("Kullanıcı Mobil No"), edtUserMobilNo);
    form->addRow(QStringLiteral("Kullanıcı Grubu"), cmbxUsersGroupName);
    form->addRow(lblCustomerName, cmbxCustomerName);
    form->addRow(lblCustomerShopName, cmbxCustomerShopName);
    form->addRow(lblAgencyPaymentSafe, cmbxAgencyPaymentSafe);
    form->addRow(QStringLiteral("Notlar"), edtNotes);
    form->addRow(QStringLiteral("Hatalı Şifre Girişi"), edtnxFailCount);
    auto *flags = new QHBoxLayout;
    flags->addWidget(UserEnabled);
    flags->addWidget(MustChangePassword);
    flags->addStretch();
    form->addRow(QString(), flags);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(standardButtons(QStringLiteral(" Listele - F8")));

    // Choosing a group by hand reapplies the scope and may clear the company. callService wraps
    // these handlers' work that may call the service.
    connect(cmbxUsersGroupName, &QComboBox::activated, this,
            [this] { callService(this, [this] { applyGroupType(true); }); });
    // A new company makes the remembered shop invalid, so it is cleared before the shop list is
    // refilled for that company.
    connect(cmbxCustomerName, &QComboBox::activated, this, [this] {
        UserRecord.ShopId = -1;
        UserRecord.ShopName.clear();
        callService(this, [this] { fillShops(); });
    });
    connect(cmbxAgencyPaymentSafe, &QComboBox::activated, this, [this] {
        UserRecord.ShopId = -1;
        UserRecord.ShopName.clear();
    });

    // Only the group and company lists are filled up front. The shop and safe lists depend on
    // later choices.
    FillServerList(cmbxUsersGroupName, 0, QString(), 1);
    FillServerList(cmbxCustomerName, 1, QString(), 2);
    SelfInitialize();
}

void TUserDefForm::SelfInitialize()
{
    RecordStateIsUpdate = false;
    UserRecord = TUserRecord{};
    // The -1 keys mean nothing is chosen. A new user starts enabled.
    UserRecord.CustomerId = -1;
    UserRecord.ShopId = -1;
    UserRecord.GroupId = -1;
    UserRecord.PaymentSafeId = -1;
    UserRecord.UserEnabled = 1;
    // The dependent lists are emptied before toForm, so no old shop or safe stays selectable.
    ClearListWithObjects(cmbxAgencyPaymentSafe);
    ClearListWithObjects(cmbxCustomerShopName);
    RecordForm::toForm(UserRecord, this); // empties the edits and clears the choices
    // The confirm box is not bound, so toForm does not clear it.
    edtUserPasswordConfirm->clear();
    // Every scope field stays disabled until a group is chosen.
    setScopeEnabled(false, false, false);
    if (isVisible())
        edtUserEMail->setFocus();
}

void TUserDefForm::setScopeEnabled(bool company, bool shop, bool safe)
{
    cmbxCustomerName->setEnabled(company);
    lblCustomerName->setEnabled(company);
    cmbxCustomerShopName->setEnabled(shop);
    lblCustomerShopName->setEnabled(shop);
    cmbxAgencyPaymentSafe->setEnabled(safe);
    lblAgencyPaymentSafe->setEnabled(safe);
}

// For each group type: CompanyAdmin enables the company only, CompanyUser the company and shop,
// PaymentAgency the safe only, and any other type none of them. The company selection is cleared
// only when the user picked the group, so a loaded user's company survives while
// getValuesFromUserRecord restores it. The shop selection is cleared whenever the type is not
// bound to a company.
void TUserDefForm::applyGroupType(bool chosenByUser)
{
    const int type = chosenGroupType(cmbxUsersGroupName);
    const bool companyBound = type == UserType::CompanyAdmin || type == UserType::CompanyUser;
    setScopeEnabled(companyBound, type == UserType::CompanyUser, type == UserType::PaymentAgency);
    if (!companyBound && chosenByUser) {
        UserRecord.ShopId = -1;
        UserRecord.ShopName.clear();
        cmbxCustomerName->setCurrentIndex(-1);
    }
    if (!companyBound)
        cmbxCustomerShopName->setCurrentIndex(-1);
    if (type == UserType::PaymentAgency) {
        const auto group = cmbxUsersGroupName->currentRecordAs<TUsersGroupRecord>();
        // The safes listed are those allowed for the group's payment agency.
        FillDefinitionList(cmbxAgencyPaymentSafe, tdOdemeAcentesiYetkiliKasa, group.PaymentAgencyId);
        cmbxAgencyPaymentSafe->setCurrentIndex(-1);
    } else {
        ClearListWithObjects(cmbxAgencyPaymentSafe);
    }
}

void TUserDefForm::fillShops()
{
    // Without a chosen company there is nothing to list, and the shop list keeps its entries.
    if (!cmbxCustomerName->currentRecord().isValid())
        return;
    FillServerList(cmbxCustomerShopName, 4, cmbxCustomerName->currentKey().toString(), 1);
    cmbxCustomerShopName->setCurrentIndex(-1);
}

// The checks run in form order and stop at the first failure, which gets the focus and the
// message. Emptiness is tested on trimmed text, while the two passwords are compared exactly as
// typed.
bool TUserDefForm::CheckValues()
{
    const auto failed = [this](QWidget *field, const QString &text = QStringLiteral("Alan boş olamaz!")) {
        warnRequired(field, text);
        return false;
    };
    // The service never sends a password back: a loaded user whose password
    // boxes stay empty keeps the one stored.
    const bool keepsPassword =
        RecordStateIsUpdate && edtUserPassword->text().isEmpty() && edtUserPasswordConfirm->text().isEmpty();
    if (edtUserEMail->text().trimmed().isEmpty())
        return failed(edtUserEMail);
    if (!IsValidEmail(edtUserEMail->text().trimmed()))
        return failed(edtUserEMail, QStringLiteral("Girilen E-Mail adresi geçerli değildir!"));
    if (edtUserName->text().trimmed().isEmpty())
        return failed(edtUserName);
    if (edtUserSurname->text().trimmed().isEmpty())
        return failed(edtUserSurname);
    // For example, a loaded user with both password boxes empty skips every password check. A new
    // user, or any user with a password typed, must pass the rules and the confirmation.
    if (!keepsPassword) {
        if (edtUserPassword->text().trimmed().isEmpty())
            return failed(edtUserPassword);
        QString rule;
        if (!CheckPasswordRules(edtUserPassword->text(), &rule))
            return failed(edtUserPassword, rule);
        if (edtUserPasswordConfirm->text().trimmed().isEmpty())
            return failed(edtUserPasswordConfirm);
        if (edtUserPassword->text() != edtUserPasswordConfirm->text())
            return failed(edtUserPassword, QStringLiteral("Şifreler birbiri ile uyuşmuyor!"));
    }
    if (!cmbxUsersGroupName->currentRecord().isValid())
        return failed(cmbxUsersGroupName);
    const bool companyChosen = cmbxCustomerName->currentRecord().isValid();
    // A scope field is required only while it is enabled. A shop is required only once a company
    // is chosen.
    if (cmbxCustomerName->isEnabled() && !companyChosen)
        return failed(cmbxCustomerName);
    if (cmbxCustomerShopName->isEnabled() && companyChosen && !cmbxCustomerShopName->currentRecord().isValid())
        return failed(cmbxCustomerShopName);
    if (cmbxAgencyPaymentSafe->isEnabled() && !cmbxAgencyPaymentSafe->currentRecord().isValid())
        return failed(cmbxAgencyPaymentSafe);
    return numbersAreValid();
}

// Starts from the bound fields and then overrides the scope fields. A disabled company or shop is
// sent as -1, and the shop's name is taken from the same list entry as its key.
void TUserDefForm::setValuesToUserRecord(TUserRecord &record)
{
    RecordForm::fromForm(this, record);
    if (!cmbxCustomerName->isEnabled())
        record.CustomerId = -1;
    // The shop's name travels with its key; none chosen means no shop.
    const QVariant shop = cmbxCustomerShopName->isEnabled() ? cmbxCustomerShopName->currentRecord() : QVariant();
    record.ShopId = shop.isValid() ? shop.value<TCustomerShopRecord>().ShopId : -1;
    record.ShopName = shop.isValid() ? shop.value<TCustomerShopRecord>().ShopName : QString();
    if (cmbxAgencyPaymentSafe->isEnabled()) {
        // An allowed-safe entry carries the safe's key as its code.
        const auto safe = cmbxAgencyPaymentSafe->currentRecordAs<TDefinition>();
        // A code that is not a number gives 0 as the safe key.
        record.PaymentSafeId = safe.xCode.trimmed().toInt();
        record.PaymentSafeName = safe.xName;
    }
}

// The shops are listed for the record's company before toForm, so the stored ShopId can be
// matched. applyGroupType runs with false, so it enables the right fields without wiping the
// loaded company, and the keys are then selected in the enabled fields only.
void TUserDefForm::getValuesFromUserRecord(const TUserRecord &record)
{
    FillServerList(cmbxCustomerShopName, 4, QString::number(record.CustomerId), 1);
    RecordForm::toForm(record, this);
    // Mirrors the password into the confirm box, so the two boxes agree when CheckValues compares
    // them.
    edtUserPasswordConfirm->setText(record.Password);
    applyGroupType(false);
    if (cmbxCustomerName->isEnabled())
        cmbxCustomerName->setCurrentKey(record.CustomerId);
    if (cmbxCustomerShopName->isEnabled())
        cmbxCustomerShopName->setCurrentKey(record.ShopId);
    if (cmbxAgencyPaymentSafe->isEnabled())
        SelectDefinitionByCode(cmbxAgencyPaymentSafe, record.PaymentSafeId);
}

void TUserDefForm::onSave()
{
    if (!CheckValues())
        return;
    TUserRecord record = UserRecord;
    setValuesToUserRecord(record);
    // The update flag is read before the call, so the failure message names the operation that was
    // tried.
    const bool update = RecordStateIsUpdate;
    const int result = GetVelstorService()->setUser(SessionToken(), record, saveOperation());
    if (acceptResult(result, update ? QStringLiteral("Kullanıcı güncellenemedi!") : QStringLiteral("Kullanıcı oluşturulamadı!"),
                     QStringLiteral("Hata!!!")))
        SelfInitialize();
}

void TUserDefForm::onDelete()
{
    // Delete sends UserRecord as loaded, without validating the form.
    if (!requireLoadedRecord() || !confirmDelete())
        return;
    if (acceptResult(GetVelstorService()->setUser(SessionToken(), UserRecord, QStringLiteral("D"))))
        SelfInitialize();
}

void TUserDefForm::onList()
{
    const QStringList row = pickFromList([](TLookUpForm &list) {
        list.LookUpType = lkUsers;
        // The search starts on the list's sixth column.
        list.SearchColumn = 5;
    });
    if (row.isEmpty())
        return;
    SelfInitialize();
    // The list's first column is the user's key, passed as text.
    UserRecord = GetVelstorService()->getUser(SessionToken(), row.first());
    getValuesFromUserRecord(UserRecord);
    // The update flag is set last, after getValuesFromUserRecord has restored the form.
    RecordStateIsUpdate = true;
}
