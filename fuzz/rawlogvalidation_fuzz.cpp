// Raw internal logs of arbitrary bytes: validation recognises the kind, reads the header and
// counts whole frames without reading past the file's end, and processing (with the same bytes
// as the corrupt-block list beside the log) fails with an error and writes no output file.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz_scratch.h"
#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_logprocessor.h"
#include "orvocom/orvocom_processlogdelegate.h"
#include "orvocom/orvocom_processlogthread.h"

namespace {

class Delegate : public orvocom::IProcessLogDelegate
{
public:
    bool isRunning() const override { return true; }
    void onMessage(const orvo::String&) override {}
    void onProgress(double fraction) override
    {
        if (!(fraction >= 0.0 && fraction <= 1.0))
            __builtin_trap();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder folder;
    const std::filesystem::path raw = folder.write("raw.log", data, size);
    const orvo::String rawPath = orvo::FromUtf8(raw.string());
    Delegate delegate;
    try
    {
        orvocom::EcuLogFile log(rawPath);
        orvocom::LogProcessor processor(log.kind, std::uint32_t(log.size), 0, nullptr, &delegate);
        processor.validate(log.stream);
        const std::uint64_t frames = processor.frameCount() * processor.frameSize();
        if (processor.dataStart() > size || frames > size - processor.dataStart())
            __builtin_trap();
        if (log.kind == orvocom::EcuLogFile::LogAndSetup && processor.setupOffset() + 16 > size)
            __builtin_trap();
    }
    catch (const orvo::Exception&)
    {
    }
    folder.write("raw.log.corrupt", data, size);
    const std::filesystem::path output = folder.path() / "out.log";
    try
    {
        orvocom::processLogFile(rawPath, orvo::FromUtf8(output.string()), nullptr, &delegate, nullptr, nullptr);
    }
    catch (const orvo::Exception&)
    {
    }
    std::error_code ec;
    if (std::filesystem::exists(output, ec))
        __builtin_trap();
    return 0;
}
