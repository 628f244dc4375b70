#pragma once
// The order the conversion objects sort their points by.

#include "orvo/orvocom_var.h"

namespace orvocom {

/// Values that are no number go last. Compared with < they would leave the order to where they
/// stood, so a sorted list sorted again, as a file read back is, could change.
inline bool sortsBefore(const Var& a, const Var& b)
{
    const bool aNaN = a.isNaN();
    const bool bNaN = b.isNaN();
    if (aNaN || bNaN)
        return !aNaN && bNaN;
    return a < b;
}

} // namespace orvocom
