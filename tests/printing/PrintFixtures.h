/*
 * Hand-built print layouts and documents for the print tests: text() and field() make one layout
 * text each, invoiceLayout() puts a fixed header title, footer text and the given fields into a
 * PrintLayout, and invoiceWithLines() makes a VAT-off invoice with numbered lines.
 */
#pragma once

// Small layouts and documents the print tests build by hand.

#include "PrintLayout.h"
#include "VelstorDocumentRecords.h"

namespace printtest {

inline LayoutText text(const QString &band, int top, int left, int width, const QString &content,
                       int alignment = AlignLeftText)
{
    LayoutText t;
    // The rect is top, left, height, width, so every text is 20 high.
    t.rect = {top, left, 20, width};
    t.hint = band;
    t.fontName = QStringLiteral("Arial");
    t.fontSize = 10;
    t.alignment = alignment;
    t.lines = QStringList{content};
    return t;
}

inline LayoutText field(const QString &band, int top, int left, int width, const QString &name, int alignment = AlignLeftText)
{
    LayoutText t = text(band, top, left, width, name, alignment);
    // Unlike text(), a field carries the name R0 and the lines name, "0", band; invoiceLayout
    // renames it by its position.
    t.name = QStringLiteral("R0");
    t.lines = QStringList{name, QStringLiteral("0"), band};
    return t;
}

// Page header 0–100 with a title, a row band at rowTop of rowHeight, a page
// footer at footerTop with a closing text, and the given record fields.
inline PrintLayout invoiceLayout(int rowTop, int rowHeight, int footerTop, const QList<LayoutText> &fields)
{
    PrintLayout l;
    l.pHeader = LayoutRect{8, 8, 90, 700};
    l.pFooter = LayoutRect{footerTop, 8, 60, 700};
    l.recordBands.insert(0, LayoutRect{rowTop, 8, rowHeight, 700});
    l.texts.insert(0, text(QStringLiteral("PHeader"), 20, 40, 300, QStringLiteral("VATOFF FATURASI")));
    l.texts.insert(1, text(QStringLiteral("PFooter"), footerTop + 10, 40, 300, QStringLiteral("TEŞEKKÜRLER")));
    for (int i = 0; i < fields.size(); ++i) {
        LayoutText f = fields.at(i);
        // Fields are named R0, R1 and so on in order, replacing any name they carried.
        f.name = QStringLiteral("R%1").arg(i);
        l.recordFields.insert(i, f);
    }
    l.setCountsFromContents();
    // Set after setCountsFromContents, so this value replaces whatever that derived.
    l.rootChildCount = 20;
    return l;
}

inline TVatoffInvoice invoiceWithLines(int lines)
{
    TVatoffInvoice invoice;
    invoice.InvoiceSerial = QStringLiteral("VA");
    invoice.InvoiceNo = QStringLiteral("004512");
    invoice.InvoiceDate = QDate(2024, 3, 15);
    invoice.TouristNameSurname = QStringLiteral("ANNA SCHMIDT");
    invoice.TouristPassportId = QStringLiteral("C01X00T47");
    invoice.CustomerName = QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş.");
    for (int i = 0; i < lines; ++i) {
        TVatoffInvoiceProduct line;
        line.ProductCode = QStringLiteral("DR-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        line.ProductName = QStringLiteral("DERİ CEKET %1").arg(i + 1);
        line.ProductQuantity = 1;
        line.ProductUnitPrice = 1234.5 + i;
        line.ProductVatRate = 20;
        line.LineTotal = 1234.5 + i;
        invoice.InvoiceProducts.append(line);
    }
    // The total is 1234.5 per line, e.g. 3 lines give 3703.5.
    invoice.InvoiceTotal = 1234.5 * lines;
    return invoice;
}

} // namespace printtest
