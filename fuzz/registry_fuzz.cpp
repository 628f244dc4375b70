// Feeds arbitrary bytes as a hive file to the registry store and walks what it reads.
#include "orvo/platform/registry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
    static const std::string folder = [] {
        char tmpl[] = "/tmp/orvo_regfuzz_XXXXXX";
        const std::string dir = ::mkdtemp(tmpl) ? tmpl : "/tmp";
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        ::mkdir((dir + "/Orvo").c_str(), 0700);
        ::mkdir((dir + "/Orvo/registry").c_str(), 0700);
        return dir + "/Orvo/registry";
    }();
    // Replaced by rename, as the store itself writes, so that the store sees a new file.
    {
        std::ofstream out(folder + "/input", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::rename((folder + "/input").c_str(), (folder + "/HKEY_CURRENT_USER.xml").c_str());
    walk(reg::currentUser, 0);
    return 0;
}
