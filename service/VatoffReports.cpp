#include "VatoffReports.h"

#include "HandlerSupport.h"
#include "Money.h"
#include "ProductHandlers.h"
#include "TextChecks.h"
#include "VatoffHandlers.h"
#include "VelstorDocumentRecords.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace {

// SQL that sums an amount column (lira, kept to kuruş) exactly, as kuruş
// (read with kurusFromSql).
QString kurusSum(const char *column)
{
    return QStringLiteral("KURUS_SUM(%1)").arg(QLatin1String(column));
}

double lira(Decimal amount)
{
    return amount.toDouble();
}

// part / whole in percent, rounded half up to hundredths; 0 for an empty whole.
double percentOf(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0.0;
    const __int128 hundredths = (__int128(part) * 20000 + whole) / (__int128(2) * whole);
    return Decimal::fromMinorUnits(qint64(hundredths), 2).toDouble();
}

double percentOf(Decimal part, Decimal whole)
{
    // Exact in kuruş while they fit 64 bits, which only sums of a great
    // many invoices at the amount bound leave behind.
    if (whole < Decimal::fromInt(90'000'000'000'000'000 / 1000))
        return percentOf(part.minorUnits(2), whole.minorUnits(2));
    const auto share = Decimal::fromWire(part.toDouble() / whole.toDouble() * 100.0, 2);
    return share ? share->toDouble() : 0.0;
}

struct ReportWhere
{
    QString sql;
    QVariantList values;
};

// Live invoices in the caller's reach that meet the where list, each field
// through the VAT-off list's allow-list: the reports cover what the list shows.
ReportWhere reportWhere(const RequestContext &ctx, const TListSearchParams &params)
{
    const ListDefinition &list = vatoffInvoiceList();
    QList<ListCondition> conditions = vatoffReach(ctx);
    for (const TWhereRecord &item : params.WhereList) {
        const auto found = list.whereFields.constFind(item.WhereFieldName.trimmed().toUpper());
        if (found == list.whereFields.constEnd())
            throw ServiceFault(QStringLiteral("Vatoff raporu bu alana göre süzülemez: %1").arg(item.WhereFieldName));
        conditions.append(ListEngine::whereCondition(*found, item.WhereFieldName, item.WhereCondition,
                                                     item.WhereFieldDataType, item.WhereFieldValue));
    }
    ReportWhere where{QStringLiteral(" WHERE ") + list.baseWhere, {}};
    for (const ListCondition &condition : conditions) {
        where.sql += QStringLiteral(" AND (") + condition.sql + QLatin1Char(')');
        where.values += condition.values;
    }
    return where;
}

// The second dimension of the performance report: what rows are grouped by
// and the name shown for a group.
struct Dimension
{
    QString key;
    QString name;
};

Dimension dimensionOf(TReportType type)
{
    switch (type) {
    case trOnayDurumu:
        return {QStringLiteral("M.InvoiceApproved"), QStringLiteral("''")};
    case trMusteriTemsilcisi: // captioned "Plasiyer": the salesperson of the invoice
        return {QStringLiteral("M.Representer"), QStringLiteral("M.Representer")};
    case trUlke: // the tourist's nationality
        return {QStringLiteral("M.TouristNationalityId"), QStringLiteral("COALESCE(E1.Name, '')")};
    case trTurizmAcente:
        return {QStringLiteral("M.TouristAgencyId"), QStringLiteral("COALESCE(T.Name, '')")};
    case trRedSebebi:
        return {QStringLiteral("M.InvoiceApproveStatus"), QStringLiteral("M.InvoiceApproveStatus")};
    case trGumruk:
        return {QStringLiteral("M.CustomId"), QStringLiteral("COALESCE(E2.Name, '')")};
    case trSube:
        return {QStringLiteral("M.ShopId"), QStringLiteral("COALESCE(S.ShopName, '')")};
    }
    throw ServiceFault(QStringLiteral("Bilinmeyen rapor türü: %1").arg(int(type)));
}

QVariant getVatoffPerfReport(RequestContext &ctx, const OperationArgs &args)
{
    requireLookup(ctx, VatoffMenu::PerformanceReport);
    const Dimension dimension = dimensionOf(args.get<TReportType>("ReportType"));
    const ReportWhere where = reportWhere(ctx, args.get<TListSearchParams>("SearchParams"));
    // A company or shop name when every invoice of the group has the same one.
    const QString sql =
        QStringLiteral("SELECT MIN(%1), M.InvoiceApproved, COUNT(*), %2, %3, %4, "
                       "CASE WHEN MIN(M.CustomerId) = MAX(M.CustomerId) THEN MIN(COALESCE(C1.CustomerName, '')) ELSE '' END, "
                       "CASE WHEN MIN(M.ShopId) = MAX(M.ShopId) THEN MIN(COALESCE(S.ShopName, '')) ELSE '' END")
            .arg(dimension.name, kurusSum("M.InvoiceTotal"), kurusSum("M.InvoiceVatTotal"), kurusSum("M.InvoiceGrandTotal"))
        + vatoffInvoiceFrom() + where.sql
        + QStringLiteral(" GROUP BY %1, M.InvoiceApproved ORDER BY 1, CASE M.InvoiceApproved WHEN 'E' THEN 0 WHEN 'H' THEN 1 ELSE 2 END")
              .arg(dimension.key);

    struct Group
    {
        TVatoffPerfReport row;
        qint64 count = 0;
        Decimal total;
    };
    QList<Group> groups;
    qint64 allCount = 0;
    Decimal all;
    QSqlQuery q = runQuery(ctx.db, sql, where.values);
    while (q.next()) {
        Group g;
        g.row.xField = q.value(0).toString();
        g.row.ApproveStatus = ApprovalStatusText(q.value(1).toString());
        g.count = q.value(2).toLongLong();
        g.row.SubTotal = lira(kurusFromSql(q.value(3)));
        g.row.VAT = lira(kurusFromSql(q.value(4)));
        g.total = kurusFromSql(q.value(5));
        g.row.Total = lira(g.total);
        g.row.xCustomerName = q.value(6).toString();
        g.row.xCustomerShopName = q.value(7).toString();
        allCount += g.count;
        all += g.total;
        groups.append(g);
    }
    TDatasetVatoffPerfReport rows;
    for (Group &g : groups) {
        g.row.InvoiceCount = double(g.count);
        g.row.InvoiceCountPercent = percentOf(g.count, allCount);
        g.row.TotalPercent = percentOf(g.total, all);
        rows.append(g.row);
    }
    return QVariant::fromValue(rows);
}

QVariant getVatoffStatusReport(RequestContext &ctx, const OperationArgs &args)
{
    requireLookup(ctx, VatoffMenu::StatusReport);
    const ReportWhere where = reportWhere(ctx, args.get<TListSearchParams>("SearchParams"));
    const QString sql = QStringLiteral("SELECT substr(M.InvoiceDate, 1, 7) AS Period, M.InvoiceApproved, COUNT(*), %1, %2")
                            .arg(kurusSum("M.InvoiceVatTotal"), kurusSum("M.InvoiceGrandTotal"))
        + vatoffInvoiceFrom() + where.sql + QStringLiteral(" GROUP BY Period, M.InvoiceApproved ORDER BY Period");

    struct Sums
    {
        int count = 0;
        Decimal vat;
        Decimal grand;
    };
    struct Month
    {
        Sums approved, rejected, pending;
    };
    QMap<QString, Month> months; // "yyyy-mm", in calendar order
    QSqlQuery q = runQuery(ctx.db, sql, where.values);
    while (q.next()) {
        Month &month = months[q.value(0).toString()];
        const QString state = q.value(1).toString();
        Sums &sums = state == Approval::Approved ? month.approved : state == Approval::Rejected ? month.rejected : month.pending;
        sums.count += q.value(2).toInt();
        sums.vat += kurusFromSql(q.value(3));
        sums.grand += kurusFromSql(q.value(4));
    }
    // Months of several years carry their year, so no two rows read the same.
    QSet<QString> years;
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        years.insert(it.key().left(4));
    TDatasetVatoffStatusReport rows;
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        const Month &m = it.value();
        TVatoffStatusReport row;
        row.MonthName = turkishMonthName(it.key().mid(5, 2).toInt());
        if (years.size() > 1)
            row.MonthName += QLatin1Char(' ') + it.key().left(4);
        row.InvoiceApproved = m.approved.count;
        row.InvoiceApprovedVatTotal = lira(m.approved.vat);
        row.InvoiceApprovedGrandTotal = lira(m.approved.grand);
        row.InvoiceRejected = m.rejected.count;
        row.InvoiceRejectedVatTotal = lira(m.rejected.vat);
        row.InvoiceRejectedGrandTotal = lira(m.rejected.grand);
        row.InvoicePending = m.pending.count;
        row.InvoicePendingVatTotal = lira(m.pending.vat);
        row.InvoicePendingGrandTotal = lira(m.pending.grand);
        rows.append(row);
    }
    return QVariant::fromValue(rows);
}

// The amounts of one invoice's lines, in millionths of a lira (the lines keep
// six places), per product group and for the lines without VAT.
struct InvoiceLineSums
{
    QHash<QString, qint64> byGroup; // product group key → millionths
    qint64 all = 0;
    qint64 withoutVat = 0;
};

QHash<QString, InvoiceLineSums> lineSums(QSqlDatabase db, const QStringList &invoiceIds)
{
    QHash<QString, InvoiceLineSums> sums;
    constexpr qsizetype kChunk = 400; // well below SQLite's limit of bound values
    for (qsizetype from = 0; from < invoiceIds.size(); from += kChunk) {
        const QStringList chunk = invoiceIds.mid(from, kChunk);
        const QStringList marks(chunk.size(), QStringLiteral("?"));
        QVariantList values;
        for (const QString &id : chunk)
            values.append(id);
        QSqlQuery q = runQuery(db,
                               QStringLiteral("SELECT D.InvoiceId, COALESCE(P.ProductGroupId, 0), D.VatRate, "
                                              "CAST(ROUND(D.LineTotal * 1000000) AS INTEGER) FROM dbo.INVOICE_VATOFF_DETAIL D "
                                              "LEFT JOIN dbo.VATOFF_PRODUCTS P ON P.ProductId = D.ProductId WHERE D.InvoiceId IN (%1)")
                                   .arg(marks.join(QStringLiteral(", "))),
                               values);
        while (q.next()) {
            InvoiceLineSums &s = sums[q.value(0).toString()];
            const qint64 amount = q.value(3).toLongLong();
            s.byGroup[q.value(1).toString()] += amount;
            s.all += amount;
            if (q.value(2).toInt() == 0)
                s.withoutVat += amount;
        }
    }
    return sums;
}

// The groups' shares of an invoice's sub-total in kuruş. Each share is
// rounded so that together they make the rounded sub-total (largest
// remainders get the leftover kuruş); lines of a product outside every group
// keep their share out of the columns.
QList<qint64> groupShares(const InvoiceLineSums &sums, const TDatasetProductGroupNameList &groups)
{
    constexpr qint64 kPerKurus = 10000; // millionths in a kuruş
    QList<qint64> exact;
    for (const TProductGroupName &group : groups)
        exact.append(sums.byGroup.value(group.ProductGroupId));
    qint64 grouped = 0;
    for (const qint64 amount : exact)
        grouped += amount;
    exact.append(sums.all - grouped); // the lines of no listed group

    QList<qint64> shares;
    QList<std::pair<qint64, qsizetype>> remainders;
    qint64 floors = 0;
    for (qsizetype i = 0; i < exact.size(); ++i) {
        shares.append(exact.at(i) / kPerKurus);
        floors += shares.last();
        remainders.append({exact.at(i) % kPerKurus, i});
    }
    qint64 leftover = Decimal::fromMinorUnits(sums.all, 6).minorUnits(2) - floors;
    std::stable_sort(remainders.begin(), remainders.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype i = 0; i < remainders.size() && leftover > 0; ++i, --leftover)
        ++shares[remainders.at(i).second];
    shares.removeLast();
    return shares;
}

// A group's amount as the report window reads it: the user's (Turkish)
// number form, decimal comma and no grouping ("1234,56").
QString reportAmountText(qint64 kurus)
{
    return Decimal::fromMinorUnits(kurus, 2).toText(2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QVariant getVatoffProductGroupReport(RequestContext &ctx, const OperationArgs &args)
{
    requireLookup(ctx, VatoffMenu::ProductGroupReport);
    const TDatasetProductGroupNameList groups = availableProductGroups(ctx.db);
    // The page of invoices as the VAT-off list gives it (order, where list, paging).
    const auto rows = ListEngine::run(ctx.db, vatoffInvoiceList(), args.get<TListSearchParams>("SearchParams"), vatoffReach(ctx));
    QStringList ids;
    for (const QSqlRecord &row : rows)
        ids.append(row.value(QStringLiteral("InvoiceId")).toString());
    const QHash<QString, InvoiceLineSums> sums = lineSums(ctx.db, ids);

    TDatasetProductGroupReport report;
    for (const QSqlRecord &row : rows) {
        TVatoffProductGroupReport r = recordFromRow<TVatoffProductGroupReport>(row);
        const InvoiceLineSums lines = sums.value(row.value(QStringLiteral("InvoiceId")).toString());
        // "Özel Matrah": the lines that carry no VAT.
        r.InvoiceSpecialTotal = Decimal::fromMinorUnits(lines.withoutVat, 6).rounded(2).toDouble();
        for (const qint64 share : groupShares(lines, groups))
            r.ProductGroupData.append(reportAmountText(share));
        report.append(r);
    }
    return QVariant::fromValue(report);
}

} // namespace

QString turkishMonthName(int month)
{
    static const char *const names[] = {"OCAK", "ŞUBAT", "MART",  "NİSAN", "MAYIS",  "HAZİRAN",
                                        "TEMMUZ", "AĞUSTOS", "EYLÜL", "EKİM", "KASIM", "ARALIK"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

void registerVatoffReports(HandlerRegistry &registry)
{
    registry.addSoap("getVatoffPerfReport", getVatoffPerfReport);
    registry.addSoap("getVatoffStatusReport", getVatoffStatusReport);
    registry.addSoap("getVatoffProductGroupReport", getVatoffProductGroupReport);
}
