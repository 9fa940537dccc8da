/*
 * Wraps libxlsxwriter. The constructor reserves a temporary part file beside the target and opens
 * a constant-memory workbook on it. The write functions add cells while recording column widths
 * and the first library error. fitColumns applies the widths, and close() finishes the workbook
 * and renames the part onto the target. Formats are made lazily and cached per style; discard()
 * frees an unclosed workbook and deletes the part, and it runs from the destructor and from every
 * failure in close().
 */
#include "XlsxWriter.h"

#include "NumberFormat.h"
#include "platform/FileMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <xlsxwriter.h>

namespace {

constexpr qsizetype kMaxCellText = 32767; // Excel refuses longer texts
// Upper bound on a fitted width, in characters, so one long text cannot make its column enormous.
constexpr double kMaxColumnWidth = 80.0;

const char *numberFormatOf(XlsxWriter::Style style)
{
    switch (style) {
    case XlsxWriter::Style::Amount:
    case XlsxWriter::Style::Total: return "#,##0.00";
    case XlsxWriter::Style::Rate: return "#,##0.0000";
    case XlsxWriter::Style::Date: return "dd.mm.yyyy";
    case XlsxWriter::Style::DateTime: return "dd.mm.yyyy hh:mm:ss";
    case XlsxWriter::Style::Plain:
    case XlsxWriter::Style::Header: break;
    }
    return nullptr;
}

QString shownNumber(double value, XlsxWriter::Style style)
{
    const char *mask = numberFormatOf(style);
    // Numbers without a mask are measured with 15 significant digits: 0.1 → "0.1", 3 characters.
    return mask ? FormatNumberMask(value, QString::fromLatin1(mask)) : QString::number(value, 'g', 15);
}

} // namespace

XlsxWriter::XlsxWriter(const QString &fileName, const QString &sheetName) : m_fileName(fileName)
{
    // A name that is free now, beside the target, so the final rename stays on one disk.
    QTemporaryFile part(QFileInfo(fileName).absoluteDir().filePath(QFileInfo(fileName).fileName()
                                                                   + QStringLiteral(".XXXXXX.part")));
    // Auto-removal is off because the file must outlive this QTemporaryFile object; discard() or
    // the final rename deals with it. The random characters replacing XXXXXX keep the name free.
    part.setAutoRemove(false);
    if (!part.open())
        return;
    m_partName = part.fileName();
    // Closed so that libxlsxwriter can open and write the path itself.
    part.close();

    lxw_workbook_options options = {};
    // In constant-memory mode, a row is flushed once a later row starts; that is why rows must
    // come in order.
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(m_partName);
    m_workbook = workbook_new_opt(path.constData(), &options);
    // On failure the part is removed and m_workbook stays null, so isOpen() is false and close()
    // reports that the file could not be created.
    if (!m_workbook) {
        QFile::remove(m_partName);
        return;
    }
    m_sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    if (!m_sheet)
        discard();
}

XlsxWriter::~XlsxWriter()
{
    discard();
}

void XlsxWriter::discard()
{
    if (m_workbook) {
        // Frees without writing anything to the part file.
        lxw_workbook_free(m_workbook);
        m_workbook = nullptr;
        m_sheet = nullptr;
    }
    if (!m_partName.isEmpty()) {
        QFile::remove(m_partName);
        m_partName.clear();
    }
}

lxw_format *XlsxWriter::format(Style style)
{
    // Plain cells use the library's default format, which is null.
    if (style == Style::Plain || !m_workbook)
        return nullptr;
    // A reference into the hash: a missing key is inserted as null and filled below, so each
    // style's format is made once per workbook.
    lxw_format *&made = m_formats[int(style)];
    if (made)
        return made;
    made = workbook_add_format(m_workbook);
    if (style == Style::Header) {
        format_set_bold(made);
        format_set_align(made, LXW_ALIGN_CENTER);
        format_set_align(made, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(made, LXW_BORDER_THIN);
        format_set_border_color(made, LXW_COLOR_BLACK);
        format_set_bg_color(made, LXW_COLOR_YELLOW);
    } else if (style == Style::Total) {
        format_set_bold(made);
        format_set_bg_color(made, 0xC8A2C8); // lilac
        format_set_num_format(made, "#,##0.00");
    } else {
        // Amount, Rate, Date and DateTime get only their number format.
        format_set_num_format(made, numberFormatOf(style));
    }
    return made;
}

void XlsxWriter::noteWidth(int column, qsizetype characters, Style style)
{
    // Bold headers run a little wider than the same text in plain cells.
    const double width = double(characters) * (style == Style::Header ? 1.15 : 1.0);
    double &widest = m_widths[column];
    // A column not yet seen starts at 0.
    widest = std::max(widest, width);
}

void XlsxWriter::writeText(int row, int column, const QString &text, Style style)
{
    if (!isOpen())
        return;
    // Texts are cut to the cell limit; the width still counts the full length, which fitColumns
    // caps.
    const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
    const lxw_error error = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(),
                                                   format(style));
    // Only the first error is kept. Later writes still run, but close() fails with that error.
    if (error != LXW_NO_ERROR && !m_lastError)
        m_lastError = error;
    noteWidth(column, text.size(), style);
}

void XlsxWriter::writeNumber(int row, int column, double value, Style style)
{
    if (!isOpen())
        return;
    const lxw_error error = worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format(style));
    if (error != LXW_NO_ERROR && !m_lastError)
        m_lastError = error;
    // The width is the length of the number as displayed in its style's mask, not of its raw
    // digits.
    noteWidth(column, shownNumber(value, style).size(), style);
}

void XlsxWriter::writeInteger(int row, int column, qint64 value, Style style)
{
    // Passes through double, so magnitudes beyond 2^53 lose precision.
    writeNumber(row, column, double(value), style);
}

void XlsxWriter::writeDate(int row, int column, const QDateTime &moment)
{
    // An invalid moment leaves the cell empty.
    if (!isOpen() || !moment.isValid())
        return;
    const QDate day = moment.date();
    const QTime time = moment.time();
    // Only whole seconds are written; milliseconds are dropped.
    lxw_datetime cell = {day.year(), day.month(), day.day(), time.hour(), time.minute(), double(time.second())};
    // Any time other than midnight, even one second past, switches to the DateTime style.
    const Style style = time == QTime(0, 0) ? Style::Date : Style::DateTime;
    const lxw_error error = worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &cell, format(style));
    if (error != LXW_NO_ERROR && !m_lastError)
        m_lastError = error;
    // The width is the format's length: 10 for "dd.mm.yyyy", 19 for the date-time mask.
    noteWidth(column, qsizetype(qstrlen(numberFormatOf(style))), style);
}

void XlsxWriter::fitColumns(int first, int last)
{
    if (!isOpen())
        return;
    for (int column = first; column <= last; ++column) {
        // Two characters of padding, capped at the maximum; a column never written gets width 2.
        const double width = std::min(m_widths.value(column) + 2.0, kMaxColumnWidth);
        // A null format leaves the cells' own formats in force.
        worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
    }
}

bool XlsxWriter::close(QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        discard();
        return false;
    };
    // Every failure goes through fail, which discards the part file so no partial workbook stays
    // on disk.
    if (!isOpen())
        return fail(QStringLiteral("Dosya oluşturulamadı: ") + QDir::toNativeSeparators(m_fileName));
    if (m_lastError)
        return fail(QString::fromUtf8(lxw_strerror(lxw_error(m_lastError))));
    const lxw_error closed = workbook_close(m_workbook); // frees the workbook
    m_workbook = nullptr;
    m_sheet = nullptr;
    // After a failed close the workbook is already gone; fail only removes the part.
    if (closed != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(closed)));
    // The part file was made private; the workbook gets the mode any new
    // file of the user gets.
    GiveUsualFileMode(m_partName);
    // rename() replaces an older file in one step.
    if (std::rename(QFile::encodeName(m_partName).constData(), QFile::encodeName(m_fileName).constData()) != 0)
        return fail(QStringLiteral("Dosya yazılamadı: ") + QDir::toNativeSeparators(m_fileName));
    // Cleared so that the destructor's discard() has no part name left to remove.
    m_partName.clear();
    return true;
}
