#pragma once

// Special invoices (ÖFT): getInvoiceOFT, setInvoiceOFT, listInvoiceOFT,
// approveInvoiceOFT and setPrintCountInvoiceOFT. The service computes the
// lines, the totals and the goods value in the currency itself and keeps
// the approval and the print state to the operations made for them.

#include "Handlers.h"
#include "Money.h"

#include <QDate>
#include <QList>

void registerOFTInvoiceHandlers(HandlerRegistry &registry);

// SpecialInvoiceResult: VelstorResults.h, generated from the contract.

// System administrators and customs officers: they fill in the customs part
// of a special invoice, and only their prints count (a printed document is
// the one customs approve).
bool worksOnCustomsSide(const CallerInfo &caller);

// One line as the totals see it: quantity (2 places) × unit price (4 places).
struct SpecialInvoiceLine
{
    Decimal quantity;
    Decimal unitPrice;
    int vatRate = 0;
    Decimal weight; // 2 places
};

// The amounts a special invoice stores, as its entry window shows them: the
// tax base and VAT rounded to kuruş from their unrounded sums, the grand
// total rounded from the unrounded sum of both, and the goods value the
// shown tax base in the currency, rounded to a whole number (halves to even).
struct SpecialInvoiceAmounts
{
    Decimal subTotal;
    Decimal vatTotal;
    Decimal grandTotal;
    Decimal totalQuantity;
    Decimal totalWeight;
    QList<Decimal> lineTotals; // exact, one per line
};
SpecialInvoiceAmounts specialInvoiceAmounts(const QList<SpecialInvoiceLine> &lines);
// nullopt when the rate (4 places) is not above zero.
std::optional<Decimal> goodsValueInCurrency(Decimal subTotal, Decimal rate);
