// Link files of any content: a clean refusal or a target text and a bounded description.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "orvo/orvo_shelllink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvo::String target, description;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (orvo::ShellLink::parse(bytes, target, description) && (target.empty() || description.length() > 254))
        std::abort();
    return 0;
}
