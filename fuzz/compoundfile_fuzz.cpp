// Arbitrary bytes as a compound file: opening, listing and reading every stream must end in
// false or CompoundFileException, never a crash, a hang or a huge allocation. The first byte
// chooses between the throwing and the quiet error mode.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"
#include "orvo/orvo_compoundfile.h"
#include "orvo/orvo_compoundfileexception.h"

namespace fs = std::filesystem;

namespace {
fs::path workFile()
{
    static const fuzz::ScratchFolder scratch;
    return scratch.path() / "input.orvcf";
}

void readStream(orvo::CompoundStreamReader& r)
{
    std::uint8_t chunk[1500];
    for (int guard = 0; guard < 4096 && !r.atEnd(); ++guard) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(sizeof chunk, r.length() - r.position()));
        if (!r.read(chunk, n))
            break;
    }
    if (r.length() > 1) {
        r.seek(r.length() - 1);
        r.seek(r.length() / 2);
        r.seek(0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const fs::path path = workFile();
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    orvo::CompoundFile file;
    file.setThrowOnError(data[0] & 1);
    file.open(orvo::String(path.string().c_str()));
    const auto entries = file.entries();
    for (const auto& e : entries) {
        orvo::CompoundStreamReader* r = file.openStream(e.name);
        if (!r)
            continue;
        try {
            readStream(*r);
        } catch (const orvo::CompoundFileException&) {
        }
        file.closeStream(r);
    }
    file.close();
    return 0;
}
