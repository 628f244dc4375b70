#pragma once
// Rounding to a whole number as the program's conversions do it.

#include <cmath>

namespace orvo {

/// The nearest whole number, halves away from zero.
inline double Round(double x)
{
    return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
}

} // namespace orvo
