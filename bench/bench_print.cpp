// Drawing a 20-line VAT-off invoice page with the demo layout: to the
// preview's image and to a PDF file (the printer's path). Goal: at most
// 20 ms a page on this kind of machine.
//
//     QT_QPA_PLATFORM=offscreen build/bench/bench_print [rounds]

#include "BenchTiming.h"
#include "DemoPrintForms.h"
#include "PrintDocument.h"
#include "PrintLayout.h"
#include "PrintOutput.h"
#include "PrintRenderer.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

TVatoffInvoice twentyLineInvoice()
{
    TVatoffInvoice invoice;
    invoice.InvoiceSerial = QStringLiteral("VA");
    invoice.InvoiceNo = QStringLiteral("004512");
    invoice.InvoiceDate = QDate(2024, 3, 15);
    invoice.CustomerName = QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş.");
    invoice.ShopName = QStringLiteral("BEYOĞLU MAĞAZASI");
    invoice.TouristNameSurname = QStringLiteral("ANNA SCHMIDT");
    invoice.TouristPassportId = QStringLiteral("C01X00T47");
    invoice.NationCountry = QStringLiteral("ALMANYA");
    invoice.CustomName = QStringLiteral("İSTANBUL HAVALİMANI");
    invoice.LeavingDate = QDate(2024, 3, 18);
    for (int i = 0; i < 20; ++i) {
        TVatoffInvoiceProduct line;
        line.ProductCode = QStringLiteral("DR-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        line.ProductName = QStringLiteral("DERİ CEKET MODEL %1").arg(i + 1);
        line.ProductQuantity = 1 + i % 3;
        line.ProductUnitName = QStringLiteral("ADET");
        line.ProductUnitPrice = 1250.75 + i * 10;
        line.ProductVatRate = 20;
        line.LineTotal = line.ProductQuantity * line.ProductUnitPrice;
        invoice.InvoiceTotal += line.LineTotal;
        invoice.InvoiceProducts.append(line);
    }
    invoice.InvoiceGrandTotal = invoice.InvoiceTotal;
    invoice.InvoiceGrandTotalLetters = QStringLiteral("ElliBinYüzOnBeş TL Sıfır Kr.");
    return invoice;
}

} // namespace

int main(int argc, char **argv)
{
    bench::pinAllocator();
    QApplication app(argc, argv);
    // Here a single round is allowed; with no argument there are 30.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QString error;
    const std::optional<PrintLayout> layout = readPrintLayout(DemoPrintForms::layoutOf(2), &error);
    // An unreadable layout prints the reader's error and exits 1 before anything is timed.
    if (!layout) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const TVatoffInvoice invoice = twentyLineInvoice();
    const PrintDocument document = PrintDocument::of(invoice);
    QTemporaryDir dir;
    const QString pdfFile = dir.filePath(QStringLiteral("bench.pdf"));

    // The image has the same size as the page units, so the preview draws one unit per pixel.
    const QSize units(794, 1123);
    QImage image(units, QImage::Format_RGB32);
    int pages = 0;
    std::vector<bench::Variant> variants;
    // Each run clears the image and draws page 0 only. `pages` is taken from the renderer, so it
    // reflects the last preview run.
    variants.push_back({"page to preview image (794x1123)", [&] {
                            image.fill(Qt::white);
                            QPainter painter(&image);
                            PrintRenderer renderer(*layout, document, units, false, nullptr);
                            renderer.drawPage(painter, units, 0);
                            pages = renderer.pageCount();
                        }});
    // A new PDF printer is built in every run, so opening the file is part of the time. The
    // renderer factory receives the page units the printer reports, rather than the preview's
    // units.
    variants.push_back({"page to PDF file (1200 dpi)", [&] {
                            const std::unique_ptr<QPrinter> printer = makePdfPrinter(QString::fromLatin1(kNoPrinterName), pdfFile);
                            QString failure;
                            printPages(*printer,
                                       [&](QSize pageUnits) {
                                           return std::make_unique<PrintRenderer>(*layout, document, pageUnits, false, nullptr);
                                       },
                                       {}, &failure);
                        }});
    bench::runRounds(variants, rounds);
    // The page count comes from the last preview run, not from the PDF output.
    std::printf("20-line VAT-off invoice, %d page(s), %d rounds\n", pages, rounds);
    bench::report(variants, 0);
    return 0;
}
