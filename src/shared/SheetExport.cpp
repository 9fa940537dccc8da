/*
 * Shared steps of an Excel export: asking for the file name, writing the header row, turning each
 * shown model value into a typed cell, and the closing information or warning box. The header
 * always goes in sheet row 0, so writeRows is told the first data row. Column styles come from
 * each RecordColumn's kind and mask.
 */
#include "SheetExport.h"

#include "DateUtils.h"
#include "widgets/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace SheetExport {

QString xlsxFileName(const QString &chosen)
{
    // Example: "report.XLSX" stays as it is, and "report" becomes "report.xlsx".
    return chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".xlsx");
}

QString chooseFileName(QWidget *window)
{
    const QString chosen = Dialogs::getSaveFileName(window, QStringLiteral("Excel'e Aktar"), QStringLiteral("."),
                                                    QStringLiteral("Excel files (*.xlsx)"));
    // A cancelled dialog gives an empty name, which is returned unchanged so callers can test
    // isEmpty().
    return chosen.isEmpty() ? QString() : xlsxFileName(chosen);
}

void writeHeader(XlsxWriter &writer, const QList<RecordColumn> &layout)
{
    for (int column = 0; column < layout.size(); ++column)
        writer.writeText(0, column, layout.at(column).caption, XlsxWriter::Style::Header);
}

namespace {

XlsxWriter::Style styleOf(const RecordColumn &column)
{
    // Only number columns with a mask get a number style. A mask ending in ".0000" gives Rate, and
    // any other mask gives Amount: "#,##0.00" → Amount.
    if (column.kind != GridColumnKind::Number || column.mask.isEmpty())
        return XlsxWriter::Style::Plain;
    return column.mask.endsWith(QLatin1String(".0000")) ? XlsxWriter::Style::Rate : XlsxWriter::Style::Amount;
}

} // namespace

void writeRows(XlsxWriter &writer, const RecordTableModelBase &model, int firstRow)
{
    const QList<RecordColumn> &layout = model.columns();
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < layout.size(); ++column) {
            const QVariant value = model.shownValue(row, column);
            // Invalid or null values write nothing, so the cell stays empty.
            if (!value.isValid() || value.isNull())
                continue;
            // Example: with firstRow 1, model row 0 lands in sheet row 1, just under the header.
            const int sheetRow = firstRow + row;
            switch (value.metaType().id()) {
            case QMetaType::QDate:
                // A placeholder date (IsNoDate) leaves the cell empty. A plain QDate is written as
                // midnight, so it gets the day-only format.
                if (!IsNoDate(value.toDate()))
                    writer.writeDate(sheetRow, column, value.toDate().startOfDay());
                break;
            case QMetaType::QDateTime:
                if (!IsNoDate(value.toDateTime().date()))
                    writer.writeDate(sheetRow, column, value.toDateTime());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                // Every whole-number type goes through toLongLong; the column's mask still chooses
                // the style.
                writer.writeInteger(sheetRow, column, value.toLongLong(), styleOf(layout.at(column)));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                writer.writeNumber(sheetRow, column, value.toDouble(), styleOf(layout.at(column)));
                break;
            default:
                // Strings and any other type are written as their toString() text, without a
                // style.
                writer.writeText(sheetRow, column, value.toString());
                break;
            }
        }
    }
}

void reportWritten(QWidget *window, int records, const QString &fileName)
{
    // The path is made absolute and shown with the platform's separators.
    Dialogs::information(window, QStringLiteral("Bilgi"),
                         QString::number(records) + QStringLiteral(" Adet kayıt ")
                             + QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath())
                             + QStringLiteral(" dosyasına aktarıldı."));
}

void reportFailed(QWidget *window, const QString &reason)
{
    // A given reason follows the fixed sentence on its own line.
    Dialogs::warning(window, QStringLiteral("Dikkat!!!"),
                     reason.isEmpty() ? QStringLiteral("Kayıtlar aktarılamadı!")
                                      : QStringLiteral("Kayıtlar aktarılamadı!\n") + reason);
}

} // namespace SheetExport
