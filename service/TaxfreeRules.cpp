/*
 * Works out the money of tax-free refunds at the four VAT rates and who may reach which payment
 * rows. taxfreeAmounts starts from tax bases and derives VAT with vatOf, while taxfreeCommission
 * starts from gross amounts and recovers VAT with vatInGross; both hand their per-rate VAT to
 * splitRefund, which reads the company's refund settings and divides the VAT into the tourist's
 * share and the operator's commission. Safe lookups, currency conversion and safe balances work in
 * whole kuruş or ten-thousandths of a rate, so that sums stay exact. paymentScope builds the
 * caller's reach conditions, which paymentInReach also uses for single rows.
 */
#include "TaxfreeRules.h"

#include "VelstorRecords.h"
#include "store/Store.h"

#include <QSqlQuery>
#include <QUuid>

namespace {

// One hundredth, so multiplying by it turns a percentage into a fraction: 2.5 × 0.01 = 0.025.
const Decimal kHundredth = Decimal::fromMinorUnits(1, 2);

// A percentage kept as text in a definition ("2.5", "2,5"); nullopt when unreadable.
std::optional<Decimal> decimalText(const QString &text)
{
    QString t = text.trimmed();
    // A decimal comma is read as a point, so "2,5" and "2.5" give the same value.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return Decimal::fromText(t);
}

// How a company splits a refund's VAT between the tourist and the operator.
struct RefundSettings
{
    int method = 0;  // 0: by refund table, 1: by percentage of the VAT
    int tableId = 0;
    Decimal touristPercent10; // goods of 8 % and 10 % VAT
    Decimal touristPercent20; // goods of 18 % and 20 % VAT
};

std::optional<RefundSettings> refundSettings(QSqlDatabase db, int customerId)
{
    QSqlQuery q = runQuery(db,
                           QStringLiteral("SELECT TaxfreeReturnMethod, TaxfreeReturnTableId, TaxfreeTouristRate10, TaxfreeTouristRate20 "
                                          "FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"),
                           {customerId});
    if (!q.next())
        return std::nullopt;
    RefundSettings s;
    s.method = q.value(0).toInt();
    s.tableId = q.value(1).toInt();
    const Decimal hundred = Decimal::fromInt(100);
    // Percentages are clamped to 0–100: a stored 120 acts as 100 and a negative one acts as 0.
    s.touristPercent10 = qBound(Decimal{}, Decimal::fromDouble(q.value(2).toDouble()), hundred);
    s.touristPercent20 = qBound(Decimal{}, Decimal::fromDouble(q.value(3).toDouble()), hundred);
    return s;
}

// The refund band of a table for a gross amount; zero when no band holds it.
Decimal tableRefund(QSqlDatabase db, int tableId, int rate, Decimal gross)
{
    // Bands are compared in whole kuruş, so a gross of 150.00 (15000) matches a band with
    // PriceFirst 100.00 and PriceLast 150.00 exactly. The rate is compared as text, and when bands
    // overlap, the one with the lowest PriceFirst wins.
    QSqlQuery q = runQuery(db,
                           QStringLiteral("SELECT ReturnValue FROM dbo.INVOICE_TAXFREE_RETURN_TABLE WHERE ReturnTableId = ? AND VatRate = ? "
                                          "AND CAST(ROUND(PriceFirst * 100) AS INTEGER) <= ? AND CAST(ROUND(PriceLast * 100) AS INTEGER) >= ? "
                                          "ORDER BY PriceFirst LIMIT 1"),
                           {tableId, QString::number(rate), gross.minorUnits(), gross.minorUnits()});
    return q.next() ? Decimal::fromDouble(q.value(0).toDouble()) : Decimal{};
}

// The tourist's share of the VAT of one rate, never more than that VAT.
Decimal touristShare(QSqlDatabase db, const RefundSettings &s, int rate, Decimal vat, Decimal gross)
{
    // A rate with no VAT gives no share and needs no table lookup.
    if (vat <= Decimal{})
        return {};
    Decimal share;
    // Rates 8 and 10 use the first percentage, and 18 and 20 the second. For example, VAT 36.00 at
    // 18 % with 75 gives 27.00. With any other method and no table, the share stays zero.
    if (s.method == 1)
        share = (vat * (rate <= 10 ? s.touristPercent10 : s.touristPercent20) * kHundredth).rounded(2);
    else if (s.tableId > 0)
        share = tableRefund(db, s.tableId, rate, gross);
    // A band larger than the VAT is cut to it: a band of 50.00 on a VAT of 36.00 gives 36.00.
    return qBound(Decimal{}, share, vat);
}

// The commission is what the tourist does not get; a commission of nothing
// means no refund can be made (no settings, or the bands give away the VAT),
// as the refund windows reckon it too.
void splitRefund(QSqlDatabase db, int customerId, TaxfreeAmounts &a)
{
    const std::optional<RefundSettings> settings = refundSettings(db, customerId);
    Decimal shares;
    if (settings) {
        for (size_t i = 0; i < kTaxfreeRates.size(); ++i)
            shares += touristShare(db, *settings, kTaxfreeRates[i], a.vats[i], a.gross[i]);
    }
    // Without settings the shares stay zero, so the commission is the whole VAT.
    a.commission = a.vatTotal - shares;
    // If the shares use up the VAT (VAT 36.00, shares 36.00, commission 0), the refund is set to
    // zero as well.
    a.refund = a.commission > Decimal{} ? shares : Decimal{};
}

} // namespace

Decimal vatOf(Decimal base, int rate)
{
    // For example, a base of 123.45 at 18 % gives 22.221, which becomes 22.22.
    return base.rounded(2).percent(rate).rounded(2);
}

Decimal vatInGross(Decimal gross, int rate)
{
    const qint64 g = gross.minorUnits();
    // A negative gross gives the negative of the VAT of its absolute value.
    if (g < 0)
        return -vatInGross(-gross, rate);
    // Tries the few kuruş bases around gross × 100 / (100 + rate). For example, 118.00 at 18 %:
    // guess 10000, VAT (10000 × 18 + 50) / 100 = 1800, and 10000 + 1800 = 11800 matches, giving
    // 18.00.
    const qint64 guess = g * 100 / (100 + rate);
    for (qint64 base = qMax<qint64>(0, guess - 2); base <= guess + 2; ++base) {
        const qint64 vat = (base * rate + 50) / 100;
        if (base + vat == g)
            return Decimal::fromMinorUnits(vat, 2);
    }
    // This is gross × rate / (100 + rate) rounded half-up in integers: (2x + d) / (2d) with x = g
    // × rate and d = 100 + rate.
    return Decimal::fromMinorUnits((g * rate * 2 + 100 + rate) / (2 * (100 + rate)), 2);
}

TaxfreeAmounts taxfreeAmounts(QSqlDatabase db, int customerId, const std::array<Decimal, 4> &bases)
{
    TaxfreeAmounts a;
    // The totals add up the rounded per-rate values, so each total equals the sum of its stored
    // parts.
    for (size_t i = 0; i < kTaxfreeRates.size(); ++i) {
        a.bases[i] = bases[i].rounded(2);
        a.vats[i] = vatOf(a.bases[i], kTaxfreeRates[i]);
        a.gross[i] = a.bases[i] + a.vats[i];
        a.subTotal += a.bases[i];
        a.vatTotal += a.vats[i];
        a.grandTotal += a.gross[i];
    }
    // Called last, because it reads vatTotal and the per-rate VAT and gross filled above.
    splitRefund(db, customerId, a);
    return a;
}

Decimal taxfreeCommission(QSqlDatabase db, int customerId, const std::array<Decimal, 4> &gross)
{
    // Only gross, vats and vatTotal are filled, which is all that splitRefund reads; the other
    // totals stay zero.
    TaxfreeAmounts a;
    for (size_t i = 0; i < kTaxfreeRates.size(); ++i) {
        a.gross[i] = gross[i].rounded(2);
        a.vats[i] = vatInGross(a.gross[i], kTaxfreeRates[i]);
        a.vatTotal += a.vats[i];
    }
    splitRefund(db, customerId, a);
    return a.commission;
}

Decimal agencyCommission(QSqlDatabase db, int agencyId, Decimal refund)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT X1, X2, X3 FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = ? AND RecStat = 1"),
                           {agencyId, int(tdOdemeAcentesi)});
    // An agency without a live definition earns no commission.
    if (!q.next())
        return {};
    // X1, X2 and X3 hold the percentage, threshold and minimum as text; unreadable text counts as
    // zero.
    const Decimal percent = decimalText(q.value(0).toString()).value_or(Decimal{});
    const Decimal threshold = decimalText(q.value(1).toString()).value_or(Decimal{});
    const Decimal minimum = decimalText(q.value(2).toString()).value_or(Decimal{});
    // For example, a refund of 200.00 at 2.5 % gives 5.00. With a threshold of 10.00 and a minimum
    // of 10.00, the answer is 10.00.
    const Decimal commission = (refund * percent * kHundredth).rounded(2);
    return commission < threshold ? minimum.rounded(2) : commission;
}

std::optional<SafeInfo> findSafe(QSqlDatabase db, int safeId)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT Name, X1, X2, X4 FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = ? AND RecStat = 1"),
                           {safeId, int(tdIadeNoktasi)});
    if (!q.next())
        return std::nullopt;
    SafeInfo safe;
    safe.id = safeId;
    safe.name = q.value(0).toString();
    // Trimmed and upper-cased, so "kk " compares as "KK" and isCash matches a lower-case "n".
    safe.method = q.value(1).toString().trimmed().toUpper();
    safe.currency = q.value(2).toString().trimmed().toUpper();
    // An unreadable gate key becomes 0.
    safe.gateId = q.value(3).toString().trimmed().toInt();
    return safe;
}

SafeCurrency safeCurrency(QSqlDatabase db, const QString &code, const QDate &day)
{
    // An empty code, "TL" and "TRY" all resolve to the "TL" currency definition.
    const bool lira = code.isEmpty() || code == QLatin1String("TL") || code == QLatin1String("TRY");
    SafeCurrency currency;
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = ? AND Code = ? AND RecStat = 1"),
                           {int(tdDoviz), lira ? QStringLiteral("TL") : code});
    // Without a currency definition the key stays -1 and the rate zero.
    if (!q.next())
        return currency;
    currency.id = q.value(0).toInt();
    // Lira needs no rate lookup.
    if (lira) {
        currency.rate = Decimal::fromInt(1);
        return currency;
    }
    // Takes the latest rate dated on or before the day, comparing only the date part of RateDate.
    QSqlQuery r = runQuery(db,
                           QStringLiteral("SELECT CurrencyRate FROM dbo.CURRENCY_RATES WHERE CurrencyId = ? AND substr(RateDate, 1, 10) <= ? "
                                          "ORDER BY RateDate DESC LIMIT 1"),
                           {currency.id, Store::dateText(day)});
    if (r.next())
        currency.rate = Decimal::fromDouble(r.value(0).toDouble(), 4);
    return currency;
}

Decimal inCurrency(Decimal lira, Decimal rate)
{
    // The rate in ten-thousandths. A missing or zero rate gives zero rather than a division by
    // zero.
    const qint64 rateUnits = rate.minorUnits(4);
    if (rateUnits <= 0)
        return {};
    const qint64 kurus = lira.minorUnits();
    const qint64 twice = kurus * 10000 * 2;
    // Kuruş × 10000 / rate units gives cents, and doubling with ± rate units rounds half away from
    // zero. For example, 100.00 at 32.5000: (200000000 + 325000) / 650000 = 308, which is 3.08.
    return Decimal::fromMinorUnits((twice + (twice < 0 ? -rateUnits : rateUnits)) / (2 * rateUnits), 2);
}

bool agencyMayUseSafe(QSqlDatabase db, int agencyId, int safeId)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT 1 FROM dbo.DEFINITIONS WHERE RecordType = ? AND SeniorOwner = ? AND Code = ? AND RecStat = 1"),
                           {int(tdOdemeAcentesiYetkiliKasa), agencyId, QString::number(safeId)});
    // A non-positive agency is refused whatever the query finds. The authorised-safe definition
    // keeps the safe key as text in Code.
    return agencyId > 0 && q.next();
}

QString safeMovementKurusSql(const QString &alias)
{
    // Each column is rounded to kuruş inside SQL, so the sum over rows is an exact integer.
    return QStringLiteral("(CASE %1.RecType WHEN 1 THEN -(CAST(ROUND(%1.ReturnTotal * 100) AS INTEGER) "
                          "+ CAST(ROUND(%1.PaymentCost * 100) AS INTEGER)) "
                          "WHEN 2 THEN CAST(ROUND(%1.ReturnTotal * 100) AS INTEGER) ELSE 0 END)")
        .arg(alias);
}

qint64 safeBalanceKurus(QSqlDatabase db, int safeId, const QString &leaveOutPaymentId)
{
    // The row with the given key is left out, so a payment being re-stored is not counted against
    // its own safe. COALESCE gives 0 for a safe without rows.
    QSqlQuery q = runQuery(db,
                           QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM dbo.INVOICE_TAXFREE_PAYMENT TP "
                                          "WHERE TP.RecStat = 1 AND TP.AccountsPayableId = ? AND TP.TaxfreePaymentId <> ?")
                               .arg(safeMovementKurusSql(QStringLiteral("TP"))),
                           {safeId, leaveOutPaymentId});
    return q.next() ? q.value(0).toLongLong() : 0;
}

QList<ListCondition> paymentScope(const RequestContext &ctx, const QString &alias)
{
    const CallerInfo &c = ctx.caller;
    QList<ListCondition> scope;
    // Callers tied to a company see only its payments.
    if (c.ownCompany() != -1)
        scope.append({alias + QStringLiteral(".CustomerId = ?"), {c.ownCompany()}});
    if (c.userType == UserType::CompanyUser)
        scope.append({alias + QStringLiteral(".ShopId = ?"), {c.shopId}});
    // An agency user reaches its own safe or any safe authorised under its agency. The OR relies
    // on paymentInReach wrapping each condition in parentheses.
    if (c.userType == UserType::PaymentAgency)
        scope.append({QStringLiteral("%1.AccountsPayableId = ? OR %1.AccountsPayableId IN (SELECT CAST(AS_.Code AS INTEGER) "
                                     "FROM dbo.DEFINITIONS AS_ WHERE AS_.RecordType = ? AND AS_.SeniorOwner = ? AND AS_.RecStat = 1)")
                          .arg(alias),
                      {c.paymentSafeId, int(tdOdemeAcentesiYetkiliKasa), c.paymentAgencyId}});
    return scope;
}

bool paymentInReach(const RequestContext &ctx, const QString &paymentId)
{
    QString sql = QStringLiteral("SELECT 1 FROM dbo.INVOICE_TAXFREE_PAYMENT P WHERE P.TaxfreePaymentId = ? AND P.RecStat = 1");
    QVariantList values{paymentId};
    for (const ListCondition &condition : paymentScope(ctx, QStringLiteral("P"))) {
        // Parenthesised so an OR inside a condition cannot widen the AND chain.
        sql += QStringLiteral(" AND (") + condition.sql + QLatin1Char(')');
        values += condition.values;
    }
    QSqlQuery q = runQuery(ctx.db, sql, values);
    return q.next();
}

QString newRecordKey()
{
    // Id128 gives the bare digits, without braces or hyphens.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}
