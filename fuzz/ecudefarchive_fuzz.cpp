// Definition archives from arbitrary bytes: the header, every entry header and every entry's
// payload under a few passwords. Every input ends in entries or an archive or stream error;
// a failed extraction writes nothing.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/orvocom_ecudef.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        orvo::TConstMemRefStream stream(data, std::uint32_t(size));
        orvocom::EcuDef archive(stream, true);
        for (std::size_t i = 0; i < archive.entryCount() && i < 16; ++i) {
            for (const char* password : {"", "secret"}) {
                orvo::TStdStringStream out;
                try {
                    if (!archive.extractEntry(i, out, password) && out.size() != 0)
                        std::abort(); // refused, yet something was written
                } catch (const orvo::Exception&) {
                    if (out.size() != 0)
                        std::abort();
                }
            }
        }
    } catch (const orvo::Exception&) {
    } catch (const orvo::narrow_cast_error&) {
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
