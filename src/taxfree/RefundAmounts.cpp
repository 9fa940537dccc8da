/*
 * Carries out the refund arithmetic on exact decimals. vatOf rounds every VAT to kuruş the same
 * way for both the forward totals and the reverse search.
 */
#include "RefundAmounts.h"

namespace {

Decimal vatOf(Decimal base, int rate)
{
    return base.percent(rate).rounded(2);
}

} // namespace

RefundTotals refundTotals(const std::array<Decimal, 4> &bases)
{
    RefundTotals t;
    for (size_t i = 0; i < bases.size(); ++i) {
        t.bases[i] = bases[i].rounded(2);
        t.vats[i] = vatOf(t.bases[i], kRefundRates[i]);
        // Sums are taken from the rounded parts, so subTotal plus vatTotal always equals
        // grandTotal. For example, 100.00 at 18 gives a VAT of 18.00 and a gross of 118.00.
        t.gross[i] = t.bases[i] + t.vats[i];
        t.subTotal += t.bases[i];
        t.vatTotal += t.vats[i];
        t.grandTotal += t.gross[i];
    }
    return t;
}

Decimal refundAfterCommission(Decimal vatTotal, Decimal commission)
{
    return commission <= Decimal{} ? Decimal{} : vatTotal - commission;
}

Decimal baseOfGross(Decimal gross, int rate)
{
    const qint64 grossKurus = gross.minorUnits(2);
    if (grossKurus <= 0)
        return {};
    // gross = base × (100 + rate) / 100 before the VAT is rounded, so the
    // base lies next to gross × 100 / (100 + rate); the VAT's rounding may
    // move it by a kuruş either way.
    const qint64 near = grossKurus * 100 / (100 + rate);
    qint64 best = near;
    qint64 bestMiss = -1;
    // For example, 108.00 at 8 gives near = 10000. 99.99 misses by 1, 100.00 by 0 and 100.01 by 1,
    // so 100.00 wins. On a tie, the lowest candidate stays.
    for (qint64 candidate = near - 1; candidate <= near + 1; ++candidate) {
        const Decimal base = Decimal::fromMinorUnits(candidate, 2);
        const qint64 miss = qAbs((base + vatOf(base, rate)).minorUnits(2) - grossKurus);
        if (bestMiss < 0 || miss < bestMiss) {
            best = candidate;
            bestMiss = miss;
        }
    }
    return Decimal::fromMinorUnits(best, 2);
}

int refundRateIndex(int rate)
{
    for (size_t i = 0; i < kRefundRates.size(); ++i) {
        if (kRefundRates[i] == rate)
            return int(i);
    }
    return -1;
}
