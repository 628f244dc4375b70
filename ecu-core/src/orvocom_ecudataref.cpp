#include "orvocom/orvocom_ecudataref.h"

#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

#include "orvo/orvo_stringarg.h"

namespace orvocom {

void serializeComCode(KivArchive& ar, EcuDataRef& ref)
{
    if (ar.version() < FirstLongComCodeVersion) {
        std::uint16_t words[5] = {};
        if (!ar.isLoading()) {
            if (ref.size > 2)
                throw orvo::ArchiveException(orvo::String(
                    "Cannot write old style com code for data references that are larger than 2 bytes"));
            words[0] = std::uint16_t((ref.address >> 8) & 0xFF);
            words[1] = std::uint16_t(ref.address & 0xFF);
            words[2] = ref.size == 2 ? 1 : 0;
            words[3] = 1;
            words[4] = 1;
        }
        for (std::uint16_t& w : words)
            serializeInt16(ar, w);
        if (ar.isLoading()) {
            ref.address = std::uint32_t((words[0] & 0xFF) << 8 | (words[1] & 0xFF));
            ref.size = words[2] != 0 ? 2 : 1;
        }
        return;
    }
    serializeInt32(ar, ref.address);
    serializeInt32(ar, ref.size);
    if (ar.version() >= FirstAddressExtensionVersion)
        serializeInt16(ar, ref.extension);
    else if (!ar.isLoading() && ref.extension != 0)
        ar.warn(orvo::translate("Address extension can't be stored in KIV versions prior to 3.32"));
}

} // namespace orvocom
