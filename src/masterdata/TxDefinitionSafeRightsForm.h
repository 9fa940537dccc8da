#pragma once

#include "MdiChildWindow.h"
#include "VelstorRecords.h"

class QListWidget;
class RecordComboBox;

// "Ödeme Acentesi Kasa Yetkileri": which payment safes (refund points) each
// payment agency may pay from.
class TxDefinitionSafeRightsForm : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit TxDefinitionSafeRightsForm(const WindowRequest &request, QWidget *parent = nullptr);

    // Ticks the safes the chosen agency may use.
    void showAgencySafes();
    // The ticked safes, in list order.
    QList<TDefinition> tickedSafes() const;

protected:
    void onNew() override; // "Temizle - F4"
    void onSave() override;

private:
    void untickAll();

    RecordComboBox *PaymentAgencyId = nullptr;
    QListWidget *PaymentSafeList = nullptr;
};
