#pragma once

// What the two data-set reports share: the rows of one REST data set in an
// in-memory table shown by the record grid, totals read by field name in
// exact decimals, the status panels and the sheet of an export.

#include "FdbsTable.h"
#include "Money.h"
#include "VelstorRecords.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLayout;
class QPushButton;
class QStatusBar;
class QWidget;
class XlsxWriter;

namespace DataSetReport {

// The years a report offers: first … 2030, and on to the current year once
// that is later (a list must never end before today).
QStringList yearsFrom(int first);

// Selects the current year in a list of years, when the list has it.
void selectCurrentYear(QComboBox *years);

// Lays a report window out: its filters, the query / clear buttons with the
// export button at the right, the grid taking the room, the status bar below.
void layOut(QWidget *window, QLayout *filters, QPushButton *query, QPushButton *clear, QPushButton *exportButton,
            QWidget *grid, QStatusBar *status);

// Sends the request with GetDataSet and gives back its first data set
// (an empty one when the answer holds none). Failures propagate.
TMemTableData query(int dataType, const QList<TWhereItem> &where);

// The sum of a money column over the rows, each value taken to the cent.
Decimal sumOf(const TMemTableData &data, const QString &field);
// The same over the rows whose `keyField` equals `key`.
Decimal sumWhere(const TMemTableData &data, const QString &field, const QString &keyField, const QString &key);

// A total as the status bar shows it ("#,###.##": a zero total is empty).
QString totalText(Decimal total);

// How one sheet column takes its cell from the field of the same name.
enum class CellKind { Text, Date, Number, Integer };
struct SheetColumn
{
    QString field;
    CellKind kind = CellKind::Text;
};

// Writes the header row (the fields' names in the header style) and one row
// per record; number columns get "#,##0.00". False with the reason when the
// file cannot be written.
bool writeSheet(const TMemTableData &data, const QList<SheetColumn> &columns, const QString &fileName,
                const QString &sheetName, QString *error = nullptr);

} // namespace DataSetReport
