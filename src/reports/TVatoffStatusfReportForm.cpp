/*
 * Loads one row per month with invoice counts and amounts for the approved, pending and rejected
 * states, and adds a "Toplam" row summed on the client. Counts are added as integers. Amounts are
 * rounded to two decimals with Decimal before adding and converted back to double. The model
 * colours the three column groups, and writeWorkbook writes the grid's shown values to an xlsx
 * file with the last row styled as the total.
 */
#include "TVatoffStatusfReportForm.h"

#include "IVelstor.h"
#include "Money.h"
#include "ServiceCall.h"
#include "SheetExport.h"
#include "TUserSession.h"
#include "XlsxWriter.h"
#include "widgets/RecordGrid.h"

#include <QBrush>
#include <QFont>

namespace {

// Columns 1–3 are approved, 4–6 pending and 7–9 rejected, each as count, VAT and grand total.
// StatusReportModel::data colours the columns by these positions, so the order must not change.
QList<RecordColumn> statusColumns()
{
    const auto count = [](const char *field, const char *caption) {
        return RecordColumn(QLatin1String(field), QString::fromUtf8(caption), GridColumnKind::Number,
                            QStringLiteral("#,##0"), 100);
    };
    const auto amount = [](const char *field, const char *caption) {
        return RecordColumn(QLatin1String(field), QString::fromUtf8(caption), GridColumnKind::Number,
                            QStringLiteral("#,##0.00"), 110);
    };
    return {RecordColumn(QStringLiteral("MonthName"), QStringLiteral("Aylar"), GridColumnKind::Text, {}, 65),
            count("InvoiceApproved", "Onaylanan Ad."),
            amount("InvoiceApprovedVatTotal", "Onaylanan KDV"),
            amount("InvoiceApprovedGrandTotal", "Onaylanan Top."),
            count("InvoicePending", "Onay Bekleyen Ad."),
            amount("InvoicePendingVatTotal", "Onay Bekleyen KDV"),
            amount("InvoicePendingGrandTotal", "Onay Bekleyen Top."),
            count("InvoiceRejected", "Onaylanmayan Ad."),
            amount("InvoiceRejectedVatTotal", "Onaylanmayan KDV"),
            amount("InvoiceRejectedGrandTotal", "Onaylanmayan Top.")};
}

// Amounts of the answer are lira to the kuruş; they are added as such.
Decimal kurus(double value)
{
    // Each amount is taken at two decimal places before it is summed, so the totals add kuruş
    // values rather than raw doubles.
    return Decimal::fromDouble(value, 2);
}

} // namespace

QVariant StatusReportModel::data(const QModelIndex &index, int role) const
{
    const int column = index.column();
    // Column 0 (the month) keeps the default colour; the approved group is green and bold, pending
    // blue, rejected red.
    if (role == Qt::ForegroundRole && column >= 1) {
        if (column <= 3)
            return QBrush(Qt::darkGreen);
        return QBrush(column <= 6 ? Qt::blue : Qt::red);
    }
    if (role == Qt::FontRole && column >= 1 && column <= 3) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return RecordTableModel<TVatoffStatusReport>::data(index, role);
}

TVatoffStatusfReportForm::TVatoffStatusfReportForm(const WindowRequest &request, QWidget *parent)
    : VatoffReportWindow(request, QStringLiteral("Vatoff Durum Raporu"), false, true, parent)
{
    setObjectName(QStringLiteral("TVatoffStatusfReportForm"));
    for (const RecordColumn &c : statusColumns())
        m_rows.addColumn(c);
    grid()->setRecordModel(&m_rows);
}

TVatoffStatusfReportForm::~TVatoffStatusfReportForm()
{
    grid()->setRecordModel(nullptr);
}

TWhereFields TVatoffStatusfReportForm::createWhereList() const
{
    TWhereFields list;
    appendCustomerAndShop(list, QStringLiteral("CustomerId"), QStringLiteral("ShopId"));
    appendGate(list, QStringLiteral("CustomId"));
    appendYear(list, QStringLiteral("YEAR(InvoiceDate)"));
    return list;
}

TVatoffStatusReport TVatoffStatusfReportForm::totalsOf(const QList<TVatoffStatusReport> &rows)
{
    // On an empty list this gives "Toplam" with zero counts and amounts; loadReport never asks for
    // that.
    TVatoffStatusReport total;
    total.MonthName = QStringLiteral("Toplam");
    Decimal approvedVat, approvedGrand, pendingVat, pendingGrand, rejectedVat, rejectedGrand;
    for (const TVatoffStatusReport &row : rows) {
        total.InvoiceApproved += row.InvoiceApproved;
        total.InvoicePending += row.InvoicePending;
        total.InvoiceRejected += row.InvoiceRejected;
        approvedVat = approvedVat + kurus(row.InvoiceApprovedVatTotal);
        approvedGrand = approvedGrand + kurus(row.InvoiceApprovedGrandTotal);
        pendingVat = pendingVat + kurus(row.InvoicePendingVatTotal);
        pendingGrand = pendingGrand + kurus(row.InvoicePendingGrandTotal);
        rejectedVat = rejectedVat + kurus(row.InvoiceRejectedVatTotal);
        rejectedGrand = rejectedGrand + kurus(row.InvoiceRejectedGrandTotal);
    }
    total.InvoiceApprovedVatTotal = approvedVat.toDouble();
    total.InvoiceApprovedGrandTotal = approvedGrand.toDouble();
    total.InvoicePendingVatTotal = pendingVat.toDouble();
    total.InvoicePendingGrandTotal = pendingGrand.toDouble();
    total.InvoiceRejectedVatTotal = rejectedVat.toDouble();
    total.InvoiceRejectedGrandTotal = rejectedGrand.toDouble();
    return total;
}

int TVatoffStatusfReportForm::loadReport()
{
    const TListSearchParams params = searchParams();
    const auto answer = callServiceFor(this, [&] {
        return GetVelstorService()->getVatoffStatusReport(SessionToken(), params);
    });
    // Records are cleared before the answer is checked, so a failed call leaves an empty grid and
    // returns 0 without the "no records" message.
    m_rows.clearRecords();
    if (!answer)
        return 0;
    if (answer->isEmpty())
        return reportLoaded(0);
    // The total row goes last. With 12 months the grid has 13 rows, but 12 is returned because the
    // total row is not counted.
    QList<TVatoffStatusReport> rows = *answer;
    rows.append(totalsOf(*answer));
    m_rows.setRecords(rows);
    return int(answer->size());
}

bool TVatoffStatusfReportForm::writeWorkbook(const QString &fileName, QString *error) const
{
    XlsxWriter writer(fileName, SheetExport::SheetName);
    SheetExport::writeHeader(writer, m_rows.columns());
    // Only the last row gets the Total style. loadReport always ends the rows with "Toplam" when
    // it fills them.
    const int last = m_rows.rowCount() - 1;
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        const bool totals = row == last;
        for (int column = 0; column < m_rows.columnCount(); ++column) {
            const QVariant value = m_rows.shownValue(row, column);
            const XlsxWriter::Style style = totals ? XlsxWriter::Style::Total
                                            : column == 0 ? XlsxWriter::Style::Plain
                                                          : XlsxWriter::Style::Amount;
            // Row 0 of the sheet holds the header, so grid row r goes to sheet row r+1. The month
            // is written as text, values held as int as integers, and anything else as a number.
            if (column == 0)
                writer.writeText(row + 1, column, value.toString(), style);
            else if (value.metaType().id() == QMetaType::Int)
                writer.writeInteger(row + 1, column, value.toInt(), style);
            else
                writer.writeNumber(row + 1, column, value.toDouble(), style);
        }
    }
    writer.fitColumns(0, m_rows.columnCount() - 1);
    // close reports whether the file was written, and the reason goes to error when it was not.
    return writer.close(error);
}

void TVatoffStatusfReportForm::GenerateXLS()
{
    const QString fileName = chooseExportFile();
    // An empty name means the user cancelled, so nothing is written and no message is shown.
    if (!fileName.isEmpty())
        reportExport(writeWorkbook(fileName), fileName);
}
