#include "orvo/orvo_lzmacompressor.h"

#include <algorithm>

namespace orvo {

namespace {

constexpr std::uint32_t kBufferSize = 4096;

void pump(LzmaStream& coder, TStream& source, TStream& destination)
{
    lzma_stream& strm = coder.state();
    std::uint8_t in[kBufferSize];
    std::uint8_t out[kBufferSize];
    lzma_action action = LZMA_RUN;
    strm.next_in = in;
    strm.avail_in = 0;
    strm.next_out = out;
    strm.avail_out = kBufferSize;
    lzma_ret ret;
    do {
        if (strm.avail_in == 0 && action == LZMA_RUN) {
            const std::int64_t left = source.remaining();
            if (left > 0) {
                const std::uint32_t n = std::uint32_t(std::min<std::int64_t>(left, kBufferSize));
                source.read(in, n);
                strm.next_in = in;
                strm.avail_in = n;
            }
            if (left <= std::int64_t(kBufferSize))
                action = LZMA_FINISH;
        }
        ret = lzma_code(&strm, action);
        if (strm.avail_out == 0 || ret == LZMA_STREAM_END) {
            destination.write(out, kBufferSize - std::uint32_t(strm.avail_out));
            strm.next_out = out;
            strm.avail_out = kBufferSize;
        }
    } while (ret == LZMA_OK);
    if (ret != LZMA_STREAM_END)
        throw LzmaException(int(ret));
}

} // namespace

void LzmaCompressor::compress(TStream& source, TStream& destination) const
{
    LzmaStream coder;
    coder.initEncoder(std::uint32_t(m_preset));
    pump(coder, source, destination);
}

void lzmaDecompress(TStream& source, TStream& destination)
{
    LzmaStream coder;
    coder.initDecoder();
    pump(coder, source, destination);
}

} // namespace orvo
