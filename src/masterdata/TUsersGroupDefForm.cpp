/*
 * Edits one user group: its name, its type and, only when the type is payment-agency staff, the
 * payment agency it belongs to. The constructor builds the form, fills both combos and ends in
 * SelfInitialize, which shows an empty record. onList loads a group from the service into
 * UsersGroupRecord and marks the form as an update. applyGroupType runs whenever the type changes
 * and enables or disables the agency row. CheckValues and setValuesToUsersGroupRecord both depend
 * on that state, so the type must be set before validating or saving.
 */
#include "TUsersGroupDefForm.h"

#include "ChoiceLists.h"
#include "Flags.h"
#include "IVelstor.h"
#include "RecordFormBinder.h"
#include "TLookUpForm.h"
#include "TUserSession.h"
#include "widgets/RecordComboBox.h"
#include "widgets/UpperCaseEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kAgencyStaff = UserType::PaymentAgency;

} // namespace

TUsersGroupDefForm::TUsersGroupDefForm(const WindowRequest &request, QWidget *parent)
    : MasterDataWindow(request, parent)
{
    setObjectName(QStringLiteral("TUsersGroupDefForm"));
    setWindowTitle(QStringLiteral("Kullanıcı Grup Tanımlama"));
    resize(480, 173);

    edtUsersGroupName = new UpperCaseEdit(this);
    edtUsersGroupName->setObjectName(QStringLiteral("edtUsersGroupName"));
    RecordForm::bindField(edtUsersGroupName, "GroupName");
    cmbUsersGroupType = new RecordComboBox(this);
    cmbUsersGroupType->setObjectName(QStringLiteral("cmbUsersGroupType"));
    PaymentAgencyId = new RecordComboBox(this); // its name is its field
    PaymentAgencyId->setObjectName(QStringLiteral("PaymentAgencyId"));
    LabelPaymentAgency = new QLabel(QStringLiteral("Ödeme Acentesi:"), this);
    LabelPaymentAgency->setObjectName(QStringLiteral("LabelPaymentAgency"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Grup Adı:"), edtUsersGroupName);
    form->addRow(QStringLiteral("Grup Tipi:"), cmbUsersGroupType);
    form->addRow(LabelPaymentAgency, PaymentAgencyId);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(standardButtons(QStringLiteral(" Listele - F8")));

    // Any change of type, whether by the user or by code, decides again whether the agency row is
    // enabled.
    connect(cmbUsersGroupType, &QComboBox::currentIndexChanged, this, &TUsersGroupDefForm::applyGroupType);

    FillServerList(cmbUsersGroupType, 3, QString(), 1);
    FillDefinitionList(PaymentAgencyId, tdOdemeAcentesi, -1);
    // Runs last, so both lists are filled before the empty record is shown and the agency row
    // starts disabled.
    SelfInitialize();
}

void TUsersGroupDefForm::SelfInitialize()
{
    RecordStateIsUpdate = false;
    UsersGroupRecord = TUsersGroupRecord{};
    RecordForm::toForm(UsersGroupRecord, this);
    // Index -1 leaves no type chosen, so the user must pick one and CheckValues rejects an
    // untouched form.
    cmbUsersGroupType->setCurrentIndex(-1);
    applyGroupType();
    // SelfInitialize also runs from the constructor, before the window is shown, so focus is only
    // set on a visible form.
    if (isVisible())
        edtUsersGroupName->setFocus();
}

void TUsersGroupDefForm::applyGroupType()
{
    const QVariant type = cmbUsersGroupType->currentRecord();
    // No chosen type counts as not agency staff, so the agency row is disabled.
    const bool agency = type.isValid() && type.value<TUserGroupType>().GroupType == kAgencyStaff;
    PaymentAgencyId->setEnabled(agency);
    LabelPaymentAgency->setEnabled(agency);
}

bool TUsersGroupDefForm::CheckValues()
{
    // Every failing point is told, the name first.
    bool ok = true;
    if (edtUsersGroupName->text().trimmed().isEmpty()) {
        warnRequired(edtUsersGroupName, QStringLiteral("Grup adı boş olamaz!"));
        ok = false;
    }
    if (!cmbUsersGroupType->currentRecord().isValid()) {
        warnRequired(nullptr, QStringLiteral("Grup tipi seçiniz!"));
        ok = false;
    }
    // The agency is required only while its row is enabled, that is, for agency-staff groups.
    if (PaymentAgencyId->isEnabled() && !PaymentAgencyId->currentRecord().isValid()) {
        warnRequired(nullptr, QStringLiteral("Ödeme Acetesi seçiniz!"));
        ok = false;
    }
    return ok;
}

void TUsersGroupDefForm::setValuesToUsersGroupRecord(TUsersGroupRecord &record)
{
    RecordForm::fromForm(this, record);
    // This read relies on CheckValues having passed, which guarantees that a type is chosen.
    record.GroupType = cmbUsersGroupType->currentRecordAs<TUserGroupType>().GroupType;
    // An agency left selected under another type is not saved; it is stored as 0.
    if (record.GroupType != kAgencyStaff)
        record.PaymentAgencyId = 0;
}

void TUsersGroupDefForm::getValuesFromUsersGroupRecord(const TUsersGroupRecord &record)
{
    RecordForm::toForm(record, this);
    // Called explicitly because selecting an index that is already current emits no change signal.
    SelectGroupType(cmbUsersGroupType, record.GroupType);
    applyGroupType();
}

void TUsersGroupDefForm::onSave()
{
    if (!CheckValues())
        return;
    // Works on a copy, so a rejected save leaves the loaded record unchanged.
    TUsersGroupRecord record = UsersGroupRecord;
    setValuesToUsersGroupRecord(record);
    if (acceptResult(GetVelstorService()->setUsersGroup(SessionToken(), record, saveOperation())))
        SelfInitialize();
}

void TUsersGroupDefForm::onDelete()
{
    // Only a group taken from the list, and only after the question.
    if (!requireLoadedRecord() || !confirmDelete())
        return;
    // Deletes the record as it was loaded, not as it is edited on screen.
    if (acceptResult(GetVelstorService()->setUsersGroup(SessionToken(), UsersGroupRecord, QStringLiteral("D"))))
        SelfInitialize();
}

void TUsersGroupDefForm::onList()
{
    const QStringList row = pickFromList([](TLookUpForm &list) { list.LookUpType = lkUserGroups; });
    if (row.isEmpty())
        return;
    // Clears the form first so nothing from the previous group remains. This also resets
    // RecordStateIsUpdate, which is set again once the chosen group is shown.
    SelfInitialize();
    // The first column of the picked row holds the group's key.
    UsersGroupRecord = GetVelstorService()->getUsersGroup(SessionToken(), row.first().toInt());
    getValuesFromUsersGroupRecord(UsersGroupRecord);
    RecordStateIsUpdate = true;
}
