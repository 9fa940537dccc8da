/*
 * Helpers shared by the data-set report windows. They fill year choosers, lay out a report window,
 * fetch one data set from the REST GetDataSet call, total money columns in Decimal, format totals
 * and write an xlsx sheet. Both the totals and the sheet find cells by column name, so the field
 * names the callers pass must match the data set's column names exactly.
 */
#include "DataSetReport.h"

#include "DateUtils.h"
#include "NumberFormat.h"
#include "RestClient.h"
#include "SheetExport.h"
#include "TUserSession.h"
#include "XlsxWriter.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QStatusBar>

namespace DataSetReport {

// The last year is max(2030, current year). For example, yearsFrom(2014) in 2025 gives 2014 to
// 2030, seventeen entries. A first year after the last gives an empty list.
QStringList yearsFrom(int first)
{
    QStringList years;
    const int last = qMax(2030, QDate::currentDate().year());
    for (int year = first; year <= last; ++year)
        years.append(QString::number(year));
    return years;
}

void selectCurrentYear(QComboBox *years)
{
    // findText matches the whole text exactly. When the year is missing, the current selection is
    // left as it is.
    const int current = years->findText(QString::number(QDate::currentDate().year()));
    if (current >= 0)
        years->setCurrentIndex(current);
}

void layOut(QWidget *window, QLayout *filters, QPushButton *query, QPushButton *clear, QPushButton *exportButton,
            QWidget *grid, QStatusBar *status)
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(query);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(exportButton);

    auto *layout = new QVBoxLayout(window);
    // The bottom margin is zero so the status bar sits on the window's lower edge. The grid alone
    // gets stretch 1 and takes the spare height.
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(grid, 1);
    layout->addWidget(status);
}

TMemTableData query(int dataType, const QList<TWhereItem> &where)
{
    TListParams params;
    params.WhereItems = where;
    TServerMethodsClient client(SessionRestConnection());
    // Only the first data set of the answer is used. Errors from the client are not caught here.
    const QList<TMemTableData> sets = client.GetDataSet(SessionToken(), dataType, std::move(params));
    return sets.isEmpty() ? TMemTableData() : sets.first();
}

Decimal sumWhere(const TMemTableData &data, const QString &field, const QString &keyField, const QString &key)
{
    const int column = data.columnIndex(field);
    // An empty keyField, or a key column missing from the data, leaves keyColumn at -1, so every
    // row is summed unfiltered.
    const int keyColumn = keyField.isEmpty() ? -1 : data.columnIndex(keyField);
    Decimal total;
    // A missing value column gives a zero total rather than an error.
    if (column < 0)
        return total;
    for (const QList<QVariant> &row : data.rows) {
        if (keyColumn >= 0 && row.value(keyColumn).toString() != key)
            continue;
        // Each cell is made a two-decimal Decimal before it is added, so double errors do not
        // build up across rows.
        total += Decimal::fromDouble(row.value(column).toDouble(), 2);
    }
    return total;
}

Decimal sumOf(const TMemTableData &data, const QString &field)
{
    return sumWhere(data, field, {}, {});
}

QString totalText(Decimal total)
{
    // A zero total gives an empty string, so an empty result shows nothing instead of "0.00".
    if (total == Decimal())
        return {};
    return FormatNumberMask(total.toDouble(), QStringLiteral("#,##0.00"));
}

bool writeSheet(const TMemTableData &data, const QList<SheetColumn> &columns, const QString &fileName,
                const QString &sheetName, QString *error)
{
    XlsxWriter writer(fileName, sheetName);
    if (!writer.isOpen()) {
        if (error)
            *error = QStringLiteral("Dosya açılamadı");
        return false;
    }
    QList<RecordColumn> header;
    for (const SheetColumn &column : columns)
        header.append(RecordColumn(column.field, column.field));
    SheetExport::writeHeader(writer, header);
    for (int row = 0; row < data.rows.size(); ++row) {
        for (int c = 0; c < columns.size(); ++c) {
            // Cells are looked up by field name, so the sheet's column order follows `columns`,
            // not the table. A field missing from the data gives an invalid QVariant, which
            // becomes empty text or zero.
            const QVariant value = data.value(row, columns.at(c).field);
            switch (columns.at(c).kind) {
            case CellKind::Date:
                // Data rows start at row 1 because row 0 holds the header.
                writer.writeText(row + 1, c, DateTextOrEmpty(value.toDate()));
                break;
            case CellKind::Number:
                writer.writeNumber(row + 1, c, Decimal::fromDouble(value.toDouble(), 2).toDouble(),
                                   XlsxWriter::Style::Amount);
                break;
            case CellKind::Integer:
                writer.writeInteger(row + 1, c, value.toLongLong());
                break;
            case CellKind::Text:
                writer.writeText(row + 1, c, value.toString());
                break;
            }
        }
    }
    writer.fitColumns(0, int(columns.size()) - 1);
    // close reports the final write result and fills `error` on failure.
    return writer.close(error);
}

} // namespace DataSetReport
