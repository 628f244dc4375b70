#pragma once
// The short text of a byte count that progress messages show ("512 B", "1.50 KiB").

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvocom {

/// Below 1 KiB the whole count; above, binary units with two decimals, never rounded up a unit.
orvo::String formatByteSize(std::uint64_t bytes);

} // namespace orvocom
