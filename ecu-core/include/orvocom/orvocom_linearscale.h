#pragma once
// y = x * multiplier + offset over typed values; the building block of user-scalar conversions.

#include "orvo/orvocom_var.h"

namespace orvocom {

class LinearScale
{
public:
    LinearScale() = default;
    LinearScale(const Var& multiplier, const Var& offset) : multiplier(multiplier), offset(offset) {}

    /// Exact: a NaN multiplier or an offset of -0.0 is not the identity.
    bool isIdentity() const;
    /// Applies other first, then this scale.
    LinearScale compose(const LinearScale& other) const;
    /// A zero multiplier gives the offset-only inverse instead of dividing by zero.
    LinearScale inverse() const;
    Var apply(const Var& value) const;
    Var applyInverse(const Var& value) const;

    Var multiplier;
    Var offset;
};

} // namespace orvocom
