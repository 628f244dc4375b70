#include "orvo/orvda_fraction.h"

#include <numeric>
#include <stdexcept>

namespace orvda {

namespace {

using Wide = __int128;

Fraction reduce(Wide n, Wide d)
{
    if (d == 0)
        throw std::domain_error("orvda::Fraction: zero denominator");
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide a = n < 0 ? -n : n;
    Wide b = d;
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        n /= a;
        d /= a;
    }
    constexpr Wide lo = INT64_MIN;
    constexpr Wide hi = INT64_MAX;
    if (n < lo || n > hi || d > hi)
        throw std::overflow_error("orvda::Fraction: result does not fit 64 bits");
    return Fraction{std::int64_t(n), std::int64_t(d)};
}

} // namespace

Fraction Fraction::normalised() const
{
    if (denominator == 0)
        return *this;
    return reduce(numerator, denominator);
}

Fraction operator*(const Fraction& a, const Fraction& b)
{
    if (a.numerator == 0 || b.numerator == 0)
        return Fraction{0, 1};
    return reduce(Wide(a.numerator) * b.numerator, Wide(a.denominator) * b.denominator);
}

Fraction operator+(const Fraction& a, const Fraction& b)
{
    return reduce(Wide(a.numerator) * b.denominator + Wide(b.numerator) * a.denominator,
                  Wide(a.denominator) * b.denominator);
}

} // namespace orvda
