#pragma once
// Exact fraction of signed 64-bit integers, kept normalised (lowest terms, positive denominator).

#include <cstdint>

namespace orvda {

struct Fraction
{
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;

    /// Lowest terms with a positive denominator; a zero denominator is left alone.
    Fraction normalised() const;

    /// 0/1 when either numerator is 0. Throws std::overflow_error when the exact result does
    /// not fit 64 bits, std::domain_error for a zero denominator.
    friend Fraction operator*(const Fraction& a, const Fraction& b);
    friend Fraction operator+(const Fraction& a, const Fraction& b);
    friend bool operator==(const Fraction&, const Fraction&) = default;
};

} // namespace orvda
