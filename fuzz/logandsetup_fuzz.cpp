// A log-and-setup log as any bytes after its header text: the offsets, the setup area, the
// error-corrected pages, the block ids, beacon tables and samples. Validation and decoding either
// finish or fail with the class library's exception; a validated file decodes to the same run
// time and the same events.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_eculogfile.h"
#include "orvocom/orvocom_logprocessor.h"

namespace {
/// The run time and the event count, when decoding finished.
bool decode(const std::vector<std::uint8_t>& file, bool validateOnly, std::uint64_t& found)
{
    const std::string header = orvocom::EcuLogFile::headerText(orvocom::EcuLogFile::LogAndSetup);
    orvo::TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
    stream.seek(std::int64_t(header.size()), 0);
    orvocom::LogProcessor p(orvocom::EcuLogFile::LogAndSetup, file.size(), nullptr, nullptr);
    try {
        if (validateOnly)
            p.validate(stream);
        else
            p.read(stream);
    } catch (const orvo::Exception&) {
        return false;
    }
    found = (std::uint64_t(p.runTimeMs) << 32) | p.events.size();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string header = orvocom::EcuLogFile::headerText(orvocom::EcuLogFile::LogAndSetup);
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), data, data + size);
    std::uint64_t validated = 0, read = 0;
    const bool valid = decode(file, true, validated);
    if (decode(file, false, read) && valid && read != validated)
        std::abort();
    return 0;
}
