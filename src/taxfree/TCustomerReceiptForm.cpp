/*
 * Shows a refund receipt in a modal dialog as an image inside a scroll area, with buttons to print
 * it, save it as PDF, or close the dialog. The CustomerReceipt built from the given data in the
 * constructor is the only model: the image, the printout and the PDF all come from it.
 * printReceipt and savePdf report their failures to the user themselves and return false, so
 * callers only need the result.
 */
#include "TCustomerReceiptForm.h"

#include "widgets/ButtonRow.h"
#include "widgets/Dialogs.h"

#include <QLabel>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TCustomerReceiptForm::TCustomerReceiptForm(const TTaxfreeCheckPrint &data, QWidget *parent)
    : ModalDialog(parent), m_receipt(data)
{
    setObjectName(QStringLiteral("TCustomerReceiptForm"));
    setWindowTitle(QStringLiteral("Müşteri Fişi - Ödeme No: %1").arg(data.PaymentNo));

    ReceiptImage = new QLabel(this);
    ReceiptImage->setObjectName(QStringLiteral("ReceiptImage"));
    // The page at a screen resolution, as it comes out of the roll.
    ReceiptImage->setPixmap(QPixmap::fromImage(m_receipt.toImage(120)));
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(ReceiptImage);
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setBackgroundRole(QPalette::Dark);

    btnPrint = new QPushButton(QStringLiteral("Yazdır"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnSavePdf = new QPushButton(QStringLiteral("PDF Kaydet"), this);
    btnSavePdf->setObjectName(QStringLiteral("btnSavePdf"));
    Button_Close = new QPushButton(QStringLiteral("Kapat - ESC"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    // Escape triggers the close button, so it closes the dialog like a click on it.
    setEscapeButton(Button_Close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(rightAlignedButtons({btnPrint, btnSavePdf, Button_Close}));
    // The width follows the rendered page plus 60 pixels for margins and the scroll bar; the
    // height is fixed and longer receipts scroll.
    resize(ReceiptImage->sizeHint().width() + 60, 720);

    connect(btnPrint, &QPushButton::clicked, this, [this] { printReceipt(); });
    connect(btnSavePdf, &QPushButton::clicked, this, [this] { savePdf(); });
    connect(Button_Close, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
}

bool TCustomerReceiptForm::printReceipt(int copies)
{
    // A name that is not installed gives a null QPrinterInfo, which is what sends the search on to
    // the default printer.
    QPrinterInfo target = QPrinterInfo::printerInfo(CustomerReceipt::rollPrinterName());
    if (target.isNull())
        target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        Dialogs::error(this, QStringLiteral("Hata!!!"),
                       QStringLiteral("Yazıcı bulunamadı! Fişi \"PDF Kaydet\" ile dosyaya kaydedebilirsiniz."));
        return false;
    }
    QPrinter printer(target, QPrinter::HighResolution);
    QString error;
    if (!m_receipt.print(printer, copies, &error)) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
        return false;
    }
    return true;
}

bool TCustomerReceiptForm::savePdf(QString fileName)
{
    if (fileName.isEmpty()) {
        fileName = Dialogs::getSaveFileName(this, QStringLiteral("PDF Kaydet"),
                                            QStringLiteral("Fis_%1.pdf").arg(m_receipt.field(QStringLiteral("PaymentNo"))),
                                            QStringLiteral("PDF Dosyaları (*.pdf)"));
        // Cancelling the file dialog returns false without a message, because nothing failed.
        if (fileName.isEmpty())
            return false;
    }
    QString error;
    if (!m_receipt.savePdf(fileName, &error)) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
        return false;
    }
    return true;
}
