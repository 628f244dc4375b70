// Arbitrary bytes as a zip archive: listing, reading and extracting must fail cleanly with a
// reason, extraction must stay inside its folder and never leave a temporary file behind.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "fuzz_scratch.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_zip.h"

namespace fs = std::filesystem;

namespace {

const fs::path& workDir()
{
    static const fuzz::ScratchFolder scratch;
    return scratch.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& dir = workDir();
    if (dir.empty())
        return 0;
    const fs::path archive = dir / "in.zip";
    const fs::path target = dir / "out";
    {
        std::ofstream f(archive, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    orvo::ZipReader reader;
    if (reader.open(orvo::String(archive.string()))) {
        const std::uint32_t n = std::min<std::uint32_t>(reader.entryCount(), 16);
        // Every part of every entry's path as extraction spells it on disk (UTF-8, either slash a
        // separator), since all entries are extracted and their folders made.
        std::set<std::string> entryNames;
        for (std::uint32_t i = 0; i < reader.entryCount(); ++i) {
            orvo::ZipEntryRecord rec;
            if (!reader.goToEntry(i) || !reader.entryInfo(rec))
                continue;
            std::string name = orvo::ToUtf8(rec.name);
            std::replace(name.begin(), name.end(), '\\', '/');
            std::istringstream parts(name);
            for (std::string part; std::getline(parts, part, '/');)
                entryNames.insert(part);
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            orvo::ZipEntryRecord rec;
            const bool listed = reader.goToEntry(i) && reader.entryInfo(rec);
            if (!listed && reader.lastError().empty() && reader.goToEntry(i))
                std::abort(); // a refused record says why
            char head[64];
            if (!reader.readEntry(i, head, sizeof head) && listed && rec.uncompressedSize >= sizeof head &&
                reader.lastError().empty())
                std::abort();
            if (listed && rec.uncompressedSize > 0 && rec.uncompressedSize <= 4096) {
                std::vector<char> whole(rec.uncompressedSize);
                reader.readEntry(i, whole.data(), std::uint32_t(whole.size()));
            }
            std::ostringstream out;
            if (!reader.extractEntry(i, out) && reader.lastError().empty())
                std::abort();
        }
        try {
            reader.extractAll(orvo::String(target.string()));
        } catch (const orvo::Exception&) {
        }
        // Nothing may appear next to the target folder, nor any temporary file inside it.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path() != archive && e.path() != target)
                std::abort();
        if (fs::exists(target))
            for (const auto& e : fs::recursive_directory_iterator(target))
            {
                // A temporary file is ".orvozip-" and six characters; an entry may bear such a name.
                const std::string name = e.path().filename().string();
                if (name.size() == 15 && name.rfind(".orvozip-", 0) == 0 && !entryNames.count(name))
                    std::abort();
            }
    }
    std::error_code ec;
    fs::remove_all(target, ec);
    return 0;
}
