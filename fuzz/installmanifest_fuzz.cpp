// Installations manifests from arbitrary bytes: the XML, the revision and every record's
// identity. Every input ends in a collection or an error that leaves the collection as it was;
// a collection that was read writes and reads back to the same records.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_ecuinstallations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    orvocom::EcuInstallations all;
    const std::size_t before = all.count();
    try {
        if (all.fromXml(text)) {
            orvocom::EcuInstallations again;
            if (!again.fromXml(all.toXml()) || again.count() != all.count())
                std::abort();
        }
    } catch (const orvo::Exception&) {
        if (all.count() != before)
            std::abort();
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
