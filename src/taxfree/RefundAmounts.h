#pragma once

// The arithmetic of a refund window, in exact decimal: VAT per rate from the
// tax base (half-up to kuruş), the gross amounts and the sums, the refund
// left after the commission, and the tax base behind a typed gross amount.
// The service repeats the same rules when it saves; its numbers win.

#include "Money.h"

#include <array>

// The VAT rates of a refund, in the order of the window's groups of four.
inline constexpr std::array<int, 4> kRefundRates = {8, 10, 18, 20};

struct RefundTotals
{
    std::array<Decimal, 4> bases, vats, gross;
    Decimal subTotal, vatTotal, grandTotal;
};

// Each base rounded to kuruş, its VAT and gross amount, and the three sums.
RefundTotals refundTotals(const std::array<Decimal, 4> &bases);

// The tourist's refund: the VAT less the commission, nothing when the
// commission is zero or less.
Decimal refundAfterCommission(Decimal vatTotal, Decimal commission);

// The kuruş tax base whose gross amount (base + VAT) at the rate is the given
// gross; when no base adds up to it, the nearest one. Zero for a gross of zero or less.
Decimal baseOfGross(Decimal gross, int rate);

// Index of a rate in kRefundRates, -1 for any other rate.
int refundRateIndex(int rate);
