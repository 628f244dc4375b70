#pragma once
// A dotted IPv4 address text as its 32-bit value.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvo {

/// Four '.'-separated decimal parts of 0 to 255, most significant first ("127.0.0.1" gives
/// 2130706433); any other text gives 0.
std::uint32_t ParseIPv4Text(const String& text);

} // namespace orvo
