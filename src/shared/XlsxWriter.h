#pragma once

// One Excel 2007 workbook with one sheet, written row by row in constant
// memory, so an export of any length holds only the row being written. Cells
// take their format as they are written (a written row cannot be changed
// later); column widths are fitted from what was written. The file appears
// under its name only when close() succeeds: until then it is written beside
// it under a temporary name, so a failed export never destroys an older file.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class XlsxWriter
{
public:
    // How a cell looks: the header style (bold, centred, thin black frame,
    // yellow fill), a number format, or a totals row's cell (bold on lilac,
    // numbers as amounts), a day or a moment (real date cells, shown as
    // "dd.mm.yyyy" and "dd.mm.yyyy hh:mm:ss").
    enum class Style { Plain, Header, Amount, Rate, Total, Date, DateTime };

    XlsxWriter(const QString &fileName, const QString &sheetName);
    ~XlsxWriter(); // a workbook not closed is thrown away
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // False when the workbook could not be started (the folder is not writable).
    bool isOpen() const { return m_workbook != nullptr && m_sheet != nullptr; }
    QString fileName() const { return m_fileName; }

    // Rows and columns are 0-based. Rows must be written in order.
    void writeText(int row, int column, const QString &text, Style style = Style::Plain);
    void writeNumber(int row, int column, double value, Style style = Style::Plain);
    void writeInteger(int row, int column, qint64 value, Style style = Style::Plain);
    // A date cell Excel can sort and compute with; a time of midnight writes the day alone.
    void writeDate(int row, int column, const QDateTime &moment);

    // Fits the widths of columns first..last to the longest text written in them.
    void fitColumns(int first, int last);

    // Writes the file; false with the reason when it cannot be written.
    bool close(QString *error = nullptr);

private:
    lxw_format *format(Style style);
    void noteWidth(int column, qsizetype characters, Style style);
    void discard();

    QString m_fileName;
    QString m_partName; // written here first
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<int, lxw_format *> m_formats;
    QHash<int, double> m_widths; // column → widest text, in characters
    int m_lastError = 0;
};
