// zlib decompression of arbitrary bytes: false, or bytes; small results also compress and
// decompress back the same. Inputs are capped so that the output stays under about 4 MiB
// (deflate expands at most about 1:1032).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "orvo/orvo_zlib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kMaxInput = 4096;
    if (size > kMaxInput)
        return 0;
    std::vector<std::uint8_t> plain;
    if (!orvo::ZlibDecompress(data, size, plain))
        return 0;
    if (plain.size() > 16384)
        return 0;
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> again;
    if (!orvo::ZlibCompress(plain.data(), plain.size(), packed) || !orvo::ZlibDecompress(packed.data(), packed.size(), again) ||
        again != plain)
        std::abort();
    return 0;
}
