// The combined log-and-setup file's header on arbitrary bytes: a refusal, or offsets that cut
// the file into a header, a setup and a log that all lie inside it.
#include <cstdint>
#include <cstdlib>

#include "orvo/orvda_combinedlogsetupreader.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_tstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvo::TConstMemRefStream stream(data, std::uint32_t(size));
    try {
        const orvda::CombinedLogSetupReader reader(stream);
        if (reader.setupOffset() < orvda::CombinedLogSetupReader::kHeaderSize || reader.setupSize() == 0 ||
            reader.logOffset() > size || reader.setupOffset() + reader.setupSize() != reader.logOffset() ||
            reader.logOffset() + reader.logSize() != size)
            std::abort();
    } catch (const orvo::Exception&) {
    }
    return 0;
}
