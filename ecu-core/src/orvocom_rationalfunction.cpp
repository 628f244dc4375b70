#include "orvocom/orvocom_rationalfunction.h"

#include <cmath>
#include <limits>

namespace orvocom {

namespace {

// The term "p * x + q" with the sign of q written out; q alone when p is 0.
orvo::String term(const Var& p, const Var& q)
{
    if (p == 0)
        return q.toString();
    orvo::String text = p.toString() + L" * x";
    if (q == 0)
        return text;
    if (q < Var::fromInt32(0))
        return text + L" - " + negate(q).toString();
    return text + L" + " + q.toString();
}

} // namespace

RationalFunction::RationalFunction()
    : a(Var::fromDouble(1.0)), b(Var::fromDouble(0.0)), c(Var::fromDouble(0.0)), d(Var::fromDouble(1.0))
{
}

RationalFunction::RationalFunction(double scale, double offset)
    : a(Var::fromDouble(scale)), b(Var::fromDouble(offset)), c(Var::fromDouble(0.0)), d(Var::fromDouble(1.0))
{
}

RationalFunction RationalFunction::fromLinear(const Var& m, const Var& o)
{
    return RationalFunction(m, o, Var::fromDouble(0.0), Var::fromDouble(1.0));
}

RationalFunction RationalFunction::fromReciprocal(const Var& m, const Var& o)
{
    return RationalFunction(Var::fromDouble(0.0), m, Var::fromDouble(1.0), o);
}

Var RationalFunction::evaluate(const Var& x) const
{
    const Var den = c * x + d;
    if (den == 0)
        return Var::fromDouble(std::numeric_limits<double>::infinity());
    const Var num = a * x + b;
    return den == 1 ? num : num / den;
}

Var RationalFunction::evaluateInverse(const Var& x) const
{
    if (isIdentity())
        return x;
    return RationalFunction(d, negate(b), negate(c), a).evaluate(x);
}

RationalFunction RationalFunction::compose(const RationalFunction& g) const
{
    if (isIdentity())
        return g;
    if (g.isIdentity())
        return *this;
    return RationalFunction(a * g.a + b * g.c, a * g.b + b * g.d, c * g.a + d * g.c, c * g.b + d * g.d);
}

bool RationalFunction::isIdentity() const
{
    return a == 1 && b == 0 && c == 0 && d == 1;
}

bool RationalFunction::isLinear() const
{
    return c == 0 && d == 1;
}

bool RationalFunction::isReciprocalForm() const
{
    return c == 1 && d == 0;
}

bool RationalFunction::gradient(double& slope) const
{
    if (!(c == 0) || d == 0)
        return false;
    const double s = a.toDouble() / d.toDouble();
    if (!std::isfinite(s))
        return false;
    slope = s;
    return true;
}

orvo::String RationalFunction::toText() const
{
    if (isLinear())
        return term(a, b);
    const bool parenthesise = !(a == 0);
    orvo::String text;
    if (parenthesise)
        text = L"(" + term(a, b) + L") / ";
    else
        text = term(a, b) + L" / ";
    const orvo::String denominator = term(c, d);
    return text + (c == 0 ? denominator : L"(" + denominator + L")");
}

} // namespace orvocom
