#include "orvocom/orvocom_linearscale.h"

#include "orvo/orvocom_var.h"

namespace orvocom {

bool LinearScale::isIdentity() const
{
    const bool unitFactor = isFloatingType(multiplier.type) ? toDouble(multiplier) == 1.0 : multiplier.payload == 1;
    return unitFactor && offset.payload == 0;
}

LinearScale LinearScale::compose(const LinearScale& other) const
{
    return LinearScale(multiplier * other.multiplier, multiplier * other.offset + offset);
}

LinearScale LinearScale::inverse() const
{
    if (multiplier.payload == 0) {
        const Var one = offset.type == Var::Float ? Var::fromFloat(1.0f)
                        : offset.type == Var::Half ? Var(floatToHalf(1.0f), Var::Half)
                        : isFloatingType(offset.type) ? Var::fromDouble(1.0)
                                                      : Var(1, offset.type);
        return LinearScale(one, negate(offset));
    }
    const Var i = Var::fromDouble(1.0) / multiplier;
    return LinearScale(i, negate(offset) * i);
}

Var LinearScale::apply(const Var& value) const
{
    return value * multiplier + offset;
}

Var LinearScale::applyInverse(const Var& value) const
{
    return inverse().apply(value);
}

} // namespace orvocom
