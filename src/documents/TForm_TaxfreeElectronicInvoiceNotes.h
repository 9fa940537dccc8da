#pragma once

#include "ModalDialog.h"

class QPlainTextEdit;
class QPushButton;

// "Gümrük Onay Notları": the customs approval notes of one e-invoice, read-only.
class TForm_TaxfreeElectronicInvoiceNotes : public ModalDialog
{
    Q_OBJECT
public:
    explicit TForm_TaxfreeElectronicInvoiceNotes(QWidget *parent = nullptr);

    void setNotes(const QString &notes);
    QString notes() const;

private:
    QPlainTextEdit *Memo = nullptr;
    QPushButton *Button_Close = nullptr;
};
