#pragma once

#include "VelstorRecords.h"

#include <QDialog>

class QLabel;
class QPushButton;
class RecordComboBox;

// "Firma & Şube Seçimi": asks users who are not tied to one company for whom
// they work. The caller may disable ShopId and lblShopId to ask for a company
// only, shows the dialog modally and reads Cancelled and the chosen records.
class TCustomerSelectForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCustomerSelectForm(QWidget *parent = nullptr);
    ~TCustomerSelectForm() override;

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

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void fillShops();
    void onOk();
    void onCancel();
    void finish(int result);

    QVariant m_shopsLoadedFor;
    bool m_closing = false;
};
