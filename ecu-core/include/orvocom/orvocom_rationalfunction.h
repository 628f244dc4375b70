#pragma once
// A scaling (a x + b) / (c x + d) with four typed coefficients, and its text as it is shown.

#include "orvo/orvo_string.h"
#include "orvo/orvocom_var.h"

namespace orvocom {

struct RationalFunction
{
    Var a{1, Var::Int32};
    Var b{0, Var::Int32};
    Var c{0, Var::Int32};
    Var d{1, Var::Int32};

    /// All four coefficients equal those of the default 1, 0, 0, 1 (typed equality).
    bool isDefault() const;
    /// "m * x", then " + b" or " - |b|" unless b is 0; b alone when m is 0.
    static orvo::String linearText(const Var& m, const Var& b);
    /// The numerator's text; with a denominator other than the default, that text in brackets
    /// (unless a is 0), " / " and the denominator's text (in brackets unless c is 0).
    orvo::String text() const;
};

} // namespace orvocom
