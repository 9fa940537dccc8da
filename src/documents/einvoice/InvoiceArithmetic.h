#pragma once

// Does the invoice add up? The stylesheet shows whatever the document states;
// these checks recompute what can be recomputed from the document itself, in
// exact decimals, and name every difference:
//
// - each line: quantity × unit price − line allowances + line charges,
//   rounded half-up to kuruş, against the line's amount;
// - the line amounts against the total of the lines (LineExtensionAmount);
// - each tax total: its subtotals against its amount;
// - the tax-inclusive amount: tax-exclusive amount plus the taxes;
// - the payable amount: tax-inclusive amount − prepaid + rounding.

#include "Money.h"

#include <QList>
#include <QString>

class UntrustedXml;

struct ArithmeticCheck
{
    QString label;       // "Satır 2: miktar × birim fiyat", "Satır tutarları toplamı", …
    Decimal computed;    // what the parts give
    Decimal stated;      // what the document says
    bool readable = true; // false when an amount is missing or not a number
    QString problem;     // why it is not readable

    bool ok() const { return readable && computed == stated; }
    Decimal difference() const { return stated - computed; }
};

struct InvoiceArithmetic
{
    QList<ArithmeticCheck> checks;
    QString currency; // of the payable amount, e.g. "TRY"

    static InvoiceArithmetic check(const UntrustedXml &invoice);

    bool consistent() const;
    int differences() const; // checks that are not ok
    // One line for the status bar.
    QString summary() const;
};
