/*
 * Lays out a TabularReport on the pages of a paged paint device and writes it as an A4 PDF.
 * metrics derives from the page size and resolution the printable body, a row height based on the
 * body font, and the column edges based on the columns' weights. pageStarts uses those heights to
 * split the rows into pages. drawPage recomputes both for each page and paints the title, the
 * variables on the first page, the column header, the page's rows with a running number, the
 * totals on the last page, and a footer with the page total and page number. print calls drawPage
 * once per page; writePdf sets up a PDF writer and calls print.
 */
#include "TabularReport.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr qreal kMarginMm = 12.0;
constexpr qreal kBodyPoint = 8.0;
constexpr qreal kTitlePoint = 12.0;

// Converts millimetres to device pixels: 12 mm at 150 dpi is about 70.9 px.
qreal mm(qreal value, qreal dpi)
{
    return value * dpi / 25.4;
}

QFont bodyFont(qreal dpi, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Converts points to pixels at the device resolution: 8 pt at 150 dpi gives 17 px, and the
    // size never drops below 1.
    font.setPixelSize(qMax(1, qRound(kBodyPoint * dpi / 72.0)));
    font.setBold(bold);
    return font;
}

} // namespace

struct TabularReportRenderer::Metrics
{
    qreal dpi = 72;
    QRectF body;
    qreal rowHeight = 0;
    qreal titleHeight = 0;
    qreal variablesHeight = 0;
    qreal totalsHeight = 0;
    qreal footerHeight = 0;
    QList<qreal> columnX; // left edge of each column; "No" first, then the right edge
};

TabularReportRenderer::Metrics TabularReportRenderer::metrics(const QSizeF &page, qreal dpi) const
{
    Metrics m;
    m.dpi = dpi;
    const qreal margin = mm(kMarginMm, dpi);
    m.body = QRectF(margin, margin, page.width() - 2 * margin, page.height() - 2 * margin);
    // Rows get 35% extra height over the font. The title, variables, totals and footer heights are
    // all multiples of this row height.
    m.rowHeight = QFontMetricsF(bodyFont(dpi)).height() * 1.35;
    m.titleHeight = m.rowHeight * 2.2;
    m.variablesHeight = m.rowHeight * m_report.variables.size() + m.rowHeight * 0.5;
    m.totalsHeight = m.rowHeight * (m_report.totals.size() + 0.5);
    // The footer takes two rows, or three when there is a footer note.
    m.footerHeight = m.rowHeight * (m_report.footerNote.isEmpty() ? 2 : 3);
    int weights = 0;
    for (const TabularReport::Column &c : m_report.columns)
        weights += qMax(1, c.weight);
    const qreal numberWidth = mm(10, dpi);
    qreal x = m.body.left();
    m.columnX << x;
    x += numberWidth;
    for (const TabularReport::Column &c : m_report.columns) {
        m.columnX << x;
        // Each column gets a share of the width left after the 10 mm number column: on a 186 mm
        // body with weights 1 and 3, the columns get 44 mm and 132 mm.
        x += (m.body.width() - numberWidth) * qMax(1, c.weight) / qMax(1, weights);
    }
    // The last edge is the body's right side, so columnX holds one entry more than the number of
    // columns drawn ("No" plus each report column).
    m.columnX << m.body.right();
    return m;
}

QList<int> TabularReportRenderer::pageStarts(const Metrics &m) const
{
    // Room for rows: the body less the title, the column header and the
    // footer; the first page also holds the variables.
    const qreal table = m.body.height() - m.titleHeight - m.rowHeight - m.footerHeight;
    // Always at least one row per page, even when the fixed parts fill the body.
    const int perPage = qMax(1, int((table) / m.rowHeight));
    // The first page loses the variables' height: with room for 40.2 rows and variables 5.5 rows
    // high, perPage is 40 and firstPage is 34.
    const int firstPage = qMax(1, int((table - m.variablesHeight) / m.rowHeight));
    QList<int> starts{0};
    int next = firstPage;
    // Each later page starts perPage rows after the previous one. With no rows, starts stays {0},
    // which means one page.
    while (next < m_report.rows.size()) {
        starts << next;
        next += perPage;
    }
    // The totals go under the last row, or on a page of their own.
    const int lastRows = int(m_report.rows.size()) - starts.last();
    const int lastCapacity = starts.size() == 1 ? firstPage : perPage;
    // When the free room on the last page cannot hold the totals, an extra page starting at
    // rows.size() is added. It carries only the header and the totals. Example: two totals need
    // 2.5 rows' height, so 33 rows on a 34-row page forces the extra page.
    if ((lastCapacity - lastRows) * m.rowHeight < m.totalsHeight && !m_report.totals.isEmpty())
        starts << int(m_report.rows.size());
    return starts;
}

int TabularReportRenderer::pageCount(const QSizeF &page, qreal dpi) const
{
    return int(pageStarts(metrics(page, dpi)).size());
}

void TabularReportRenderer::drawPage(QPainter &painter, int pageIndex, const QSizeF &page, qreal dpi) const
{
    const Metrics m = metrics(page, dpi);
    const QList<int> starts = pageStarts(m);
    // A page index outside the computed pages draws nothing.
    if (pageIndex < 0 || pageIndex >= starts.size())
        return;
    const int first = starts.at(pageIndex);
    // The page runs up to the next page's start, or up to the row count on the last page.
    const int end = pageIndex + 1 < starts.size() ? starts.at(pageIndex + 1) : int(m_report.rows.size());
    const QFont body = bodyFont(dpi);
    const QFont bold = bodyFont(dpi, true);
    const qreal pad = mm(1, dpi);
    qreal y = m.body.top();

    QFont title = bold;
    title.setPixelSize(qRound(kTitlePoint * dpi / 72.0));
    painter.setFont(title);
    painter.drawText(QRectF(m.body.left(), y, m.body.width(), m.titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, m_report.title);
    y += m.titleHeight;

    // Variables are drawn only on the first page, matching the smaller firstPage capacity.
    if (pageIndex == 0) {
        const qreal labelWidth = m.body.width() * 0.28;
        for (const TabularReport::Variable &v : m_report.variables) {
            painter.setFont(bold);
            painter.drawText(QRectF(m.body.left(), y, labelWidth, m.rowHeight), Qt::AlignLeft | Qt::AlignVCenter, v.label);
            painter.setFont(body);
            painter.drawText(QRectF(m.body.left() + labelWidth, y, m.body.width() - labelWidth, m.rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, v.value);
            y += m.rowHeight;
        }
        y += m.rowHeight * 0.5;
    }

    auto drawRow = [&](const QStringList &cells, bool header) {
        painter.setFont(header ? bold : body);
        for (int c = 0; c + 1 < m.columnX.size(); ++c) {
            const QRectF cell(m.columnX.at(c) + pad, y, m.columnX.at(c + 1) - m.columnX.at(c) - 2 * pad, m.rowHeight);
            // Column 0 (the running number) and columns flagged as numbers are right-aligned;
            // headers are centred.
            const bool number = c == 0 || (c - 1 < m_report.columns.size() && m_report.columns.at(c - 1).number);
            const Qt::Alignment align = header ? Qt::AlignHCenter : (number ? Qt::AlignRight : Qt::AlignLeft);
            // Text too wide for its cell is cut with an ellipsis instead of running into the next
            // column.
            const QString text = painter.fontMetrics().elidedText(cells.value(c), Qt::ElideRight, int(cell.width()));
            painter.drawText(cell, align | Qt::AlignVCenter, text);
        }
        y += m.rowHeight;
        painter.drawLine(QPointF(m.body.left(), y), QPointF(m.body.right(), y));
    };

    // Column headers on every page.
    QStringList header{QStringLiteral("No")};
    for (const TabularReport::Column &c : m_report.columns)
        header << c.caption;
    // The line width grows with resolution: 1 px up to 150 dpi, 2 px at 300 dpi.
    painter.setPen(QPen(Qt::black, qMax(1.0, dpi / 150.0)));
    painter.drawLine(QPointF(m.body.left(), y), QPointF(m.body.right(), y));
    drawRow(header, true);

    Decimal pageTotal;
    for (int row = first; row < end; ++row) {
        // Running numbers continue across pages: in the example above, the first row of page two
        // is numbered 35.
        drawRow(QStringList{QString::number(row + 1)} + m_report.rows.at(row), false);
        // The page total sums pageTotalValues for this page's rows only; rows beyond the end of
        // that list add nothing.
        if (m_report.pageTotalColumn >= 0 && row < m_report.pageTotalValues.size())
            pageTotal += m_report.pageTotalValues.at(row);
    }

    // Totals appear only on the last page, where pageStarts made sure there is room for them.
    if (pageIndex == starts.size() - 1 && !m_report.totals.isEmpty()) {
        y += m.rowHeight * 0.5;
        const qreal labelLeft = m.body.left() + m.body.width() * 0.55;
        for (const TabularReport::Variable &t : m_report.totals) {
            painter.setFont(bold);
            painter.drawText(QRectF(labelLeft, y, m.body.width() * 0.25, m.rowHeight), Qt::AlignLeft | Qt::AlignVCenter, t.label);
            painter.drawText(QRectF(labelLeft, y, m.body.right() - labelLeft, m.rowHeight), Qt::AlignRight | Qt::AlignVCenter, t.value);
            y += m.rowHeight;
        }
    }

    // Page footer.
    qreal fy = m.body.bottom() - m.footerHeight + m.rowHeight * 0.5;
    painter.setFont(body);
    painter.drawLine(QPointF(m.body.left(), fy), QPointF(m.body.right(), fy));
    if (m_report.pageTotalColumn >= 0) {
        painter.drawText(QRectF(m.body.left(), fy, m.body.width() * 0.6, m.rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         m_report.pageTotalLabel + QLatin1Char(' ') + QLocale().toString(pageTotal.toDouble(), 'f', 2));
    }
    // The page number is right-aligned on the same line as the page total.
    painter.drawText(QRectF(m.body.left(), fy, m.body.width(), m.rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Sayfa %1 / %2").arg(pageIndex + 1).arg(starts.size()));
    if (!m_report.footerNote.isEmpty()) {
        fy += m.rowHeight;
        painter.drawText(QRectF(m.body.left(), fy, m.body.width(), m.rowHeight), Qt::AlignLeft | Qt::AlignVCenter, m_report.footerNote);
    }
}

void TabularReportRenderer::print(QPagedPaintDevice &device) const
{
    // The orientation is set before the painter opens, so the width and height read below follow
    // it.
    device.setPageOrientation(m_report.orientation);
    QPainter painter(&device);
    const QSizeF page(device.width(), device.height());
    // The horizontal logical dpi serves for both directions of the layout.
    const qreal dpi = device.logicalDpiX();
    const int pages = pageCount(page, dpi);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device.newPage();
        drawPage(painter, i, page, dpi);
    }
}

bool TabularReportRenderer::writePdf(const QString &fileName) const
{
    QPdfWriter writer(fileName);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    writer.setTitle(m_report.title);
    print(writer);
    // Success is judged by the file having a non-zero size. print's painter has ended by the time
    // print returns.
    return QFileInfo(fileName).size() > 0;
}
