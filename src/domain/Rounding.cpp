#include "Rounding.h"

#include <cmath>

double RoundHalfUp(int Digits, double Value)
{
    double factor = 1.0;
    for (int i = 0; i < Digits; ++i)
        factor *= 10.0;
    // The product is nudged by a few units in the last place so that an amount
    // such as 2,345 (stored as 2,34499…) still rounds to 2,35 as the user sees it.
    const double scaled = Value * factor;
    const double nudged = scaled + std::copysign(std::fabs(scaled) * 4 * 2.220446049250313e-16, scaled);
    return std::trunc(nudged + 0.5) / factor;
}
