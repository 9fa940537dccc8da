/*
 * Draws a print layout on a painter by scaling layout units to the surface's pixels, one axis at a
 * time. The constructor takes the last record band as the row band and works out how many rows fit
 * above the page footer, or above the page bottom when there is no footer. pageCount and drawPage
 * then cut the document's lines into pages of that many rows. drawPage draws the page header, the
 * page footer and one row band per line of the page, and drawBand places each band's texts, fields
 * and pictures through drawText or the picture cache.
 */
#include "PrintRenderer.h"

#include "PictureCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

QSize layoutPageSize(QSize printable, int dpix, int dpiy)
{
    // A resolution of 0 or less counts as 150 dpi, so the division always has a divisor; for
    // example 1200 pixels at 150 dpi give 1200 × 96 / 150 = 768 units.
    dpix = dpix > 0 ? dpix : 150;
    dpiy = dpiy > 0 ? dpiy : 150;
    return {int(std::lround(double(printable.width()) * kLayoutUnitsPerInch / dpix)),
            int(std::lround(double(printable.height()) * kLayoutUnitsPerInch / dpiy))};
}

PrintRenderer::PrintRenderer(const PrintLayout &layout, const PrintDocument &document, QSize pageUnits, bool fieldNames,
                             PictureCache *pictures)
    : m_layout(layout), m_document(document), m_page(pageUnits), m_fieldNames(fieldNames), m_pictures(pictures)
{
    // An unusable layout keeps the defaults: no rows, one line per page and no lines, so pageCount
    // gives 1 and drawPage draws nothing.
    if (!layout.isUsable())
        return;
    // The row is the record band read last (the highest index present).
    if (!layout.recordBands.isEmpty()) {
        const LayoutRect &row = layout.recordBands.last();
        m_hasRows = true;
        m_rowTop = row.top;
        m_rowHeight = row.height;
    }
    // A footer top of 0 stands for no footer, which linesPerPage takes as the page bottom; qMax
    // keeps at least one line per page when the row band sits at or below the footer.
    const int footerTop = layout.pFooter ? layout.pFooter->top : 0;
    m_linesPerPage = qMax(1, linesPerPage(footerTop, m_rowTop, m_rowHeight, m_page.height()));
    m_lineCount = fieldNames ? PreviewLineCount : document.lineCount();
}

int PrintRenderer::linesPerPage(int footerTop, int rowTop, int rowHeight, int pageHeight)
{
    if (rowHeight == 0)
        return 1;
    // Example: footer top 700, row top 200 and row height 20 give 500 / 20 = 25 lines; 250 / 100 =
    // 2.5 gives 2 and 350 / 100 = 3.5 gives 4.
    const double rows = double(footerTop > 0 ? footerTop - rowTop : pageHeight - rowTop) / rowHeight;
    return int(std::nearbyint(rows)); // the default rounding mode takes halves to even
}

int PrintRenderer::pageCount() const
{
    // Ceiling division: 45 lines at 20 per page give (45 + 19) / 20 = 3 pages; without a row band
    // no line is drawn, so one page is enough.
    if (!m_hasRows || m_lineCount <= m_linesPerPage)
        return 1;
    return (m_lineCount + m_linesPerPage - 1) / m_linesPerPage;
}

void PrintRenderer::drawPage(QPainter &painter, QSize real, int page)
{
    if (!m_layout.isUsable() || m_page.width() <= 0 || m_page.height() <= 0)
        return;
    // Device pixels per layout unit on each axis: 1200 pixels over a page 768 units wide give
    // 1.5625.
    const Scale scale{double(real.width()) / m_page.width(), double(real.height()) / m_page.height()};
    // save and restore keep the font, pen and clipping that drawText sets from reaching the
    // caller's painter.
    painter.save();
    // Only the page header, the page footer and band "0" are drawn; the header and footer keep
    // their own positions (shift 0, no line) on every page.
    drawBand(painter, scale, QStringLiteral("PHeader"), -1, 0);
    drawBand(painter, scale, QStringLiteral("PFooter"), -1, 0);
    if (m_hasRows) {
        // On a page past the last line, first is at least m_lineCount, so only the header and
        // footer appear; each line is shifted down by its place on the page times the row height.
        const int first = page * m_linesPerPage;
        const int last = qMin(m_lineCount, first + m_linesPerPage);
        for (int line = first; line < last; ++line)
            drawBand(painter, scale, QStringLiteral("0"), line, (line - first) * m_rowHeight);
    }
    painter.restore();
}

void PrintRenderer::drawBand(QPainter &painter, const Scale &scale, const QString &band, int line, int shift)
{
    for (const LayoutText &text : m_layout.texts) {
        if (text.hint == band)
            drawText(painter, scale, text, text.firstLine(), shift);
    }
    // Fields are matched by band code and named by their first line, trimmed; in the layout
    // preview that name is drawn instead of the document's value.
    for (const LayoutText &field : m_layout.recordFields) {
        if (field.hint != band)
            continue;
        const QString name = field.firstLine().trimmed();
        // Line bands take a field from the line record first, the header otherwise.
        drawText(painter, scale, field, m_fieldNames ? name : m_document.fieldText(name, band == QLatin1String("0") ? line : -1),
                 shift);
    }
    // Pictures are left out when the layout counts none or no cache was given.
    if (m_layout.bitmapCount <= 0 || !m_pictures)
        return;
    for (const LayoutPicture &picture : m_layout.pictures) {
        if (picture.hint != band)
            continue;
        // QRect's corner form includes both corners, hence the − 1 on the right and bottom, so the
        // target spans exactly the rounded width and height.
        const QRect target(QPoint(int(std::lround(picture.rect.left * scale.x)), int(std::lround((picture.rect.top + shift) * scale.y))),
                           QPoint(int(std::lround(picture.rect.right() * scale.x)) - 1,
                                  int(std::lround((picture.rect.bottom() + shift) * scale.y)) - 1));
        // Decoded no larger than it is drawn on this device.
        const QSize drawn = painter.transform().mapRect(QRectF(target)).toAlignedRect().size();
        // An empty drawn size is passed as an invalid QSize; a null image drops only that picture,
        // not the rest of the band.
        const QImage image = m_pictures->image(picture, drawn.isEmpty() ? QSize() : drawn);
        if (image.isNull())
            continue;
        painter.drawImage(target, image);
    }
}

QColor layoutTextColor(const LayoutText &object)
{
    const quint32 c = object.fontColor;
    // The low byte is red: 0x000000FF gives pure red and 0x00FF0000 pure blue.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QFont layoutTextFont(const LayoutText &object)
{
    // An empty font name falls back to Arial, and a size below 1 point becomes 1.
    QFont font(object.fontName.isEmpty() ? QStringLiteral("Arial") : object.fontName);
    font.setPointSize(qMax(1, object.fontSize));
    font.setBold(object.bold());
    font.setItalic(object.italic());
    font.setUnderline(object.underline());
    font.setStrikeOut(object.strikeOut());
    return font;
}

void PrintRenderer::drawText(QPainter &painter, const Scale &scale, const LayoutText &object, const QString &text, int shift)
{
    const LayoutRect &r = object.rect;
    // Each edge is rounded on its own, so boxes that meet in layout units also meet in pixels.
    const int top = int(std::lround((r.top + shift) * scale.y));
    const int left = int(std::lround(r.left * scale.x));
    const int right = int(std::lround(r.right() * scale.x));
    const int bottom = int(std::lround((r.bottom() + shift) * scale.y));
    const QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
    painter.setClipping(false);
    // The box is filled white before the empty check, so even an empty text blanks whatever lies
    // under it.
    painter.fillRect(box, Qt::white);
    if (text.isEmpty())
        return;
    painter.setFont(layoutTextFont(object));
    painter.setPen(layoutTextColor(object));
    const QFontMetrics metrics = painter.fontMetrics();
    const int scaledWidth = int(std::lround(r.width * scale.x));
    int offset = 0;
    // Right alignment leaves 4 pixels before the box's right edge; centring splits the spare
    // width, so a box of 200 pixels with text of 120 gives an offset of 40.
    if (object.alignment == AlignRightText)
        offset = scaledWidth - metrics.horizontalAdvance(text) - 4;
    else if (object.alignment == AlignCenterText)
        offset = (scaledWidth - metrics.horizontalAdvance(text)) / 2;
    // Clipping to the box keeps long values off their neighbours and is switched off again
    // afterwards; the baseline is the box top plus the font ascent.
    painter.setClipRect(box);
    painter.drawText(QPoint(left + offset, top + metrics.ascent()), text);
    painter.setClipping(false);
}
