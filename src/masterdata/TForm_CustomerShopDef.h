#pragma once

#include "MasterDataWindow.h"
#include "VelstorRecords.h"

class QLabel;
class QLineEdit;

// "Şube Tanımlama": the shops of the one company the window was opened for.
class TForm_CustomerShopDef : public MasterDataWindow
{
    Q_OBJECT
public:
    // The company comes with the request (the main window's company choice).
    explicit TForm_CustomerShopDef(const WindowRequest &request, QWidget *parent = nullptr);

    QString EmulatedCustomerId() const { return request().EmulatedCustomerId; }
    QString EmulatedCustomerName() const { return request().EmulatedCustomerName; }
    TCustomerShopRecord CustomerShopRecord;

    void SelfInitialize() override;
    bool CheckValues();

protected:
    void onSave() override;
    void onDelete() override;
    void onList() override;

private:
    QLineEdit *EditName = nullptr;
    QLabel *m_companyPanel = nullptr;
};
