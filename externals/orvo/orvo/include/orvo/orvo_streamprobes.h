#pragma once
// Probes on a TStream for readers that look ahead, such as a text reader checking for a
// byte-order mark before it settles on an encoding.

#include <cstdint>

namespace orvo {

class TStream;

/// Seeks to offset from the stream's beginning; false when the stream refuses.
bool SeekStream(TStream& stream, std::int64_t offset);
/// False, instead of an exception, when no byte could be read.
bool TryReadByte(TStream& stream, std::uint8_t& byte);

} // namespace orvo
