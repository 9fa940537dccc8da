#pragma once

#include <QString>

// Numbers as the user sees them: Turkish separators ("1.234,56").
// Mask in the grids' form: "#,##0.00", "#,##0.0000", "0", "" (plain number).
QString FormatNumberMask(double value, const QString &mask);
QString FormatTurkishNumber(double value, int decimals, bool grouping = true);
// Accepts "1.234,56", "1234,56" and "1234"; false for anything else.
bool ParseTurkishNumber(const QString &text, double *value);
