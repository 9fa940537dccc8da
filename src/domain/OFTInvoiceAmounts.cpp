/*
 * Works out the totals of a special invoice from exact line products, and converts a lira subtotal
 * into a foreign currency at a given rate.
 */
#include "OFTInvoiceAmounts.h"

OFTInvoiceAmounts specialInvoiceAmounts(const QList<SpecialInvoiceLine> &lines)
{
    OFTInvoiceAmounts amounts;
    Decimal vat;
    for (const SpecialInvoiceLine &line : lines) {
        const Decimal total = line.quantity * line.unitPrice;
        const Decimal lineVat = total.percent(line.vatRate);
        amounts.lineTotals.append(total);
        amounts.lineVats.append(lineVat);
        amounts.subTotal += total;
        vat += lineVat;
        amounts.totalQuantity += line.quantity;
        amounts.totalWeight += line.weight;
    }
    // The grand total is rounded from the unrounded sums, before subTotal itself is rounded.
    amounts.grandTotal = (amounts.subTotal + vat).rounded(2);
    amounts.subTotal = amounts.subTotal.rounded(2);
    amounts.vatTotal = vat.rounded(2);
    return amounts;
}

std::optional<Decimal> goodsValueInCurrency(Decimal subTotal, Decimal rate)
{
    const qint64 rateUnits = rate.minorUnits(4);
    if (rateUnits <= 0)
        return std::nullopt;
    // kuruş / (rate × 10^4) × 100 = the value in whole currency units.
    const __int128 numerator = __int128(subTotal.minorUnits(2)) * 100;
    __int128 whole = numerator / rateUnits;
    const __int128 twiceRest = 2 * (numerator % rateUnits);
    // A remainder of exactly half rounds to the even neighbour; 100.00 at rate 3.0000 gives
    // 1,000,000 / 30,000 = 33 rest 10,000, below half, so 33.
    if (twiceRest > rateUnits || (twiceRest == rateUnits && whole % 2 != 0))
        ++whole;
    return Decimal::fromInt(qint64(whole));
}
