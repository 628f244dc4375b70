#pragma once
// xz compression between byte streams: each call reads its source from the current position to
// the end and writes the result to the destination, 4096 bytes at a time. liblzma failures
// throw LzmaException (orvo_lzmastream.h); what was written before a failure stays written.

#include "orvo/orvo_lzmastream.h"
#include "orvo/orvo_tstream.h"

namespace orvo {

class LzmaCompressor
{
public:
    explicit LzmaCompressor(int preset = 3) : m_preset(preset) {}

    /// An xz stream with a CRC64 check.
    void compress(TStream& source, TStream& destination) const;

private:
    int m_preset;
};

/// Accepts concatenated xz streams; no memory limit.
void lzmaDecompress(TStream& source, TStream& destination);

} // namespace orvo
