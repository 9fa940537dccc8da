#pragma once

// Draws a print layout with a document on any QPainter surface: the preview's
// image, a printer, a PDF file. Positions are layout units (1/96 inch) from
// the top-left corner of the printable area, scaled to the surface.
//
// Invoice lines never vanish: when a document has more lines than fit
// between the row band and the page footer, further pages follow with the
// same layout, the page header and footer repeated on each.

#include "PrintDocument.h"
#include "PrintLayout.h"

#include <QColor>
#include <QFont>
#include <QSize>

class PictureCache;
class QPainter;

// Layout units per inch: one unit is one pixel of a normal (96 ppi)
// display, whatever the display of the machine that prints.
constexpr int kLayoutUnitsPerInch = 96;

// The font of a text or field as the layout names it.
QFont layoutTextFont(const LayoutText &object);
// Its colour (the layout keeps 0x00BBGGRR).
QColor layoutTextColor(const LayoutText &object);

// The page in layout units for a printable area of `printable` device pixels
// at dpix × dpiy (each rounded to the nearest unit).
QSize layoutPageSize(QSize printable, int dpix, int dpiy);

class PrintRenderer
{
public:
    // Lines in the layout preview, which shows field names instead of values.
    static constexpr int PreviewLineCount = 20;

    // pageUnits: the page in layout units (xAVR × yAVR). fieldNames: the
    // layout preview. pictures may be nullptr (pictures are then left out).
    PrintRenderer(const PrintLayout &layout, const PrintDocument &document, QSize pageUnits, bool fieldNames,
                  PictureCache *pictures);

    // Rows between the row band's top and the footer top (or the page
    // bottom when there is no footer), rounded halves to even; 1 for a row
    // height of 0.
    static int linesPerPage(int footerTop, int rowTop, int rowHeight, int pageHeight);

    bool hasRows() const { return m_hasRows; }
    int rowTop() const { return m_rowTop; }
    int rowHeight() const { return m_rowHeight; }
    // At least 1, so that every line gets a place on some page.
    int linesPerPage() const { return m_linesPerPage; }
    int lineCount() const { return m_lineCount; }
    int pageCount() const;

    // Draws page `page` (from 0) on an open painter whose surface is `real`
    // pixels (Real_X × Real_Y) from the origin of the painter.
    void drawPage(QPainter &painter, QSize real, int page);

private:
    struct Scale
    {
        double x = 1;
        double y = 1;
    };
    void drawBand(QPainter &painter, const Scale &scale, const QString &band, int line, int shift);
    void drawText(QPainter &painter, const Scale &scale, const LayoutText &object, const QString &text, int shift);

    const PrintLayout m_layout; // copies: implicitly shared, and never dangling
    const PrintDocument m_document;
    QSize m_page;
    bool m_fieldNames;
    PictureCache *m_pictures;
    bool m_hasRows = false;
    int m_rowTop = 0;
    int m_rowHeight = 0;
    int m_linesPerPage = 1;
    int m_lineCount = 0;
};
