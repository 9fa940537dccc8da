#pragma once

// A small tabular report drawn with QPainter: a title, header variables
// ("FİRMA ÜNVANI: ..."), numbered rows under column headers that repeat on
// every page, a page footer with the page's own total and "Sayfa n / m", and
// the report's totals after the last row. The summary statements use it; it
// draws on any paged device (a PDF writer, a printer) and on page images.

#include "Money.h"

#include <QList>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

struct TabularReport
{
    struct Column
    {
        QString caption;
        int weight = 1;       // share of the page width
        bool number = false;  // right-aligned
    };
    struct Variable
    {
        QString label, value;
    };

    QString title;
    QList<Variable> variables;
    QList<Column> columns; // after the row-number column "No"
    QList<QStringList> rows;
    // A money column whose sum each page's footer shows; -1 for none.
    int pageTotalColumn = -1;
    QString pageTotalLabel = QStringLiteral("Sayfa Sonu KDV Toplamı:");
    QList<Decimal> pageTotalValues; // one per row, for that column
    QList<Variable> totals;         // after the last row
    QString footerNote;             // under every page's footer line
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

class TabularReportRenderer
{
public:
    explicit TabularReportRenderer(const TabularReport &report) : m_report(report) {}

    // Pages the report takes on a page of this size in device pixels.
    int pageCount(const QSizeF &page, qreal dpi) const;
    // Draws one page (0-based) on a painter whose device is `page` large.
    void drawPage(QPainter &painter, int pageIndex, const QSizeF &page, qreal dpi) const;
    // Every page on a paged device (a QPdfWriter or a QPrinter).
    void print(QPagedPaintDevice &device) const;
    // A PDF file of the report; false when it cannot be written.
    bool writePdf(const QString &fileName) const;

private:
    struct Metrics;
    Metrics metrics(const QSizeF &page, qreal dpi) const;
    // Rows per page: the first page has the header variables, the last the totals.
    QList<int> pageStarts(const Metrics &m) const;

    const TabularReport &m_report;
};
