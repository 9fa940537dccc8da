#pragma once

#include "CustomerReceipt.h"
#include "ModalDialog.h"

class QLabel;
class QPushButton;

// "Müşteri Fişi": the receipt of a refund on screen, printed on the roll
// printer (two copies) or saved as PDF.
class TCustomerReceiptForm : public ModalDialog
{
    Q_OBJECT
public:
    TCustomerReceiptForm(const TTaxfreeCheckPrint &data, QWidget *parent = nullptr);

    const CustomerReceipt &receipt() const { return m_receipt; }

    // "Yazdır": the roll printer when it is installed, else the default
    // printer; false (told to the user) when there is none or it fails.
    bool printReceipt(int copies = 2);
    // "PDF Kaydet": asks for the file when none is given; false when nothing was written.
    bool savePdf(QString fileName = {});

private:
    CustomerReceipt m_receipt;
    QLabel *ReceiptImage = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnSavePdf = nullptr;
    QPushButton *Button_Close = nullptr;
};
