#include "orvocom/orvocom_rationalfunction.h"

#include "orvocom/orvocom_vararithmetic.h"

namespace orvocom {

namespace {
const Var kZero{0, Var::Int32};
const Var kOne{1, Var::Int32};
const Var kZeroDouble = Var::fromDouble(0.0);
} // namespace

bool RationalFunction::isDefault() const
{
    return a == kOne && b == kZero && c == kZero && d == kOne;
}

orvo::String RationalFunction::linearText(const Var& m, const Var& b)
{
    if (m == kZero)
        return b.toString();
    orvo::String out = m.toString() + orvo::String(" * x");
    if (!(b == kZero)) {
        if (b < kZeroDouble)
            out += orvo::String(" - ") + negate(b).toString();
        else
            out += orvo::String(" + ") + b.toString();
    }
    return out;
}

orvo::String RationalFunction::text() const
{
    const orvo::String numerator = linearText(a, b);
    if (c == kZero && d == kOne)
        return numerator;
    const orvo::String denominator = linearText(c, d);
    const orvo::String top = a == kZero ? numerator : orvo::String("(") + numerator + orvo::String(")");
    const orvo::String bottom = c == kZero ? denominator : orvo::String("(") + denominator + orvo::String(")");
    return top + orvo::String(" / ") + bottom;
}

} // namespace orvocom
