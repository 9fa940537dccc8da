#pragma once

// Half-up rounding to a number of decimals: truncate(Value × 10^Digits + 0.5) / 10^Digits.
double RoundHalfUp(int Digits, double Value);
