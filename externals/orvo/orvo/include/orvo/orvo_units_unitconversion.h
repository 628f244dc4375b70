#pragma once
// A linear unit conversion: x converts to factor * x + offset.

namespace orvo::units {

struct UnitConversion
{
    double factor = 1.0;
    double offset = 0.0;

    bool isIdentity() const noexcept
    {
        return factor == 1.0 && offset == 0.0;
    }
    double apply(double x) const noexcept
    {
        return factor * x + offset;
    }
    /// A factor of 0 is taken as 1 rather than divided by.
    UnitConversion inverse() const noexcept
    {
        if (isIdentity())
            return *this;
        const double f = factor == 0.0 ? 1.0 : factor;
        return {1.0 / f, -offset / f};
    }
    /// Applies b, then a.
    static UnitConversion compose(const UnitConversion& a, const UnitConversion& b) noexcept
    {
        if (a.isIdentity())
            return b;
        if (b.isIdentity())
            return a;
        return {a.factor * b.factor, a.factor * b.offset + a.offset};
    }
    static UnitConversion composeInverse(const UnitConversion& a, const UnitConversion& b) noexcept
    {
        return compose(a, b.inverse());
    }
    friend bool operator==(const UnitConversion&, const UnitConversion&) = default;
};

using Conversion = UnitConversion;

} // namespace orvo::units
