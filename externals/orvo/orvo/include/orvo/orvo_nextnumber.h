#pragma once
// Reads the decimal numbers out of a free text one after the other, skipping whatever lies
// between them (coordinates such as "N 51.5 W 0.12").

#include "orvo/orvo_string.h"

namespace orvo {

/// The number of the next run of digits and points at or after position, which moves to the
/// end of the run; with no run left the result is 0 and position becomes -1.
double NextNumber(const String& text, int& position);

} // namespace orvo
