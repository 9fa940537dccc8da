/*
 * Builds two report queries over the special-invoice master table with its customer, currency and
 * customs joins, and registers them as data-set types 0 and 2. Both share the FROM clause, the
 * live-row filter and the same allowed filter columns. Each handler first checks the caller's
 * right on the export report menu, then runs its query with the request's filters plus a company
 * condition on AA.CustomerId when the caller is bound to one company. Money leaves SQL as
 * GoodsValue × 100 rounded to an integer.
 */
#include "ExportDataSets.h"

#include "DataSets.h"
#include "DefinitionHandlers.h"
#include "HandlerSupport.h"
#include "VatoffReports.h"

namespace {

// The menu of the export report window ("İhracat Raporu").
constexpr int kExportReportMenu = 4;

// The joins are LEFT so an invoice with no customer, currency or customs row still appears; its
// names then come back null.
const QString kFrom = QStringLiteral(
    " FROM dbo.INVOICE_OFT_MASTER AA"
    " LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = AA.CustomerId"
    " LEFT JOIN dbo.DEFINITIONS CUR ON CUR.DefinitionId = AA.CurrencyId"
    " LEFT JOIN dbo.DEFINITIONS G ON G.DefinitionId = AA.CustomId");

// What the report window's filters send; both data sets take the same.
void allowExportFilters(DataSetQuery &query)
{
    // The first argument is the name the window sends and the second the SQL put in its place;
    // YEAR is answered from the text date, so '2026-06-15' gives CAST('2026' AS INTEGER) = 2026.
    query.allow(QStringLiteral("AA.InvoiceApproved"), QStringLiteral("AA.InvoiceApproved"), ListFieldType::Text)
        .allow(QStringLiteral("AA.CustomerId"), QStringLiteral("AA.CustomerId"), ListFieldType::Integer)
        .allow(QStringLiteral("AA.InvoiceDate"), QStringLiteral("AA.InvoiceDate"), ListFieldType::Date)
        .allow(QStringLiteral("AA.CustomId"), QStringLiteral("AA.CustomId"), ListFieldType::Integer)
        .allow(QStringLiteral("YEAR(AA.InvoiceDate)"), QStringLiteral("CAST(substr(AA.InvoiceDate, 1, 4) AS INTEGER)"),
               ListFieldType::Integer);
}

DataSetQuery detailQuery()
{
    DataSetQuery q;
    q.tableName = QStringLiteral("DataSet0");
    q.columns = {{QStringLiteral("Fatura Tarihi"), FdbsFieldType::Date},
                 {QStringLiteral("Fatura Seri"), FdbsFieldType::WideString, 20},
                 {QStringLiteral("Fatura No"), FdbsFieldType::WideString, 20},
                 {QStringLiteral("Firma Ünvanı"), FdbsFieldType::WideString, 200},
                 {QStringLiteral("Fatura Döviz Tutarı"), FdbsFieldType::FmtBCD, 0, true},
                 {QStringLiteral("Döviz Cinsi"), FdbsFieldType::WideString, 10},
                 {QStringLiteral("Koli Sayısı"), FdbsFieldType::Int32},
                 {QStringLiteral("Gümrük"), FdbsFieldType::WideString, 200},
                 {QStringLiteral("Tescil Tarihi"), FdbsFieldType::Date},
                 {QStringLiteral("Tescil No"), FdbsFieldType::WideString, 50},
                 {QStringLiteral("İFT Tarihi"), FdbsFieldType::Date},
                 {QStringLiteral("İFT No"), FdbsFieldType::WideString, 50}};
    // The selected expressions follow the order of the columns above one for one; COALESCE turns a
    // missing join into '' rather than null. A GoodsValue of 1234.5 comes out as 123450.
    q.select = QStringLiteral("SELECT AA.InvoiceDate, AA.InvoiceSerial, AA.InvoiceNo, COALESCE(C.CustomerName, ''), "
                              "CAST(ROUND(AA.GoodsValue * 100) AS INTEGER), COALESCE(CUR.Code, ''), CAST(AA.BoxCount AS INTEGER), "
                              "COALESCE(G.Name, ''), AA.InvoiceApproveDate, AA.InvoiceApproveNo, AA.ManufacturerInvoiceDate, "
                              "AA.ManufacturerInvoiceNo")
        + kFrom;
    q.baseWhere = QStringLiteral("AA.RecStat = 1");
    // InvoiceId comes last so that rows sharing date, serial and number still sort the same way on
    // every call.
    q.orderBy = QStringLiteral("AA.InvoiceDate, AA.InvoiceSerial, AA.InvoiceNo, AA.InvoiceId");
    allowExportFilters(q);
    return q;
}

// "HAZİRAN 2026" of a 'yyyy-mm…' column, in SQL.
QString monthYearSql(const QString &column)
{
    // Characters 6–7 of the text date hold the month, so '2026-06-15' matches WHEN '06'; a month
    // outside 01–12 falls to ELSE and leaves only " 2026".
    QString sql = QStringLiteral("CASE substr(%1, 6, 2)").arg(column);
    // Zero-padding to two digits makes month 6 read '06', the same form substr returns.
    for (int month = 1; month <= 12; ++month)
        sql += QStringLiteral(" WHEN '%1' THEN '%2'").arg(month, 2, 10, QLatin1Char('0')).arg(turkishMonthName(month));
    return sql + QStringLiteral(" ELSE '' END || ' ' || substr(%1, 1, 4)").arg(column);
}

DataSetQuery summaryQuery()
{
    DataSetQuery q;
    q.tableName = QStringLiteral("DataSet2");
    q.columns = {{QStringLiteral("Ay"), FdbsFieldType::WideString, 20},
                 {QStringLiteral("Fatura Sayısı"), FdbsFieldType::Int32},
                 {QStringLiteral("USD İhracat"), FdbsFieldType::FmtBCD, 0, true},
                 {QStringLiteral("EUR İhracat"), FdbsFieldType::FmtBCD, 0, true},
                 {QStringLiteral("Koli Sayısı"), FdbsFieldType::Int32}};
    // This is the same integer-hundredths value the detail set uses, so a month's totals equal the
    // sum of its detail rows.
    const QString value = QStringLiteral("CAST(ROUND(AA.GoodsValue * 100) AS INTEGER)");
    // An invoice in another currency, or with no currency, still counts in the invoice and box
    // totals but adds 0 to both the USD and EUR columns.
    q.select = QStringLiteral("SELECT %1, COUNT(*), SUM(CASE WHEN CUR.Code = 'USD' THEN %2 ELSE 0 END), "
                              "SUM(CASE WHEN CUR.Code = 'EUR' THEN %2 ELSE 0 END), SUM(CAST(AA.BoxCount AS INTEGER))")
                   .arg(monthYearSql(QStringLiteral("AA.InvoiceDate")), value)
        + kFrom;
    q.baseWhere = QStringLiteral("AA.RecStat = 1");
    // Grouping on 'yyyy-mm' keeps the same month of different years apart, and the month label
    // depends only on that prefix. Ordering on the same text therefore sorts the months in date
    // order.
    q.groupBy = QStringLiteral("substr(AA.InvoiceDate, 1, 7)");
    q.orderBy = QStringLiteral("substr(AA.InvoiceDate, 1, 7)");
    allowExportFilters(q);
    return q;
}

DataSetHandler exportDataSet(DataSetQuery query)
{
    return [query](RequestContext &ctx, const QList<TWhereItem> &items) {
        // requireLookup throws before any SQL runs unless the caller holds Lookup or Visible on
        // menu 4.
        requireLookup(ctx, kExportReportMenu);
        return runDataSet(ctx, query, items, companyScope(ctx, QStringLiteral("AA.CustomerId")));
    };
}

} // namespace

void registerExportDataSets()
{
    registerDataSetType(0, exportDataSet(detailQuery()));
    registerDataSetType(2, exportDataSet(summaryQuery()));
}
