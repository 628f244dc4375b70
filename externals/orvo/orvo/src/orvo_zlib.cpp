#include "orvo/orvo_zlib.h"

#include <zlib.h>

#include <cstdint>

namespace orvo {

namespace {
constexpr std::size_t kScratch = 131072;
constexpr const char* kZlibVersion = "1.2.13";
} // namespace

bool ZlibCompress(const void* bytes, std::size_t length, std::vector<std::uint8_t>& output)
{
    output.clear();
    std::vector<std::uint8_t> scratch(kScratch);
    z_stream zs{};
    if (deflateInit_(&zs, 9, kZlibVersion, int(sizeof(z_stream))) != Z_OK)
        return false;
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    const std::uint8_t* in = static_cast<const std::uint8_t*>(bytes);
    std::size_t left = length;
    int ret = Z_OK;
    do {
        // avail_in is 32-bit: feed larger inputs in pieces.
        if (zs.avail_in == 0 && left) {
            const std::size_t n = left > 0x40000000 ? 0x40000000 : left;
            zs.next_in = const_cast<Bytef*>(in);
            zs.avail_in = uInt(n);
            in += n;
            left -= n;
        }
        zs.next_out = scratch.data();
        zs.avail_out = uInt(scratch.size());
        ret = deflate(&zs, left || zs.avail_in ? Z_NO_FLUSH : Z_FINISH);
        output.insert(output.end(), scratch.data(), scratch.data() + (scratch.size() - zs.avail_out));
    } while (ret != Z_STREAM_END && (ret == Z_OK || ret == Z_BUF_ERROR));
    deflateEnd(&zs);
    if (ret != Z_STREAM_END) {
        output.clear();
        return false;
    }
    return true;
}

bool ZlibDecompress(const void* bytes, std::size_t length, std::vector<std::uint8_t>& output)
{
    return ZlibDecompress(bytes, length, output, SIZE_MAX);
}

bool ZlibDecompress(const void* bytes, std::size_t length, std::vector<std::uint8_t>& output, std::size_t maxOutput)
{
    output.clear();
    if (length == 0)
        return false;
    z_stream zs{};
    if (inflateInit_(&zs, kZlibVersion, int(sizeof(z_stream))) != Z_OK)
        return false;
    std::vector<std::uint8_t> scratch(kScratch);
    const std::uint8_t* in = static_cast<const std::uint8_t*>(bytes);
    std::size_t left = length;
    for (;;) {
        if (zs.avail_in == 0 && left) {
            const std::size_t n = left > 0x40000000 ? 0x40000000 : left;
            zs.next_in = const_cast<Bytef*>(in);
            zs.avail_in = uInt(n);
            in += n;
            left -= n;
        }
        zs.next_out = scratch.data();
        zs.avail_out = uInt(scratch.size());
        const int ret = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = scratch.size() - zs.avail_out;
        if (produced > maxOutput - output.size()) {
            inflateEnd(&zs);
            output.clear();
            return false;
        }
        output.insert(output.end(), scratch.data(), scratch.data() + produced);
        if (ret == Z_STREAM_END) {
            inflateEnd(&zs);
            return true;
        }
        const bool inputGone = zs.avail_in == 0 && left == 0;
        if (ret != Z_OK || (inputGone && zs.avail_out != 0)) {
            // Dictionary request, corrupt data, no memory, or input used up before the end.
            inflateEnd(&zs);
            return false;
        }
    }
}

} // namespace orvo
