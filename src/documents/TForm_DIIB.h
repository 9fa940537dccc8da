#pragma once

// "DIIB Bilgileri Girişi": the inward-processing authorisations of a special
// invoice (two numbers with dates, ten line references with weights). The
// values stay in the dialog between showings and go with the next save.

#include "ModalDialog.h"
#include "VelstorDocumentRecords.h"

class AmountEdit;

class TForm_DIIB : public ModalDialog
{
    Q_OBJECT
public:
    explicit TForm_DIIB(QWidget *parent = nullptr);

    // Texts empty, weights 0, dates empty.
    void clearValues();
    void showInvoice(const TOFTInvoice &invoice);
    void readInto(TOFTInvoice &invoice) const;
    QString firstNumber() const;

private:
    void sumWeights();

    AmountEdit *m_weights[10] = {};
    AmountEdit *Edit_WeightTotal = nullptr;
};
