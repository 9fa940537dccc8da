/*
 * Reads and writes summaries of tax-free payments and VAT-off invoices through ServiceDatabase.
 * openDocuments and summaryDocuments run one of two fixed SELECTs with a WHERE of bound values and
 * map each result row into a CompendiumRow; header reads the summary record itself. save and
 * remove work inside one transaction: the summary row is inserted, updated or soft-deleted first,
 * then documents are linked by attach or unlinked by detachAll. A row count other than one raises
 * CompendiumConflict before the commit is reached.
 */
#include "CompendiumData.h"

#include "DateUtils.h"
#include "ServiceDatabase.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

// The stored form of "no date": written by storedDate for an empty date, by detachAll for a
// cleared summary date and as the AccountancyDate of a new summary.
const QString kZeroDateTime = QStringLiteral("1899-12-30 00:00:00.000");

// Goes through double before becoming a Decimal of the given places; rates use 4 places and the
// VAT-off sums 6 or 8.
Decimal money(const QSqlQuery &q, const char *column, int places = 2)
{
    return Decimal::fromDouble(q.value(QLatin1String(column)).toDouble(), places);
}

QString text(const QSqlQuery &q, const char *column)
{
    return q.value(QLatin1String(column)).toString();
}

QDate date(const QSqlQuery &q, const char *column)
{
    return RealDateOrNull(ParseIsoDate(q.value(QLatin1String(column)).toString()));
}

// The filter conditions of the open-documents query. Dates: only "from" is
// that day, both is the range, only "to" is no condition.
void addFilters(QString &where, QVariantList &values, const QString &alias, CompendiumType type, const CompendiumFilter &f)
{
    // Appends to where and values together: the placeholders are positional, so each "?" must get
    // its value in the same order. A set "from" with an empty "to" adds one condition and one
    // value; both set add two of each.
    auto dateRange = [&](const QString &column, const QDate &from, const QDate &to) {
        if (IsNoDate(from))
            return;
        if (IsNoDate(to)) {
            where += QStringLiteral(" AND %1.%2 = ?").arg(alias, column);
            values << from.toString(QStringLiteral("yyyy-MM-dd"));
        } else {
            where += QStringLiteral(" AND %1.%2 >= ? AND %1.%2 <= ?").arg(alias, column);
            values << from.toString(QStringLiteral("yyyy-MM-dd")) << to.toString(QStringLiteral("yyyy-MM-dd"));
        }
    };
    const bool taxfree = type == CompendiumType::Taxfree;
    dateRange(QStringLiteral("InvoiceDate"), f.invoiceFrom, f.invoiceTo);
    // The same filter fields map to different columns by type: leavingFrom and leavingTo filter
    // OperationDate for tax-free payments and LeavingDate for VAT-off invoices.
    dateRange(taxfree ? QStringLiteral("OperationDate") : QStringLiteral("LeavingDate"), f.leavingFrom, f.leavingTo);
    dateRange(taxfree ? QStringLiteral("ApproveDate") : QStringLiteral("InvoiceApproveDate"), f.approveFrom, f.approveTo);
    // Any negative id means no gate or shop filter, matching the -1 defaults.
    if (f.gateId >= 0) {
        where += QStringLiteral(" AND %1.CustomId = ?").arg(alias);
        values << f.gateId;
    }
    if (f.shopId >= 0) {
        where += QStringLiteral(" AND %1.ShopId = ?").arg(alias);
        values << f.shopId;
    }
    if (!f.serial.trimmed().isEmpty()) {
        where += QStringLiteral(" AND %1.InvoiceSerial = ?").arg(alias);
        values << f.serial.trimmed();
    }
    // A number of "0" counts as no number filter.
    if (!f.number.trimmed().isEmpty() && f.number.trimmed() != QLatin1String("0")) {
        where += QStringLiteral(" AND %1.InvoiceNo = ?").arg(alias);
        values << f.number.trimmed();
    }
    if (!f.tourist.trimmed().isEmpty()) {
        where += QStringLiteral(" AND %1.TouristNameSurname LIKE ?").arg(alias);
        // Substring match: "ali" becomes "%ali%".
        values << QLatin1Char('%') + f.tourist.trimmed() + QLatin1Char('%');
    }
}

// Every lookup is a LEFT JOIN, so a payment whose customer, shop or definition is missing still
// comes back, with an empty name; each DEFINITIONS join is narrowed by its RecordType.
const QString kTaxfreeSelect = QStringLiteral(
    "SELECT TP.TaxfreePaymentId, TP.OperationNo, TP.OperationDate, C.CustomerName, CS.ShopName, TP.ReturnTotal, "
    "CUR.Name AS CurrencyName, TP.CurrencyRate, TP.CurrencyTotal, AP.Name AS AccountsPayableName, TP.RecType, "
    "CUS.Name AS CustomName, TP.InvoiceDate, TP.InvoiceSerial, TP.InvoiceNo, TP.SubTotal8, TP.SubTotal10, TP.SubTotal18, "
    "TP.SubTotal20, TP.TouristNameSurname, NAT.Name AS TouristNationalityName, TP.TouristPassportId, TP.ApproveDate, "
    "TP.ApproveNo, TP.PaymentCost, TP.TaxfreeInvoiceId, AP.X3 AS AccountsPayableAccount, CUS.X1 AS CustomTaxfreeIncomeAccount, "
    "CUS.X3 AS CustomTaxfreeVATAccount, TP.CommissionTotal "
    "FROM dbo.INVOICE_TAXFREE_PAYMENT TP "
    "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = TP.CustomerId "
    "LEFT JOIN dbo.CUSTOMER_SHOPS CS ON CS.ShopId = TP.ShopId "
    "LEFT JOIN dbo.DEFINITIONS NAT ON NAT.DefinitionId = TP.TouristNationalityId AND NAT.RecordType = 3 "
    "LEFT JOIN dbo.DEFINITIONS AP ON AP.DefinitionId = TP.AccountsPayableId AND AP.RecordType = 20 "
    "LEFT JOIN dbo.DEFINITIONS CUS ON CUS.DefinitionId = TP.CustomId AND CUS.RecordType = 0 "
    "LEFT JOIN dbo.DEFINITIONS CUR ON CUR.DefinitionId = TP.CurrencyId AND CUR.RecordType = 7 ");

// The derived table D sums each invoice's detail lines once: InvoiceSpecialTotal is the part with
// VatRate 0, and COALESCE turns the totals of an invoice without lines into 0.
const QString kVatoffSelect = QStringLiteral(
    "SELECT M.InvoiceId, M.InvoiceSerial, M.InvoiceNo, M.InvoiceDate, M.LeavingDate, E1.Name AS NationCountry, "
    "M.TouristNameSurname, M.TouristPassportId, E2.Name AS CustomName, M.InvoiceApproveNo, M.InvoiceApproveDate, "
    "M.CustomId, E2.X2 AS CustomIncomeAccount, M.CommissionRate, M.CommissionTotal, C1.CustomerName, S.ShopName, "
    "COALESCE(D.InvoiceTotal, 0) AS InvoiceTotal, COALESCE(D.InvoiceSpecialTotal, 0) AS InvoiceSpecialTotal, "
    "COALESCE(D.InvoiceVatTotal, 0) AS InvoiceVatTotal "
    "FROM dbo.INVOICE_VATOFF_MASTER M "
    "LEFT JOIN (SELECT InvoiceId, SUM(LineTotal) AS InvoiceTotal, "
    "SUM(CASE WHEN VatRate = 0 THEN LineTotal ELSE 0 END) AS InvoiceSpecialTotal, SUM(LineVAT) AS InvoiceVatTotal "
    "FROM dbo.INVOICE_VATOFF_DETAIL GROUP BY InvoiceId) D ON D.InvoiceId = M.InvoiceId "
    "LEFT JOIN dbo.DEFINITIONS E1 ON E1.DefinitionId = M.TouristNationalityId AND E1.RecordType = 3 "
    "LEFT JOIN dbo.DEFINITIONS E2 ON E2.DefinitionId = M.CustomId AND E2.RecordType = 0 "
    "LEFT JOIN dbo.CUSTOMERS C1 ON C1.CustomerId = M.CustomerId "
    "LEFT JOIN dbo.CUSTOMER_SHOPS S ON S.ShopId = M.ShopId ");

// Maps one tax-free payment row; summarised chooses how the base and VAT are built. openDocuments
// passes false and summaryDocuments passes true.
CompendiumRow taxfreeRow(const QSqlQuery &q, bool summarised)
{
    CompendiumRow r;
    r.id = text(q, "TaxfreePaymentId");
    r.operationNo = q.value(QStringLiteral("OperationNo")).toInt();
    r.operationDate = date(q, "OperationDate");
    r.customerName = text(q, "CustomerName");
    r.shopName = text(q, "ShopName");
    // RecType 1 flips the sign of both amounts and names the row "İade"; e.g. a ReturnTotal of
    // 150.00 becomes -150.00.
    const bool refund = q.value(QStringLiteral("RecType")).toInt() == 1;
    r.refund = refund ? -money(q, "ReturnTotal") : money(q, "ReturnTotal");
    r.currencyName = text(q, "CurrencyName");
    r.currencyRate = money(q, "CurrencyRate", 4);
    r.currencyTotal = refund ? -money(q, "CurrencyTotal") : money(q, "CurrencyTotal");
    r.pointName = text(q, "AccountsPayableName");
    r.operationKind = refund ? QStringLiteral("İade") : QStringLiteral("Transfer");
    r.gateName = text(q, "CustomName");
    r.invoiceDate = date(q, "InvoiceDate");
    r.invoiceSerial = text(q, "InvoiceSerial");
    r.invoiceNo = text(q, "InvoiceNo");
    const Decimal s8 = money(q, "SubTotal8"), s10 = money(q, "SubTotal10"), s18 = money(q, "SubTotal18"),
                  s20 = money(q, "SubTotal20");
    if (summarised) {
        // A summary bills every rate, each rate's VAT rounded on its own.
        r.subTotal = s8 + s10 + s18 + s20;
        r.vat = s8.percent(8).rounded(2) + s10.percent(10).rounded(2) + s18.percent(18).rounded(2) + s20.percent(20).rounded(2);
    } else {
        // Unsummarised rows count only the 10 and 20 rate bases, with their VAT left unrounded;
        // the 8 and 18 bases are left out here.
        r.subTotal = s10 + s20;
        r.vat = s10.percent(10) + s20.percent(20);
    }
    r.grandTotal = r.subTotal + r.vat;
    r.touristName = text(q, "TouristNameSurname");
    r.nationality = text(q, "TouristNationalityName");
    r.passport = text(q, "TouristPassportId");
    r.approveDate = date(q, "ApproveDate");
    r.approveNo = text(q, "ApproveNo");
    r.cost = money(q, "PaymentCost");
    r.taxfreeInvoiceId = text(q, "TaxfreeInvoiceId");
    r.payableAccount = text(q, "AccountsPayableAccount");
    r.gateIncomeAccount = text(q, "CustomTaxfreeIncomeAccount");
    r.gateVatAccount = text(q, "CustomTaxfreeVATAccount");
    r.commission = money(q, "CommissionTotal");
    return r;
}

// Maps one VAT-off invoice row. gateId is filled only here, so tax-free rows keep -1.
CompendiumRow vatoffRow(const QSqlQuery &q)
{
    CompendiumRow r;
    r.id = text(q, "InvoiceId");
    r.invoiceSerial = text(q, "InvoiceSerial");
    r.invoiceNo = text(q, "InvoiceNo");
    r.invoiceDate = date(q, "InvoiceDate");
    r.leavingDate = date(q, "LeavingDate");
    r.nationality = text(q, "NationCountry");
    r.touristName = text(q, "TouristNameSurname");
    r.passport = text(q, "TouristPassportId");
    r.gateName = text(q, "CustomName");
    r.approveNo = text(q, "InvoiceApproveNo");
    r.approveDate = date(q, "InvoiceApproveDate");
    r.gateId = q.value(QStringLiteral("CustomId")).toInt();
    r.gateIncomeAccount = text(q, "CustomIncomeAccount");
    r.customerName = text(q, "CustomerName");
    r.shopName = text(q, "ShopName");
    // Lines keep unrounded amounts; the invoice's sums are shown to kuruş.
    r.subTotal = money(q, "InvoiceTotal", 6).rounded(2);
    r.specialSubTotal = money(q, "InvoiceSpecialTotal", 6).rounded(2);
    r.vat = money(q, "InvoiceVatTotal", 8).rounded(2);
    // Built from the already rounded sums, so subTotal + vat matches the amounts shown.
    r.grandTotal = r.subTotal + r.vat;
    r.commissionRate = money(q, "CommissionRate", 4);
    r.vatoffCommission = money(q, "CommissionTotal");
    return r;
}

} // namespace

// Integer division truncates toward zero, so adding half the divisor with the value's sign rounds
// half away from zero. 12.00 gives 120,000,000 / 12 = 10.000000; 0.01 gives (100,000 + 6) / 12 =
// 8333, i.e. 0.008333; -0.01 gives -0.008333.
Decimal commissionNetExact(Decimal commission)
{
    // × 10 / 12 in millionths, half up.
    const qint64 micro = commission.minorUnits(6) * 10;
    const qint64 half = micro >= 0 ? 6 : -6;
    return Decimal::fromMinorUnits((micro + half) / 12, 6);
}

Decimal netOfCommission(Decimal commission)
{
    // Rounds the six-place value a second time: 0.01 gives 0.008333 and then 0.01.
    return commissionNetExact(commission).rounded(2);
}

QString storedDateTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString storedDate(const QDate &date)
{
    // A date is stored as its midnight; no date gives kZeroDateTime.
    return IsNoDate(date) ? kZeroDateTime : date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
}

QString CompendiumData::generateId()
{
    // Id128 leaves out braces and hyphens, leaving the 32 hex digits, which are then upper-cased.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

Decimal CompendiumData::vatoffCommission(Decimal subTotal, Decimal specialSubTotal, Decimal ratePercent)
{
    // With no special base, the whole subTotal is the base. Example: subTotal 1000.00, special
    // 200.00, rate 2.5000 gives 800 × 2.5 × 0.01 = 20.00; with special 0 it gives 25.00.
    const Decimal base = specialSubTotal.isZero() ? subTotal : subTotal - specialSubTotal;
    // rate has four places: base × rate / 100 is exact in 8 places.
    return (base * ratePercent * Decimal::fromMinorUnits(1, 2)).rounded(2);
}

QList<CompendiumRow> CompendiumData::openDocuments(CompendiumType type, int customerId, const CompendiumFilter &filter)
{
    QString where;
    QVariantList values;
    QString sql;
    // Open tax-free payments are live rows of RecType 1 not linked to any summary; customerId is
    // bound first because its placeholder comes before the filter's.
    if (type == CompendiumType::Taxfree) {
        where = QStringLiteral("WHERE TP.RecStat = 1 AND TP.RecType = 1 AND TP.CompendiumId = '' AND TP.CustomerId = ?");
        values << customerId;
        addFilters(where, values, QStringLiteral("TP"), type, filter);
        sql = kTaxfreeSelect + where + QStringLiteral(" ORDER BY CUS.Name, TP.ApproveNo");
    } else {
        where = QStringLiteral("WHERE M.RecStat = 1 AND M.InvoiceApproved = 'E' AND M.CompendiumId = '' AND M.CustomerId = ?");
        values << customerId;
        addFilters(where, values, QStringLiteral("M"), type, filter);
        sql = kVatoffSelect + where + QStringLiteral(" ORDER BY E2.Name, M.InvoiceApproveNo");
    }
    QSqlQuery q = m_db.exec(sql, values);
    QList<CompendiumRow> rows;
    // Open rows are mapped unsummarised and get no commissionNet.
    while (q.next())
        rows.append(type == CompendiumType::Taxfree ? taxfreeRow(q, false) : vatoffRow(q));
    return rows;
}

QList<CompendiumRow> CompendiumData::summaryDocuments(CompendiumType type, const QString &compendiumId)
{
    // Selects by summary id only, with no RecType or approval condition, so every live document
    // linked to the summary comes back.
    const QString sql = type == CompendiumType::Taxfree
                            ? kTaxfreeSelect + QStringLiteral("WHERE TP.RecStat = 1 AND TP.CompendiumId = ? ORDER BY CUS.Name, TP.ApproveNo")
                            : kVatoffSelect + QStringLiteral("WHERE M.RecStat = 1 AND M.CompendiumId = ? ORDER BY E2.Name, M.InvoiceApproveNo");
    QSqlQuery q = m_db.exec(sql, {compendiumId});
    QList<CompendiumRow> rows;
    while (q.next()) {
        CompendiumRow row = type == CompendiumType::Taxfree ? taxfreeRow(q, true) : vatoffRow(q);
        // Only tax-free rows carry a commission to net; VAT-off rows keep the vatoffCommission
        // read from the table.
        if (type == CompendiumType::Taxfree)
            row.commissionNet = netOfCommission(row.commission);
        rows.append(row);
    }
    return rows;
}

CompendiumHeader CompendiumData::header(const QString &compendiumId)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT CompendiumId, CompendiumNo, CompendiumType, CustomerId, CompendiumDate, ExpiryDate, "
                                           "CommissionRate, AccountancyConnected FROM dbo.COMPENDIUM WHERE CompendiumId = ? AND RecStat = 1"),
                            {compendiumId});
    CompendiumHeader h;
    // Not found gives the default header, whose empty id tells callers there is none.
    if (!q.next())
        return h;
    h.id = q.value(0).toString();
    h.number = q.value(1).toInt();
    // A column value of 1 is VAT-off; any other value is read as tax-free. save writes
    // int(h.type), so 1 and 2 round-trip.
    h.type = q.value(2).toInt() == 1 ? CompendiumType::Vatoff : CompendiumType::Taxfree;
    h.customerId = q.value(3).toInt();
    h.issueDate = RealDateOrNull(ParseIsoDate(q.value(4).toString()));
    h.finalPaymentDate = RealDateOrNull(ParseIsoDate(q.value(5).toString()));
    h.commissionRate = Decimal::fromDouble(q.value(6).toDouble(), 4);
    h.accountancyConnected = q.value(7).toString();
    return h;
}

// Hashes the UTF-8 token with SHA-256 and matches its lower-case hex text against
// USER_SESSIONS.SessionId; only a live user (RecStat 1) is returned.
QString CompendiumData::userIdOfSession(const QString &token)
{
    // The service keeps only a digest of each session token.
    const QString key = QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
    return m_db
        .scalar(QStringLiteral("SELECT U.UserId FROM dbo.USERS U JOIN dbo.USER_SESSIONS S ON S.UserId = U.UserId "
                               "AND U.RecStat = 1 AND S.SessionId = ?"),
                {key})
        .toString();
}

void CompendiumData::attach(const CompendiumHeader &h, const CompendiumRow &row)
{
    const QString issued = storedDate(h.issueDate);
    QSqlQuery q;
    // Only a free document, or one already ours, is taken.
    if (h.type == CompendiumType::Vatoff) {
        // The VAT-off update also stores the summary's rate and the row's commission; the tax-free
        // update only links the document.
        q = m_db.exec(QStringLiteral("UPDATE dbo.INVOICE_VATOFF_MASTER SET CompendiumId = ?, CompendiumConnected = 'E', CompendiumDate = ?, "
                                     "CompendiumNo = ?, CommissionRate = ?, CommissionTotal = ? "
                                     "WHERE InvoiceId = ? AND RecStat = 1 AND (CompendiumId = '' OR CompendiumId = ?)"),
                      {h.id, issued, QString::number(h.number), h.commissionRate.toDouble(), row.vatoffCommission.toDouble(), row.id,
                       h.id});
    } else {
        q = m_db.exec(QStringLiteral("UPDATE dbo.INVOICE_TAXFREE_PAYMENT SET CompendiumId = ?, CompendiumConnected = 'E', CompendiumDate = ?, "
                                     "CompendiumNo = ? WHERE TaxfreePaymentId = ? AND RecStat = 1 AND (CompendiumId = '' OR CompendiumId = ?)"),
                      {h.id, issued, QString::number(h.number), row.id, h.id});
    }
    // Any count other than one (the document was taken by another summary or deleted) throws, and
    // save then leaves without committing.
    if (q.numRowsAffected() != 1) {
        // Names the document as "serial number", or by its number alone when it has no serial.
        const QString what = row.invoiceSerial.isEmpty() ? row.invoiceNo : row.invoiceSerial + QLatin1Char(' ') + row.invoiceNo;
        throw CompendiumConflict(QStringLiteral("%1 numaralı belge bu arada başka bir icmale bağlanmış ya da silinmiş! "
                                                "İcmal kaydedilmedi; belgeleri yeniden getiriniz.")
                                     .arg(what.trimmed()));
    }
}

// Unlinks every document of the summary, whatever its RecStat, and restores the unlinked values;
// VAT-off invoices also lose their rate and commission.
void CompendiumData::detachAll(CompendiumType type, const QString &compendiumId)
{
    if (type == CompendiumType::Vatoff) {
        m_db.exec(QStringLiteral("UPDATE dbo.INVOICE_VATOFF_MASTER SET CompendiumId = '', CompendiumConnected = 'H', CompendiumDate = ?, "
                                 "CompendiumNo = '', CommissionRate = 0, CommissionTotal = 0 WHERE CompendiumId = ?"),
                  {kZeroDateTime, compendiumId});
    } else {
        m_db.exec(QStringLiteral("UPDATE dbo.INVOICE_TAXFREE_PAYMENT SET CompendiumId = '', CompendiumConnected = 'H', CompendiumDate = ?, "
                                 "CompendiumNo = '' WHERE CompendiumId = ?"),
                  {kZeroDateTime, compendiumId});
    }
}

void CompendiumData::save(CompendiumHeader &header, const QList<CompendiumRow> &rows, const QString &userId)
{
    // Works on a copy and writes it back to header only after commit, so a throw leaves the
    // caller's header without the new id and number.
    CompendiumHeader h = header;
    const QString now = storedDateTime(QDateTime::currentDateTime());
    ServiceDatabase::Transaction transaction(m_db);
    if (h.id.isEmpty()) {
        // Read under the write lock: the next clerk waits for this commit.
        h.number = m_db.scalar(m_db.dialectText(ServiceDatabase::Text::LockedMaxSummaryNo)).toInt() + 1;
        h.id = generateId();
        // A new summary starts live (RecStat 1) and not posted to accountancy ('H'), which the
        // later update and delete conditions require.
        m_db.exec(QStringLiteral("INSERT INTO dbo.COMPENDIUM (CompendiumId, CompendiumNo, CompendiumDate, CustomerId, ExpiryDate, "
                                 "CompendiumType, CommissionRate, CommissionType, RecStat, AccountancyConnected, AccountancyDate, "
                                 "AccountancyReference, CreatedBy, CreateDate) VALUES (?, ?, ?, ?, ?, ?, ?, -1, 1, 'H', ?, '', ?, ?)"),
                  {h.id, h.number, storedDate(h.issueDate), h.customerId, storedDate(h.finalPaymentDate), int(h.type),
                   h.commissionRate.toDouble(), kZeroDateTime, userId, now});
    } else {
        // Only a live summary not yet posted ('H') may change; otherwise nothing matches and
        // CompendiumConflict is thrown.
        QSqlQuery q = m_db.exec(QStringLiteral("UPDATE dbo.COMPENDIUM SET CompendiumDate = ?, ExpiryDate = ?, CommissionRate = ?, "
                                               "UpdatedBy = ?, UpdateDate = ? WHERE CompendiumId = ? AND RecStat = 1 "
                                               "AND AccountancyConnected = 'H'"),
                                {storedDate(h.issueDate), storedDate(h.finalPaymentDate), h.commissionRate.toDouble(), userId, now,
                                 h.id});
        if (q.numRowsAffected() != 1)
            throw CompendiumConflict(QStringLiteral("İcmal bu arada silinmiş ya da muhasebeleştirilmiş! Değişiklik kaydedilmedi."));
        // Every document is unlinked first and only the ticked rows are relinked below, so rows
        // unticked in this edit return to the open pool.
        detachAll(h.type, h.id);
    }
    for (const CompendiumRow &row : rows) {
        // Unticked rows are skipped, so a summary holds only ticked documents.
        if (row.ticked)
            attach(h, row);
    }
    transaction.commit();
    header = h;
}

void CompendiumData::remove(const CompendiumHeader &header, const QString &userId)
{
    ServiceDatabase::Transaction transaction(m_db);
    // Soft delete: RecStat 2 plus who did it and when; this time has no milliseconds, unlike
    // storedDateTime.
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE dbo.COMPENDIUM SET RecStat = 2, DeletedBy = ?, DeleteDate = ? "
                                           "WHERE CompendiumId = ? AND RecStat = 1 AND AccountancyConnected = 'H'"),
                            {userId, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), header.id});
    if (q.numRowsAffected() != 1)
        throw CompendiumConflict(QStringLiteral("İcmal bu arada silinmiş ya da muhasebeleştirilmiş! Silinmedi."));
    // Frees the documents in the same transaction, so they show up as open again.
    detachAll(header.type, header.id);
    transaction.commit();
}
