#pragma once

#include "MasterDataWindow.h"
#include "VelstorRecords.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class NumberEdit;
class RecordComboBox;

// "Kullanıcı Tanımlama": a user, its group, and by the group's type its
// company, shop or payment safe.
class TUserDefForm : public MasterDataWindow
{
    Q_OBJECT
public:
    explicit TUserDefForm(const WindowRequest &request, QWidget *parent = nullptr);

    TUserRecord UserRecord;

    void SelfInitialize() override;
    // Shows a user as read from the service.
    void getValuesFromUserRecord(const TUserRecord &record);
    void setValuesToUserRecord(TUserRecord &record);
    bool CheckValues();

protected:
    void onSave() override;
    void onDelete() override;
    void onList() override;

private:
    // Enables company, shop and safe as the chosen group's type wants them;
    // a choice by the user also forgets the shop and the company.
    void applyGroupType(bool chosenByUser);
    void fillShops();
    void setScopeEnabled(bool company, bool shop, bool safe);

    QLineEdit *edtUserEMail = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtUserSurname = nullptr;
    QLineEdit *edtUserPassword = nullptr;
    QLineEdit *edtUserPasswordConfirm = nullptr;
    QLineEdit *edtUserMobilNo = nullptr;
    RecordComboBox *cmbxUsersGroupName = nullptr;
    RecordComboBox *cmbxCustomerName = nullptr;
    RecordComboBox *cmbxCustomerShopName = nullptr;
    RecordComboBox *cmbxAgencyPaymentSafe = nullptr;
    QLabel *lblCustomerName = nullptr;
    QLabel *lblCustomerShopName = nullptr;
    QLabel *lblAgencyPaymentSafe = nullptr;
    QLineEdit *edtNotes = nullptr;
    NumberEdit *edtnxFailCount = nullptr;
    QCheckBox *UserEnabled = nullptr;
    QCheckBox *MustChangePassword = nullptr;
};
