#include "orvo/orvo_xxhash.h"

#include <xxhash.h>

namespace orvo {

std::uint32_t xxHash32(const void* bytes, std::size_t length, std::uint32_t seed)
{
    return XXH32(bytes, length, seed);
}

} // namespace orvo
