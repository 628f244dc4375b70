// The capture exporters over records made from arbitrary bytes (kind, tag, time and payload of
// each): both exports finish and clean up, whatever the payloads hold (texts that are no UTF-8,
// markup, control bytes). Every file made here is removed again.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_orvcap_exporter.h"
#include "orvo/orvo_orvcap_file.h"
#include "orvo/orvo_orvcap_logger.h"

namespace fs = std::filesystem;

namespace {

fs::path workFile(const char* suffix)
{
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("orvo-orvcapexport-fuzz-" + std::to_string(::getpid()) + suffix);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path capture = workFile(".orvcap");
    const fs::path text = workFile(".txt");
    const fs::path html = workFile(".html");
    {
        orvo::orvcap::File::Options options;
        options.path = orvo::String(capture.wstring());
        options.maxSize = orvo::orvcap::File::kBlockSize;
        orvo::orvcap::File file(options);
        // Each record: kind, tag, a time byte, a payload length byte, then the payload.
        std::size_t at = 0;
        std::vector<std::uint8_t> out;
        while (at + 4 <= size) {
            orvo::orvcap::TraceRecord r;
            r.kind = orvo::orvcap::RecordKind(data[at] % 10);
            r.tag = data[at + 1];
            r.time = std::uint64_t(data[at + 2]) * 3600000000ull;
            const std::size_t n = std::min<std::size_t>(data[at + 3], size - at - 4);
            const orvo::orvcap::PayloadPiece piece{data + at + 4, n};
            out.clear();
            orvo::orvcap::Logger::serialise(r, &piece, 1, out);
            file.append(out.data(), out.size());
            at += 4 + n;
        }
        try {
            orvo::orvcap::TxtExporter(file, orvo::String(text.wstring())).run();
            orvo::orvcap::HtmlExporter(file, orvo::String(html.wstring())).run();
        } catch (const orvo::Exception&) {
        }
    }
    std::error_code ignored;
    fs::remove(text, ignored);
    fs::remove(html, ignored);
    fs::remove(capture, ignored);
    return 0;
}
