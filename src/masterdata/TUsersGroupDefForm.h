#pragma once

#include "MasterDataWindow.h"
#include "VelstorRecords.h"

class QLabel;
class QLineEdit;
class RecordComboBox;

// "Kullanıcı Grup Tanımlama": a user group, its type and, for payment-agency
// staff, its agency.
class TUsersGroupDefForm : public MasterDataWindow
{
    Q_OBJECT
public:
    explicit TUsersGroupDefForm(const WindowRequest &request, QWidget *parent = nullptr);

    TUsersGroupRecord UsersGroupRecord;

    void SelfInitialize() override;
    void getValuesFromUsersGroupRecord(const TUsersGroupRecord &record);
    void setValuesToUsersGroupRecord(TUsersGroupRecord &record);
    bool CheckValues();

protected:
    void onSave() override;
    void onDelete() override;
    void onList() override;

private:
    // The agency applies to payment-agency staff (type 6) only.
    void applyGroupType();

    QLineEdit *edtUsersGroupName = nullptr;
    RecordComboBox *cmbUsersGroupType = nullptr;
    RecordComboBox *PaymentAgencyId = nullptr;
    QLabel *LabelPaymentAgency = nullptr;
};
