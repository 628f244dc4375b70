// Feeds arbitrary bytes to the reader of the HTTP POST worker's responses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orvo/orvo_httppostasync.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvo::HttpResponse response;
    const bool http = orvo::ParseHttpResponse(std::string_view(reinterpret_cast<const char*>(data), size), response);
    if (!http && (response.statusCode != 0 || !response.headers.empty()))
        __builtin_trap();
    return 0;
}
