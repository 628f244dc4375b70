// Base64 decoding of arbitrary text: a clean error or bytes that encode back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "orvo/orvo_base64.h"
#include "orvo/orvo_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes;
    try {
        orvo::Base64Decode(reinterpret_cast<const char*>(data), size, bytes);
    } catch (const orvo::Exception&) {
        return 0;
    }
    std::string again;
    orvo::Base64Encode(bytes.data(), bytes.size(), again);
    // Non-canonical trailing bits may decode the same, so compare the decoded bytes.
    std::vector<std::uint8_t> twice;
    orvo::Base64Decode(again.data(), again.size(), twice);
    if (twice != bytes)
        std::abort();
    return 0;
}
