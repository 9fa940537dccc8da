/*
 * Sends rendered layouts to a printer or to PDF. makePrinter and makePdfPrinter build the
 * QPrinter; any name that is not an installed printer falls back to PDF output with the
 * printerPageLayout page. printerPage reads the device's resolution and printable size. printPages
 * gets a renderer sized to that page from the RendererMaker and lets drawPages paint every page,
 * shifted by a millimetre offset. printCalibrationPage draws a frame and scale with the same
 * offset so that the offset can be measured on paper. askPrinter shows the print dialog, or in
 * Dialogs' test mode answers from a queue filled by queuePrinterAnswer.
 */
#include "PrintOutput.h"

#include "widgets/Dialogs.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QQueue>

#include <cmath>

// Offered when the system lists no printer. Like any name that is not installed, it leads to PDF
// output on an A4 page.
const char *const kNoPrinterName = "PDF";

namespace {

// Whether the print dialog is confirmed, and the file it prints to when the user chose one.
QQueue<std::pair<bool, QString>> &printerAnswers()
{
    // A function-local static, so the queue exists before any test enqueues; answers are used
    // first in, first out.
    static QQueue<std::pair<bool, QString>> answers;
    return answers;
}

double pixelsOfMm(double mm, int dpi)
{
    // There are 25.4 mm to the inch, so 10 mm at 600 dpi is 10 × 600 / 25.4 ≈ 236.2 pixels.
    return mm * dpi / 25.4;
}

} // namespace

QStringList printerChoices()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString preferred = QPrinterInfo::defaultPrinterName();
    // The default printer moves to the front only when it is also listed; removeAll also drops any
    // duplicates of it.
    if (!preferred.isEmpty() && names.removeAll(preferred) > 0)
        names.prepend(preferred);
    if (names.isEmpty())
        names.append(QString::fromLatin1(kNoPrinterName));
    return names;
}

QPageLayout printerPageLayout(const QString &printerName)
{
    // Only an installed printer gives its own layout; any other name gets A4 portrait in
    // millimetres with zero margins.
    if (QPrinterInfo::availablePrinterNames().contains(printerName)) {
        QPrinter printer(QPrinterInfo::printerInfo(printerName), QPrinter::HighResolution);
        return printer.pageLayout();
    }
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

std::unique_ptr<QPrinter> makePrinter(const QString &printerName)
{
    if (QPrinterInfo::availablePrinterNames().contains(printerName))
        return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(printerName), QPrinter::HighResolution);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    // With full page off, pageRect is the printable area inside the margins, which is what
    // printerPage measures.
    printer->setFullPage(false);
    printer->setPageLayout(printerPageLayout(printerName));
    return printer;
}

std::unique_ptr<QPrinter> makePdfPrinter(const QString &printerName, const QString &fileName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setFullPage(false);
    printer->setPageLayout(printerPageLayout(printerName));
    printer->setOutputFileName(fileName);
    printer->setCreator(QStringLiteral("Qelt Enterprise Studio"));
    return printer;
}

PrinterPage printerPage(QPrinter &printer)
{
    PrinterPage page;
    // A non-positive logical DPI leaves PrinterPage's own default in place.
    if (printer.logicalDpiX() > 0)
        page.dpix = printer.logicalDpiX();
    if (printer.logicalDpiY() > 0)
        page.dpiy = printer.logicalDpiY();
    page.real = printer.pageRect(QPrinter::DevicePixel).size().toSize();
    // layoutPageSize converts the pixel size at the device's DPI into the layout units the
    // renderer is built for.
    page.units = layoutPageSize(page.real, page.dpix, page.dpiy);
    return page;
}

bool drawPages(QPainter &painter, PrintRenderer &renderer, const PrinterPage &page, QPointF offsetMm,
               const std::function<bool()> &newPage)
{
    painter.save();
    // The offset is applied once for all pages; save and restore keep it out of the caller's
    // painter state.
    painter.translate(pixelsOfMm(offsetMm.x(), page.dpix), pixelsOfMm(offsetMm.y(), page.dpiy));
    for (int p = 0; p < renderer.pageCount(); ++p) {
        // newPage is called only between pages, because QPainter::begin has already opened the
        // first one.
        if (p > 0 && !newPage()) {
            painter.restore();
            return false;
        }
        // The renderer's pageCount decides how many pages are drawn, each into the printable size.
        renderer.drawPage(painter, page.real, p);
    }
    painter.restore();
    return true;
}

bool printPages(QPrinter &printer, const RendererMaker &makeRenderer, QPointF offsetMm, QString *error)
{
    const PrinterPage page = printerPage(printer);
    // The renderer is made after the page is measured, so its layout uses the device's real
    // printable size.
    std::unique_ptr<PrintRenderer> renderer = makeRenderer(page.units);
    QPainter painter;
    // A missing renderer and a failed begin share one message, worded for PDF or for a printer
    // according to the output format.
    if (!renderer || !painter.begin(&printer)) {
        if (error)
            *error = printer.outputFormat() == QPrinter::PdfFormat
                         ? QStringLiteral("PDF dosyası yazılamadı: %1").arg(printer.outputFileName())
                         : QStringLiteral("Yazıcı kullanılamıyor: %1").arg(printer.printerName());
        return false;
    }
    if (!drawPages(painter, *renderer, page, offsetMm, [&printer] { return printer.newPage(); })) {
        // abort cancels the job, so a half-drawn document is not sent on.
        printer.abort();
        if (error)
            *error = QStringLiteral("Yazdırma işlemi yarıda kaldı.");
        return false;
    }
    // end() finishes the job, and its failure is reported apart from an interrupted one.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Yazdırma işlemi tamamlanamadı.");
        return false;
    }
    return true;
}

bool printCalibrationPage(QPrinter &printer, QPointF offsetMm, QString *error)
{
    const PrinterPage page = printerPage(printer);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("Yazıcı kullanılamıyor: %1").arg(printer.printerName());
        return false;
    }
    painter.translate(pixelsOfMm(offsetMm.x(), page.dpix), pixelsOfMm(offsetMm.y(), page.dpiy));
    const double mmX = pixelsOfMm(1, page.dpix);
    const double mmY = pixelsOfMm(1, page.dpiy);
    QPen pen(Qt::black);
    // The pen is 0.2 mm wide, but never thinner than one device pixel.
    pen.setWidthF(qMax(1.0, mmX * 0.2));
    painter.setPen(pen);
    // The frame sits 10 mm inside each edge of the printable area, before the offset shift moves
    // it.
    const QRectF frame(10 * mmX, 10 * mmY, page.real.width() - 20 * mmX, page.real.height() - 20 * mmY);
    painter.drawRect(frame);
    // Marks every 10 mm along the top and the left edge of the frame, longer every 50 mm.
    for (double x = 0; x <= frame.width(); x += 10 * mmX) {
        // x / mmX is the distance in mm, and the 0.5 absorbs rounding: at 50.0000001 mm, fmod
        // gives 0.5, so the 5 mm mark; at 40 mm it gives 40.5, so the 2.5 mm mark.
        const double length = std::fmod(x / mmX + 0.5, 50.0) < 1.0 ? 5 : 2.5;
        painter.drawLine(QPointF(frame.left() + x, frame.top()), QPointF(frame.left() + x, frame.top() + length * mmY));
    }
    for (double y = 0; y <= frame.height(); y += 10 * mmY) {
        const double length = std::fmod(y / mmY + 0.5, 50.0) < 1.0 ? 5 : 2.5;
        painter.drawLine(QPointF(frame.left(), frame.top() + y), QPointF(frame.left() + length * mmX, frame.top() + y));
    }
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    painter.setFont(font);
    painter.drawText(QRectF(frame.left() + 15 * mmX, frame.top() + 15 * mmY, 150 * mmX, 30 * mmY), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Kalibrasyon sayfası: çerçeve, yazdırılabilir alanın kenarından 10 mm içeride olmalıdır.\n"
                                    "Kaydırma X: %1 mm, Y: %2 mm")
                         .arg(QLocale(QLocale::Turkish).toString(offsetMm.x(), 'f', 1),
                              QLocale(QLocale::Turkish).toString(offsetMm.y(), 'f', 1)));
    // Success is the result of end(); a failed end sets no error text.
    return painter.end();
}

bool askPrinter(QWidget *parent, QPrinter *printer)
{
    // In test mode no dialog is shown, and an empty queue counts as a cancelled dialog.
    if (Dialogs::testMode()) {
        if (printerAnswers().isEmpty())
            return false;
        const auto [accept, file] = printerAnswers().dequeue();
        // An accepted answer with a file turns the printer into PDF output to that file; one
        // without a file leaves the printer as it was.
        if (accept && !file.isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
        }
        return accept;
    }
    QPrintDialog dialog(printer, parent);
    // The dialog edits the given printer directly, so the user's choices are already on it when it
    // is accepted.
    return dialog.exec() == QDialog::Accepted;
}

void queuePrinterAnswer(bool accept, const QString &toFile)
{
    // Each call queues the answer for one later askPrinter call in test mode.
    printerAnswers().enqueue({accept, toFile});
}
