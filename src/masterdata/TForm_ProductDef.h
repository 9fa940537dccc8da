#pragma once

#include "MasterDataWindow.h"
#include "VelstorRecords.h"

class AmountEdit;
class QLineEdit;

// "Ürün Tanımlama": the special-invoice (ÖFT) products all companies share.
class TForm_ProductDef : public MasterDataWindow
{
    Q_OBJECT
public:
    explicit TForm_ProductDef(const WindowRequest &request, QWidget *parent = nullptr);

    TOFTProduct OFTProduct;

    void SelfInitialize() override;
    bool CheckValues();

protected:
    void onSave() override;
    void onDelete() override;
    void onList() override;

private:
    QLineEdit *edtUrunKodu = nullptr;
    AmountEdit *edtUrunAltLimit = nullptr;
    AmountEdit *edtUrunUstLimit = nullptr;
    QList<QWidget *> m_required; // in the order they are tested
};
