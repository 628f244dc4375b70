// Downloaded internal logs as any bytes, processed as the log thread does: the first byte counts
// the four-byte words of the corrupt-block list the download left beside the log, those words
// follow, and the rest is the raw log. Opening, validating and processing either succeed, with a
// log file that opens again, or fail with the class library's exception and leave no log file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "corvane5/corvane5_session.h"
#include "fuzz_scratch.h"
#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_logprocessor.h"

namespace fs = std::filesystem;

namespace {
bool validates(const orvo::String& raw)
{
    try {
        orvocom::EcuLogFile log(raw);
        orvocom::LogProcessor p(log.kind, std::uint64_t(log.size), nullptr, nullptr);
        p.validate(log.stream);
        return true;
    } catch (const orvo::Exception&) {
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder scratch;
    if (size < 1 || size < 1 + 4 * std::size_t(data[0]))
        return 0;
    const std::size_t listBytes = 4 * std::size_t(data[0]);
    const fs::path raw = scratch.write("raw.bin", data + 1 + listBytes, size - 1 - listBytes);
    const fs::path list = scratch.path() / "raw.bin.corrupt";
    std::error_code ec;
    fs::remove(list, ec);
    if (listBytes != 0)
        scratch.write("raw.bin.corrupt", data + 1, listBytes);
    const fs::path out = scratch.path() / "out.log";
    fs::remove(out, ec);

    const orvo::String rawPath(raw.string());
    const orvo::String outPath(out.string());
    validates(rawPath);
    bool processed = false;
    try {
        orvocom::EcuLogFile log(rawPath);
        orvocom::LogProcessor p(log.kind, std::uint64_t(log.size), nullptr, nullptr);
        p.process(log.stream, rawPath, outPath);
        processed = true;
    } catch (const orvo::Exception&) {
    }
    if (processed != fs::exists(out))
        std::abort(); // a failure left a file, or a success none
    if (processed) {
        Corvane5::Session back;
        if (back.open(Corvane5::FileOptions(outPath)) != 0)
            std::abort();
    }
    return 0;
}
