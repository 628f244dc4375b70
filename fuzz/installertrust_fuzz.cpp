// Feeds arbitrary bytes, as a downloaded installer, to the signature check: it must end with a
// trust result, never trust what no certificate vouches for, and read files as it reads memory.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "orvo/platform/trust.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto fromMemory = orvo::platform::verifyBytesTrust(data, size, std::string());
    if (fromMemory.result == 0)
        __builtin_trap();
    char path[] = "/tmp/orvo-trust-fuzz-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return 0;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) {
        const auto fromFile = orvo::platform::verifyFileTrust(path, std::string());
        if (fromFile.result != fromMemory.result)
            __builtin_trap();
    }
    ::unlink(path);
    return 0;
}
