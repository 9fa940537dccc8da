#pragma once

// The customer receipt of a cash refund, laid out for an 80 mm roll: a small
// template of lines with [<Name>] fields filled from the server's ready
// texts, drawn with QPainter on any surface (screen image, printer, PDF),
// with the payment number as a QR code at the bottom.

#include "VelstorDocumentRecords.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QVector>

class QPainter;
class QPrinter;

// One QR code as modules (true = dark), row by row; empty when the text cannot be encoded.
struct QrMatrix
{
    int size = 0;
    QVector<bool> modules;
    bool dark(int x, int y) const { return modules.at(y * size + x); }
    bool isEmpty() const { return size == 0; }
};
// Error level L, 8-bit data, the smallest version that holds the text.
QrMatrix encodeQr(const QString &text);

class CustomerReceipt
{
public:
    explicit CustomerReceipt(const TTaxfreeCheckPrint &data, const QDateTime &printedAt = QDateTime::currentDateTime());

    // 80 × 297 mm, 4 mm left and right, 1 mm top and bottom.
    static QPageLayout pageLayout();
    // Printer of the receipts when it is installed.
    static QString rollPrinterName() { return QStringLiteral("XP-80C"); }

    // The template's fields ("PaymentNo", …) and their texts.
    QString field(const QString &name) const;
    QString qrText() const { return field(QStringLiteral("WebAdress")); }
    QrMatrix qr() const { return encodeQr(qrText()); }

    // Draws the receipt into the page's printable area of a painter on a
    // device of the given resolution, from the area's top-left corner.
    void render(QPainter &painter, int dpi) const;
    // Where the QR code was drawn by the last render, in device pixels.
    QRectF qrRect() const { return m_qrRect; }

    // The whole page, white, at a resolution.
    QImage toImage(int dpi) const;
    bool savePdf(const QString &fileName, QString *error) const;
    // Prints `copies` times, one job each, as the roll printer cuts each.
    bool print(QPrinter &printer, int copies, QString *error) const;

private:
    TTaxfreeCheckPrint m_data;
    QDateTime m_printedAt;
    mutable QRectF m_qrRect;
};
