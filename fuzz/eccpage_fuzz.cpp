// The page reader over arbitrary raw files and layouts: reads end in data, false or a stream error.
#include <cstdint>
#include <cstring>
#include <vector>

#include "orvo/orvo_eccpagereader.h"
#include "orvo/orvo_exception.h"

namespace {
struct Sink : orvo::ECCStreamMessage
{
    void message(const orvo::String&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // First bytes choose the layout and the read sizes; the rest is the raw file.
    const std::uint32_t chunks = 1 + data[0] % 4;
    const bool checked = data[1] & 1;
    const std::uint32_t step = 1 + data[2];
    orvo::TConstMemRefStream stream(data + 3, size - 3);
    orvo::ECCPageLayout layout{256 * chunks, checked ? 3 * chunks : 0, 0};
    Sink sink;
    try {
        orvo::ECCPageReader reader(stream, layout, &sink);
        const std::uint64_t payload = reader.payloadSize();
        std::vector<std::uint8_t> out(step);
        std::uint64_t done = 0;
        while (done + step <= payload && reader.read(out.data(), step))
            done += step;
    } catch (const orvo::Exception&) {
    }
    return 0;
}
