#pragma once

// What every Excel export of the client shares: the file question, the sheet
// ("Sayfa1", a header row in the header style, one row per record), how a
// value becomes a cell, and the closing messages. A layout is a list of
// record columns: the caption is the header, field/compute/display give the
// value, and a number column's mask its number format.

#include "RecordTableModel.h"
#include "XlsxWriter.h"

class QWidget;

namespace SheetExport {

inline const QString SheetName = QStringLiteral("Sayfa1");

// The name the workbook is written under: ".xlsx" added unless the name
// already ends in it (in any letter case).
QString xlsxFileName(const QString &chosen);
// Asks where to write; empty when the user cancels.
QString chooseFileName(QWidget *window);

// Row 0: the captions of the layout's columns.
void writeHeader(XlsxWriter &writer, const QList<RecordColumn> &layout);
// The model's rows (its columns are the layout) from sheet row `firstRow` on:
// dates as text (empty before 1900), whole numbers as integers, other numbers
// as numbers in the column's mask, everything else as text.
void writeRows(XlsxWriter &writer, const RecordTableModelBase &model, int firstRow);

// "N Adet kayıt FILE dosyasına aktarıldı." / "Kayıtlar aktarılamadı!"
void reportWritten(QWidget *window, int records, const QString &fileName);
void reportFailed(QWidget *window, const QString &reason);

} // namespace SheetExport
