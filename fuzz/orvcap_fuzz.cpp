// Arbitrary bytes as a comms capture: opening it and reading every record through spans must
// end in an orvo::Exception or well-formed records, never a crash or a hang. Bit 0 of the first
// byte spreads the rest over up to four 256 KiB blocks (each piece at a block start) so that
// block headers, continuations and the ring's wrap are reached with small inputs.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_orvcap_file.h"
#include "orvo/orvo_orvcap_span.h"

namespace fs = std::filesystem;

namespace {

fs::path workFile()
{
    static const fuzz::ScratchFolder scratch;
    return scratch.path() / "input.orvcap";
}

void writeInput(const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(workFile(), std::ios::binary | std::ios::trunc);
    if (size == 0)
        return;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    if (!(mode & 1)) {
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        return;
    }
    const std::size_t blocks = 1 + (mode >> 1) % 4;
    const std::size_t piece = (size + blocks - 1) / std::max<std::size_t>(blocks, 1);
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t at = std::min(size, b * piece);
        const std::size_t n = std::min(piece, size - at);
        out.seekp(std::streamoff(b * orvo::orvcap::File::kBlockSize));
        out.write(reinterpret_cast<const char*>(data + at), std::streamsize(n));
    }
    if (mode & 0x80) // the last block cut short, or whole
        out.seekp(std::streamoff(blocks * orvo::orvcap::File::kBlockSize - 1)), out.put('\0');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeInput(data, size);
    try {
        orvo::orvcap::File::Options options;
        options.mode = 1;
        options.path = orvo::String(workFile().wstring());
        orvo::orvcap::File file(options);
        const std::uint64_t count = file.recordCount();
        orvo::orvcap::Span span;
        const std::uint64_t first = count > 4000 ? count - 4000 : 0;
        span.setEnd(file, first, count);
        for (std::size_t i = 0; i < span.size(); ++i) {
            const auto v = span.record(i);
            if (v.length < 24 || v.payloadLength + 24u > v.length)
                __builtin_trap();
        }
        span.setEnd(file, first / 2, first / 2 + 10);
    } catch (const orvo::Exception&) {
    }
    return 0;
}
