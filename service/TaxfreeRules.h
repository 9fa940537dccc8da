#pragma once

// The money and reach rules of tax-free refunds, shared by the SOAP handlers,
// the data sets and the demo data: VAT per rate, the operator's commission
// from the company's refund settings, a payment agency's commission, the
// balance of a payment safe, and which payments a caller may see.

#include "Handlers.h"
#include "Money.h"
#include "TextChecks.h" // card number checks
#include "store/ListEngine.h"

#include <QDate>
#include <QSqlDatabase>
#include <array>
#include <optional>

// The VAT rates of a refund, in the order of the record's groups of four.
inline constexpr std::array<int, 4> kTaxfreeRates = {8, 10, 18, 20};

// TaxfreeResult: VelstorResults.h, generated from the contract.

// VAT of a tax base at a rate, half-up to kuruş.
Decimal vatOf(Decimal base, int rate);
// VAT inside a gross amount (base + VAT): the VAT of the kuruş base that adds
// up to it, or the gross share rounded when no base does.
Decimal vatInGross(Decimal gross, int rate);

struct TaxfreeAmounts
{
    std::array<Decimal, 4> bases, vats, gross; // per rate, kuruş
    Decimal subTotal, vatTotal, grandTotal;
    Decimal commission; // the operator's
    Decimal refund;     // the tourist's: the VAT less the commission
};

// The amounts of a refund of a company from its tax bases (rounded to kuruş
// first, so that every stored VAT is the rounded VAT of its stored base).
TaxfreeAmounts taxfreeAmounts(QSqlDatabase db, int customerId, const std::array<Decimal, 4> &bases);
// The operator's commission on gross amounts per rate, as the refund windows ask for it.
Decimal taxfreeCommission(QSqlDatabase db, int customerId, const std::array<Decimal, 4> &gross);

// A payment agency's commission on a refund it paid: its percentage of the
// refund, or its minimum amount when that comes below its threshold.
Decimal agencyCommission(QSqlDatabase db, int agencyId, Decimal refund);

// A payment safe (refund point) and what its definition says of it.
struct SafeInfo
{
    int id = 0;
    QString name;
    QString method;   // "N" cash, "KK" credit card, "BH" bank transfer
    QString currency; // "TL", "USD", "EUR"
    int gateId = 0;
    bool isCash() const { return method == QLatin1String("N"); }
};
std::optional<SafeInfo> findSafe(QSqlDatabase db, int safeId);
// The currency a safe pays in (its definition key, -1 when unknown) and its
// rate on a day (the last one known; 1 for lira, 0 when none is known).
struct SafeCurrency
{
    int id = -1;
    Decimal rate;
};
SafeCurrency safeCurrency(QSqlDatabase db, const QString &code, const QDate &day);
// An amount in lira in a currency of the given rate, half-up to its cents (0 without a rate).
Decimal inCurrency(Decimal lira, Decimal rate);

// Whether an agency may pay out of a safe (an authorised safe under it).
bool agencyMayUseSafe(QSqlDatabase db, int agencyId, int safeId);

// The amount a payment row moves into (+) or out of (−) its safe, in kuruş,
// as SQL over the payment table's alias: refunds take out the refund and the
// cost, transfers bring in (or, as corrections, take out) their amount.
QString safeMovementKurusSql(const QString &alias);
// The balance of a safe in kuruş over its live rows, one row left out.
qint64 safeBalanceKurus(QSqlDatabase db, int safeId, const QString &leaveOutPaymentId = {});

// The conditions that keep a caller to the payments it may see: a company's
// users to their company (a shop user to its shop), a payment agency's users
// to its safes.
QList<ListCondition> paymentScope(const RequestContext &ctx, const QString &alias);
// Whether one payment row (by key) lies in that reach.
bool paymentInReach(const RequestContext &ctx, const QString &paymentId);


// A new key of a payment or delivery: 32 upper-case hexadecimal digits.
QString newRecordKey();
