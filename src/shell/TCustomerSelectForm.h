#pragma once

#include "ModalDialog.h"
#include "VelstorRecords.h"

class QLabel;
class QPushButton;
class RecordComboBox;

// "Firma & Şube Seçimi": asks users who are not tied to one company for whom
// they work. The caller may disable ShopId and lblShopId to ask for a company
// only, shows the dialog modally and reads Cancelled and the chosen records.
class TCustomerSelectForm : public ModalDialog
{
    Q_OBJECT
public:
    explicit TCustomerSelectForm(QWidget *parent = nullptr);
    ~TCustomerSelectForm() override;

    // Fills the company list; false (already reported) when the service failed.
    bool loadCustomers();

    // Company only: the shop list and its label are disabled.
    void setShopChoiceEnabled(bool enabled);

    TCustomer chosenCustomer() const;
    TCustomerShopRecord chosenShop() const;

    bool Cancelled = false;

    RecordComboBox *CustomerId = nullptr;
    RecordComboBox *ShopId = nullptr;
    QLabel *lblShopId = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillShops();
    void onOk();
    void onCancel();

    QVariant m_shopsLoadedFor;
};
