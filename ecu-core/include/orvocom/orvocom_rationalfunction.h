#pragma once
// f(x) = (a x + b) / (c x + d) over typed coefficients: the portable description of a scaling,
// composed when conversions are chained.

#include "orvo/orvo_string.h"
#include "orvo/orvocom_var.h"

namespace orvocom {

class RationalFunction
{
public:
    /// The identity: 1.0, 0.0, 0.0, 1.0.
    RationalFunction();
    RationalFunction(const Var& a, const Var& b, const Var& c, const Var& d) : a(a), b(b), c(c), d(d) {}
    /// The linear form with double coefficients.
    RationalFunction(double scale, double offset);
    /// m x + o.
    static RationalFunction fromLinear(const Var& m, const Var& o);
    /// m / (x + o).
    static RationalFunction fromReciprocal(const Var& m, const Var& o);

    /// A zero denominator gives positive infinity as a double.
    Var evaluate(const Var& x) const;
    Var evaluateInverse(const Var& x) const;
    /// x -> this(other(x)).
    RationalFunction compose(const RationalFunction& other) const;

    bool isIdentity() const;
    /// c equals 0 and d equals 1.
    bool isLinear() const;
    /// c equals 1 and d equals 0.
    bool isReciprocalForm() const;
    bool isLinearOrReciprocal() const { return isLinear() || isReciprocalForm(); }
    /// The slope of a linear function (a / d); false for any other form.
    bool gradient(double& slope) const;

    /// "2 * x + 1", "(2 * x + 1) / (3 * x - 4)", "5 / (1 * x + 2)".
    orvo::String toText() const;

    Var a;
    Var b;
    Var c;
    Var d;
};

} // namespace orvocom
