#pragma once

#include "MasterDataWindow.h"
#include "VelstorRecords.h"

class QLineEdit;
class RecordComboBox;

// "Firma Tanımlama": a company with the services it uses, its commissions,
// its tax-free refund method and rates, and its accounting codes.
class TCustomerDefForm : public MasterDataWindow
{
    Q_OBJECT
public:
    explicit TCustomerDefForm(const WindowRequest &request, QWidget *parent = nullptr);

    TCustomer CustomerRecord;

    void SelfInitialize() override;
    void getValuesFromCustomerRecord(const TCustomer &record);
    void setValuesToCustomerRecord(TCustomer &record);
    bool CheckValues();

protected:
    void onSave() override;
    void onDelete() override;
    void onList() override;

private:
    void fillCities(int countryId);

    QLineEdit *edtFirmaKodu = nullptr;
    RecordComboBox *cmbxFirmaUlke = nullptr;
    RecordComboBox *cmbxFirmaSehir = nullptr;
    QList<QWidget *> m_required; // in the order they are tested
};
