// A firmware package read from arbitrary bytes: every open ends in a package or one of its
// errors, and every image it lists extracts or fails cleanly.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "fuzz_scratch.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvocom/orvocom_firmwarefileinfo.h"
#include "orvocom/orvocom_pgmpackage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder folder;
    const std::filesystem::path file = folder.write("input.finx", data, size);
    const orvo::String path = orvo::FromUtf8(file.string());
    try
    {
        orvocom::PgmPackage package(path);
        for (const auto* list : {&package.firmware(), &package.loader()})
            for (const orvocom::PgmFileEntry& entry : *list)
            {
                if (entry.size == 0 || entry.size > (1u << 20))
                    continue;
                std::vector<std::uint8_t> image(entry.size);
                try
                {
                    package.extract(entry, image.data(), entry.size);
                }
                catch (const orvo::Exception&)
                {
                }
            }
    }
    catch (const orvo::Exception&)
    {
    }
    catch (const orvo::narrow_cast_error&)
    {
    }
    catch (const orvo::JsonException&)
    {
    }
    catch (const std::logic_error&)
    {
    }
    // The identity reader treats any unreadable package as one without identity.
    orvocom::EcuIdentity identity;
    orvocom::readFirmwareIdentity(path, identity);
    return 0;
}
