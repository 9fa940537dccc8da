#pragma once

#include "MasterDataWindow.h"
#include "VelstorRecords.h"

class QLabel;
class QLineEdit;
class RecordComboBox;

// "Vatoff Ürün Tanımlama": the VAT-off products of one company: the one
// chosen for the window (emulated) or the user's own.
class TForm_VatoffProductDef : public MasterDataWindow
{
    Q_OBJECT
public:
    explicit TForm_VatoffProductDef(const WindowRequest &request, QWidget *parent = nullptr);

    TVatoffProduct VatoffProduct;
    QString EmulatedCustomerId() const { return request().EmulatedCustomerId; }
    QString EmulatedCustomerName() const { return request().EmulatedCustomerName; }

    void SelfInitialize() override;
    bool CheckValues();

protected:
    void onSave() override;
    void onDelete() override;
    void onList() override;

private:
    // The company a new product belongs to: the emulated one, else the one
    // company the service lets this user see; -1 when there is none.
    int productCompany() const;
    void fillRecord(TVatoffProduct &record);

    QLineEdit *ProductCode = nullptr;
    RecordComboBox *ProductGroupId = nullptr;
    QLabel *m_companyPanel = nullptr;
    QList<std::pair<QWidget *, QString>> m_required; // field and its name, in test order
};
