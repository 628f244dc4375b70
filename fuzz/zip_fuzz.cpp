// Arbitrary bytes as a zip archive: listing, reading and extracting must fail cleanly, and
// extraction must stay inside its folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_scratch.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_zip.h"

namespace fs = std::filesystem;

namespace {
fs::path workDir()
{
    static const fuzz::ScratchFolder scratch;
    return scratch.path();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path dir = workDir();
    const fs::path archive = dir / "in.zip";
    const fs::path target = dir / "out";
    {
        std::ofstream f(archive, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    orvo::ZipReader reader;
    if (reader.open(orvo::String(archive.string().c_str()))) {
        const std::uint32_t n = std::min<std::uint32_t>(reader.entryCount(), 16);
        for (std::uint32_t i = 0; i < n; ++i) {
            orvo::ZipEntryRecord rec;
            if (reader.goToEntry(i))
                reader.entryInfo(rec);
            char buf[64];
            reader.readEntry(i, buf, sizeof buf);
            std::ostringstream out;
            reader.extractEntry(i, out);
        }
        try {
            reader.extractAll(orvo::String(target.string().c_str()));
        } catch (const orvo::Exception&) {
        } catch (const fs::filesystem_error&) {
        }
        // Nothing may appear next to the target folder.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path() != archive && e.path() != target)
                std::abort();
    }
    std::error_code ec;
    fs::remove_all(target, ec);
    return 0;
}
