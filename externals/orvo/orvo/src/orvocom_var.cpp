#include "orvo/orvocom_var.h"

#include <cmath>
#include <limits>

namespace orvocom {

namespace {

// Out of range (and NaN) has no meaning to callers; saturate instead of undefined behaviour.
std::int64_t truncate64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

} // namespace

std::int32_t Var::toInt() const
{
    switch (type) {
    case Double: {
        double d;
        std::memcpy(&d, &payload, 8);
        return std::int32_t(std::uint32_t(std::uint64_t(truncate64(d))));
    }
    case Float: {
        const std::uint32_t low = std::uint32_t(payload);
        float f;
        std::memcpy(&f, &low, 4);
        return std::int32_t(std::uint32_t(std::uint64_t(truncate64(f))));
    }
    default:
        return std::int32_t(std::uint32_t(payload));
    }
}

} // namespace orvocom
