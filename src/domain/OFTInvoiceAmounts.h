#pragma once

// The amounts of a special invoice (ÖFT), as its entry window shows them and
// the service stores them: line totals exact, the tax base and VAT rounded to
// kuruş from their unrounded sums, the grand total rounded from the
// unrounded sum of both, and the goods value the shown tax base in the
// invoice's currency, rounded to a whole number with halves to even.

#include "Money.h"

#include <QList>
#include <optional>

// One line as the totals see it: quantity (2 places) × unit price (4 places).
struct SpecialInvoiceLine
{
    Decimal quantity;
    Decimal unitPrice;
    int vatRate = 0;
    Decimal weight; // 2 places
};

struct OFTInvoiceAmounts
{
    Decimal subTotal;
    Decimal vatTotal;
    Decimal grandTotal;
    Decimal totalQuantity;
    Decimal totalWeight;
    QList<Decimal> lineTotals; // exact, one per line
    QList<Decimal> lineVats;   // exact, one per line
};
OFTInvoiceAmounts specialInvoiceAmounts(const QList<SpecialInvoiceLine> &lines);
// nullopt when the rate (4 places) is not above zero.
std::optional<Decimal> goodsValueInCurrency(Decimal subTotal, Decimal rate);
