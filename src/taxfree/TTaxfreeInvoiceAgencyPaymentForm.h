#pragma once

#include "ChoiceLists.h"
#include "TTaxfreeInvoicePaymentForm.h"

// "Taxfree Faturası Acente Ödeme Ekranı": the refund entry of a payment
// agency. The safe and the customs gate are the agency user's, no shop is
// recorded, the payment is made the day it is saved, and only the user who
// made a payment may change or delete it.
class TTaxfreeInvoiceAgencyPaymentForm : public TTaxfreeInvoicePaymentForm
{
    Q_OBJECT
public:
    explicit TTaxfreeInvoiceAgencyPaymentForm(const WindowRequest &request, QWidget *parent = nullptr);

    TRecordStringList AccountsPayableList; // refund points
    TRecordStringList CustomList;          // customs gates
    int xAccountsPayableId = -1;
    int xCustomId = -1;
    // Who made the loaded payment (its login), empty for a new one.
    QString xRecordOwner;

    bool CheckValues() override;
    // Also the shop, operation date, safe and gate it sets when saving, and
    // the cost it has no box for.
    QStringList unboundPaymentFields() const override;
    void eInvoiceDisableControls() override;
    QString returnLabelText() const;

protected:
    void onList() override;
    void prepareRecordForSave(TTaxfreePayment &record) override;
    void afterFullCalculation() override;
    void afterLoad() override;
    void afterSelfInitialize() override;
    bool mayDelete() override;
    void openEInvoiceList(TForm_ElectronicInvoiceList &list) override;

private:
    void findOwnSafe();
    bool ownerMayChange(const QString &refusal);

    QLabel *ReturnLabel = nullptr;
};
