/*
 * Shows the customs approval notes of one e-invoice in a read-only plain-text box with a single
 * close button. The caller fills it with setNotes before exec, and notes() reads the same text
 * back.
 */
#include "TForm_TaxfreeElectronicInvoiceNotes.h"

#include "widgets/ButtonRow.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_TaxfreeElectronicInvoiceNotes::TForm_TaxfreeElectronicInvoiceNotes(QWidget *parent) : ModalDialog(parent)
{
    setObjectName(QStringLiteral("TForm_TaxfreeElectronicInvoiceNotes"));
    setWindowTitle(QStringLiteral("Gümrük Onay Notları"));
    resize(520, 320);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Button_Close = new QPushButton(QStringLiteral("&Kapat (ESC)"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    setEscapeButton(Button_Close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(rightAlignedButtons({Button_Close}));
    // The close button ends the dialog as Accepted; since the text cannot be edited, that result
    // carries no changes.
    connect(Button_Close, &QPushButton::clicked, this, [this] { finish(QDialog::Accepted); });
}

void TForm_TaxfreeElectronicInvoiceNotes::setNotes(const QString &notes) { Memo->setPlainText(notes); }

QString TForm_TaxfreeElectronicInvoiceNotes::notes() const { return Memo->toPlainText(); }
