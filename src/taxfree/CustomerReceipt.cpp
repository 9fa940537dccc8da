/*
 * Lays out and draws the customer receipt of a cash refund for an 80 mm roll. receiptTemplate
 * builds a fixed list of lines, and render walks it from top to bottom. It fills each line's
 * [<Name>] fields from field() and the print time, moves a running y down by the height each line
 * used, and draws the QR code of qrText() last. toImage, savePdf and print each set up a painter
 * for the page layout and call render with that device's resolution, so one layout serves the
 * screen, PDF and printer. As a side effect, render records where the QR code landed in m_qrRect.
 */
#include "CustomerReceipt.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <qrencode.h>

#include <memory>

namespace {

// One line of the template. Texts carry fields as [<Name>].
struct Line
{
    // Rule is drawn exactly like Text, Space only moves the pen down, Logo draws a filled band
    // with text on it, and Qr draws the code of qrText().
    enum Kind { Logo, Text, Pair, Rule, Space, Qr };
    Kind kind = Text;
    QString text;            // Text; the label of a Pair
    QString value;           // the value of a Pair
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
    double points = 8;
};

// These helpers fill the Line aggregate in member order. A pair is always 8 points and not bold,
// but render draws its label in bold anyway.
Line text(const QString &t, Qt::Alignment align = Qt::AlignLeft, bool bold = false, double points = 8)
{
    return {Line::Text, t, {}, align, bold, points};
}
Line pair(const QString &label, const QString &value)
{
    return {Line::Pair, label, value, Qt::AlignLeft, false, 8};
}
Line space(double points = 8)
{
    return {Line::Space, {}, {}, Qt::AlignLeft, false, points};
}

// The operator's own lines under the thanks.
const QStringList kOperatorLines = {
    QStringLiteral("QELT TAXFREE HİZMETLERİ A.Ş. - GENEL MÜDÜRLÜK"),
    QStringLiteral("Büyükdere Cad. No: 185 Kat: 7, 34394 Levent / İSTANBUL"),
    QStringLiteral("Tel: +90 212 555 01 80   Faks: +90 212 555 01 81"),
    QStringLiteral("E-posta: iade@qelt.example"),
};

// The list is built again on each render, and its order is the order down the paper. The operator
// lines, the web line and the QR code are appended after the initializer list, so they always
// close the receipt.
QList<Line> receiptTemplate()
{
    QList<Line> lines = {
        {Line::Logo, {}, {}, Qt::AlignHCenter, true, 14},
        text(QStringLiteral("*** CUSTOMER RECEIPT ***"), Qt::AlignHCenter, true, 10),
        text(QStringLiteral("[Date] [Time]"), Qt::AlignRight),
        pair(QStringLiteral("Payment No:"), QStringLiteral("[<PaymentNo>]")),
        pair(QStringLiteral("Operator:  "), QStringLiteral("[<Operator>]")),
        pair(QStringLiteral("Payment Point:"), QStringLiteral("[<PaymentPoint>]")),
        {Line::Rule, QStringLiteral("============================="), {}, Qt::AlignHCenter, false, 8},
        text(QStringLiteral("*** IMMEDIATE CASH ***"), Qt::AlignHCenter),
        space(4),
        text(QStringLiteral("Member Store"), Qt::AlignLeft, true),
        text(QStringLiteral("[<CustomerName>]")),
        text(QStringLiteral("[<ShopName>]")),
        space(4),
        pair(QStringLiteral("Invoice Date:"), QStringLiteral("[<InvoiceDate>]")),
        pair(QStringLiteral("Invoice No:"), QStringLiteral("[<InvoiceNo>]")),
        pair(QStringLiteral("Invoice Total:"), QStringLiteral("[<InvoiceTotal>] ")),
        space(),
        pair(QStringLiteral("Custom:"), QStringLiteral("[<CustomName>]")),
        pair(QStringLiteral("Approve Date:"), QStringLiteral("[<ApproveDate>]")),
        pair(QStringLiteral("Approve No:"), QStringLiteral("[<ApproveNo>]")),
        space(),
        text(QStringLiteral("REFUND TOTAL [<RefundTotal>]"), Qt::AlignHCenter, true, 12),
        space(),
        text(QStringLiteral("I received the invoice/cheque payment in cash as above written")),
        space(),
        text(QStringLiteral("Name Surname:")),
        space(),
        space(),
        text(QStringLiteral("Signature  ____________________________")),
        space(),
        text(QStringLiteral("We thank you for using our Taxfree service and wish you a safe and pleasant journey!"), Qt::AlignHCenter,
             false, 6.5),
        space(6.5),
    };
    for (const QString &line : kOperatorLines)
        lines.append(text(line, Qt::AlignHCenter, false, 6.5));
    lines.append(text(QStringLiteral("[<WebLine>]"), Qt::AlignHCenter, false, 6.5));
    lines.append(space(6));
    lines.append({Line::Qr, {}, {}, Qt::AlignHCenter, false, 8});
    return lines;
}

// The font is sized in pixels, so its size follows the device's dpi alone. For example, 8 points
// at 203 dpi is 8 × 203 / 72 = 22.6, which becomes 23 px, and at 300 dpi it becomes 33 px. qMax
// keeps at least one pixel.
QFont receiptFont(double points, bool bold, int dpi)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qMax(1, qRound(points * dpi / 72.0)));
    font.setBold(bold);
    return font;
}

// A QR module of 4 pixels of a 96 dpi screen.
constexpr double kModuleMm = 4.0 * 25.4 / 96.0;

} // namespace

// Empty text, or text the library cannot encode, gives a matrix of size 0, which render treats as
// no code. Version 0 lets the library pick the smallest version that fits. The lowest bit of each
// data byte marks a dark module, and the unique_ptr frees the library's code on every path.
QrMatrix encodeQr(const QString &text)
{
    QrMatrix matrix;
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return matrix;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_L),
        &QRcode_free);
    if (!code)
        return matrix;
    matrix.size = code->width;
    matrix.modules.resize(qsizetype(code->width) * code->width);
    for (int i = 0; i < code->width * code->width; ++i)
        matrix.modules[i] = (code->data[i] & 1) != 0;
    return matrix;
}

CustomerReceipt::CustomerReceipt(const TTaxfreeCheckPrint &data, const QDateTime &printedAt) : m_data(data), m_printedAt(printedAt) {}

QPageLayout CustomerReceipt::pageLayout()
{
    // A named custom size with ExactMatch keeps the 80 × 297 mm page from being snapped to a
    // standard paper size.
    return QPageLayout(QPageSize(QSizeF(80, 297), QPageSize::Millimeter, QStringLiteral("Rulo 80 mm"), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(4, 1, 4, 1), QPageLayout::Millimeter);
}

QString CustomerReceipt::field(const QString &name) const
{
    const TTaxfreeCheckPrint &d = m_data;
    // A name that is not in the table yields an empty string, so that field drops out of its
    // printed line.
    const QHash<QString, QString> fields = {
        {QStringLiteral("PaymentPoint"), d.PaymentPoint}, {QStringLiteral("PaymentNo"), d.PaymentNo},
        {QStringLiteral("Operator"), d.Operator},         {QStringLiteral("CustomerName"), d.CustomerName},
        {QStringLiteral("ShopName"), d.ShopName},         {QStringLiteral("InvoiceDate"), d.InvoiceDate},
        {QStringLiteral("InvoiceNo"), d.InvoiceNo},       {QStringLiteral("InvoiceTotal"), d.InvoiceTotal},
        {QStringLiteral("CustomName"), d.CustomName},     {QStringLiteral("ApproveDate"), d.ApproveDate},
        {QStringLiteral("ApproveNo"), d.ApproveNo},       {QStringLiteral("RefundTotal"), d.RefundTotal},
        // The QR code carries the payment number; the server's web address is the footer's web line.
        {QStringLiteral("WebAdress"), d.PaymentNo},       {QStringLiteral("WebLine"), d.WebAdress},
    };
    return fields.value(name);
}

void CustomerReceipt::render(QPainter &painter, int dpi) const
{
    // The area is the page less its margins, 72 × 295 mm. At 203 dpi that is about 8 px per mm, so
    // about 575 px wide.
    const double pxPerMm = dpi / 25.4;
    const QRectF area(0, 0, 72 * pxPerMm, 295 * pxPerMm);
    // Fields are put in as plain text: nothing in a field is read as a field or an expression.
    static const QRegularExpression fieldPattern(QStringLiteral("\\[<(\\w+)>\\]"));
    // Fields are replaced in one left-to-right pass that copies the pieces between matches, so an
    // inserted value is never scanned for further [<Name>] patterns. [Date] and [Time] are plain
    // replacements made afterwards.
    const auto fill = [this](const QString &t) {
        QString out;
        qsizetype last = 0;
        for (auto it = fieldPattern.globalMatch(t); it.hasNext();) {
            const auto m = it.next();
            out += t.mid(last, m.capturedStart() - last) + field(m.captured(1));
            last = m.capturedEnd();
        }
        out += t.mid(last);
        out.replace(QStringLiteral("[Date]"), m_printedAt.toString(QStringLiteral("dd.MM.yyyy")));
        out.replace(QStringLiteral("[Time]"), m_printedAt.toString(QStringLiteral("HH:mm:ss")));
        return out;
    };

    painter.save();
    painter.setPen(Qt::black);
    double y = 0;
    const double gap = 0.6 * pxPerMm;
    const double labelWidth = 26 * pxPerMm;
    for (const Line &line : receiptTemplate()) {
        const QFont font = receiptFont(line.points, line.bold, dpi);
        const QFontMetricsF metrics(font, painter.device());
        switch (line.kind) {
        case Line::Space: y += metrics.height() * 0.6; break;
        case Line::Logo: {
            // The band is 12 mm tall and spans the full width. The pen goes back to black
            // afterwards because every later line draws with the current pen.
            const QRectF band(area.left(), y, area.width(), 12 * pxPerMm);
            painter.fillRect(band, Qt::black);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(band, Qt::AlignCenter, QStringLiteral("QELT TAXFREE"));
            painter.setPen(Qt::black);
            y += band.height() + 2 * gap;
            break;
        }
        case Line::Rule:
        case Line::Text: {
            painter.setFont(font);
            QRectF used;
            painter.drawText(QRectF(area.left(), y, area.width(), area.bottom() - y), int(line.align) | Qt::TextWordWrap,
                             fill(line.text), &used);
            // Taking the larger of the drawn height and one line height means an empty field still
            // keeps a line of space.
            y += qMax(used.height(), metrics.height()) + gap;
            break;
        }
        case Line::Pair: {
            // The label is not filled and sits in a fixed 26 mm column. The value wraps in the
            // remaining width, so a long value grows the line downward.
            painter.setFont(receiptFont(line.points, true, dpi));
            painter.drawText(QRectF(area.left(), y, labelWidth, metrics.height()), Qt::AlignLeft, line.text);
            painter.setFont(font);
            QRectF used;
            painter.drawText(QRectF(area.left() + labelWidth, y, area.width() - labelWidth, area.bottom() - y),
                             Qt::AlignLeft | Qt::TextWordWrap, fill(line.value), &used);
            y += qMax(used.height(), metrics.height()) + gap;
            break;
        }
        case Line::Qr: {
            // The code is encoded again on every render. An empty matrix skips the QR line and
            // leaves m_qrRect as it was.
            const QrMatrix matrix = qr();
            if (matrix.isEmpty())
                break;
            // A module is 4/96 inch, about 1.06 mm, at any dpi. A 21-module code is therefore
            // about 22.2 mm wide, and at 300 dpi each module is about 12.5 px.
            const double module = kModuleMm * pxPerMm;
            const double side = module * matrix.size;
            // The code itself has no quiet zone; four white modules above keep it readable.
            y += 4 * module;
            const QPointF origin(area.left() + (area.width() - side) / 2, y);
            for (int row = 0; row < matrix.size; ++row) {
                for (int col = 0; col < matrix.size; ++col) {
                    if (matrix.dark(col, row))
                        painter.fillRect(QRectF(origin.x() + col * module, origin.y() + row * module, module, module), Qt::black);
                }
            }
            // This rectangle is in the painter's current coordinates. toImage shifts it into image
            // pixels afterwards.
            m_qrRect = QRectF(origin, QSizeF(side, side));
            y += side + gap;
            break;
        }
        }
    }
    painter.restore();
}

QImage CustomerReceipt::toImage(int dpi) const
{
    const QPageLayout layout = pageLayout();
    // fullRectPixels covers the whole page, and paintRectPixels covers the part inside the
    // margins. Translating by the latter's corner puts render's origin at the margins.
    const QRect page = layout.fullRectPixels(dpi);
    QImage image(page.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect paint = layout.paintRectPixels(dpi);
    painter.translate(paint.topLeft());
    render(painter, dpi);
    m_qrRect.translate(paint.topLeft());
    return image;
}

bool CustomerReceipt::savePdf(const QString &fileName, QString *error) const
{
    // The writer's 300 dpi is passed to render, so fonts and modules keep their millimetre sizes.
    // After drawing, the result of painter.end() reports whether the file was finished.
    QPdfWriter writer(fileName);
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Customer Receipt %1").arg(m_data.PaymentNo));
    writer.setCreator(QStringLiteral("Qelt Enterprise Studio"));
    if (!writer.setPageLayout(pageLayout())) {
        *error = QStringLiteral("Fiş sayfası ayarlanamadı.");
        return false;
    }
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = QStringLiteral("PDF dosyası yazılamadı: %1").arg(fileName);
        return false;
    }
    render(painter, writer.resolution());
    return painter.end();
}

bool CustomerReceipt::print(QPrinter &printer, int copies, QString *error) const
{
    // With fullPage off, the painter's origin is the printable area, which is the origin render
    // expects. The first failure stops the loop. A count of zero or less prints nothing and
    // returns true.
    printer.setPageLayout(pageLayout());
    printer.setFullPage(false);
    for (int copy = 0; copy < copies; ++copy) {
        QPainter painter;
        if (!painter.begin(&printer)) {
            *error = QStringLiteral("Yazıcı kullanılamıyor: %1").arg(printer.printerName());
            return false;
        }
        render(painter, printer.resolution());
        if (!painter.end()) {
            *error = QStringLiteral("Yazdırma tamamlanamadı.");
            return false;
        }
    }
    return true;
}
