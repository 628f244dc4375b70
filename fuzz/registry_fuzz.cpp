// Feeds arbitrary bytes as a hive file to the registry store and walks what it reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"
#include "orvo/platform/registry.h"

namespace reg = orvo::platform::registry;

namespace {

void walk(reg::Handle key, int depth)
{
    std::uint32_t count = 0, longest = 0;
    if (depth > 8 || reg::queryInfoKey(key, &count, &longest) != 0)
        return;
    std::string name;
    for (std::uint32_t i = 0; i < count && i < 64 && reg::enumKey(key, i, name) == 0; ++i) {
        reg::Handle sub = 0;
        if (reg::openKey(key, name, reg::KEY_READ, sub) == 0) {
            walk(sub, depth + 1);
            std::uint32_t type = 0, size = 0;
            reg::queryValue(sub, nullptr, &type, nullptr, &size);
            reg::closeKey(sub);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The store finds its hives under $XDG_CONFIG_HOME, set once to a folder of our own.
    static const fuzz::ScratchFolder scratch;
    static const std::filesystem::path folder = [] {
        ::setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
        std::filesystem::create_directories(scratch.path() / "Orvo" / "registry");
        return scratch.path() / "Orvo" / "registry";
    }();
    // Replaced by rename, as the store itself writes, so that the store sees a new file.
    const std::filesystem::path input = folder / "input";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::rename(input.c_str(), (folder / "HKEY_CURRENT_USER.xml").c_str());
    walk(reg::currentUser, 0);
    return 0;
}
