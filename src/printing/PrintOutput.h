#pragma once

// Printers and PDF files as surfaces of the print renderer. A PDF is made on
// the page of the chosen printer (size, orientation, printable area) with
// that printer's offset, so it is exactly what the printer would print.

#include "PrintRenderer.h"

#include <QPageLayout>
#include <QPointF>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

// The name under which the page and offset of "no printer" are kept when
// the machine has no printer installed: the PDF page (A4, whole sheet printable).
extern const char *const kNoPrinterName;

// Installed printers, the default first; kNoPrinterName when there are none.
QStringList printerChoices();
// The page of a printer choice (A4 portrait, no margins for kNoPrinterName).
QPageLayout printerPageLayout(const QString &printerName);
// A printer for a choice: the installed printer, or a PDF printer on its page.
std::unique_ptr<QPrinter> makePrinter(const QString &printerName);
// A PDF printer on the page of a printer choice, writing to fileName.
std::unique_ptr<QPrinter> makePdfPrinter(const QString &printerName, const QString &fileName);

// The page of a printer in layout units (xAVR × yAVR), its printable area in
// device pixels (Real_X × Real_Y) and its resolution (dpix × dpiy).
struct PrinterPage
{
    QSize units;
    QSize real;
    int dpix = 150;
    int dpiy = 150;
};
PrinterPage printerPage(QPrinter &printer);

// Draws every page of the renderer on an open painter whose origin is the
// printable area's corner, shifted by offsetMm; newPage starts each page
// after the first and may refuse (false stops the drawing).
bool drawPages(QPainter &painter, PrintRenderer &renderer, const PrinterPage &page, QPointF offsetMm,
               const std::function<bool()> &newPage);

// Draws the pages the renderer maker gives for this page on the printer,
// shifted by offsetMm; false with *error when the printer cannot be used
// (the job is then aborted).
using RendererMaker = std::function<std::unique_ptr<PrintRenderer>(QSize pageUnits)>;
bool printPages(QPrinter &printer, const RendererMaker &makeRenderer, QPointF offsetMm, QString *error);

// A calibration page: a frame 10 mm inside the printable area with marks
// every 10 mm and the current offset, so that the user measures the shift.
bool printCalibrationPage(QPrinter &printer, QPointF offsetMm, QString *error);

// The system print dialog; in the dialogs' test mode, the next queued answer
// (default: cancel), without opening anything; an answer with a file prints
// into that file, as "print to file" in the dialog does.
bool askPrinter(QWidget *parent, QPrinter *printer);
void queuePrinterAnswer(bool accept, const QString &toFile = {});
