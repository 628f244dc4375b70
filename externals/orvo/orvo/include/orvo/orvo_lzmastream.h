#pragma once
// A liblzma stream state for xz compression and decompression.

#include <cstdint>

#include <lzma.h>

#include "orvo/orvo_exception.h"

namespace orvo {

class LzmaException : public Exception
{
public:
    /// "LZMA Error: %0" with the text of the code.
    explicit LzmaException(int code);

    int code;
};

class LzmaStream
{
public:
    LzmaStream();
    LzmaStream(const LzmaStream&) = delete;
    LzmaStream& operator=(const LzmaStream&) = delete;
    ~LzmaStream();

    /// Easy encoder with the preset and a CRC64 check.
    void initEncoder(std::uint32_t preset);
    /// .xz decoder without a memory limit, decoding concatenated streams.
    void initDecoder();
    void end();

    lzma_stream& state()
    {
        return m_stream;
    }

private:
    lzma_stream m_stream;
    bool m_active = false;
};

} // namespace orvo
