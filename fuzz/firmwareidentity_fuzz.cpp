// Firmware images of arbitrary bytes: the identity scanner reads them as main-processor (.fin)
// and co-processor (.bin) images and firmware packages (.finx) and never fails but for the file
// itself; the JSON extent stays inside the bytes and a marker is only seen where it stands.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_scratch.h"
#include "orvocom/orvocom_bytesequencematcher.h"
#include "orvocom/orvocom_firmwarefileinfo.h"
#include "orvocom/orvocom_firmwareidentityscan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder folder;
    orvocom::EcuIdentity identity;
    orvocom::readJsonIdentity(data, data + size, identity);
    const auto [first, last] = orvocom::scanJsonObjectExtent(data, data + size);
    if (first != data || last < first || last > data + size)
        __builtin_trap();
    orvocom::ByteSequenceMatcher marker("ORVO FW");
    for (std::size_t i = 0; i < size; ++i)
        if (marker.feed(data[i]) && (i + 1 < 7 || std::memcmp(data + i + 1 - 7, "ORVO FW", 7) != 0))
            __builtin_trap();
    const std::vector<std::uint8_t> bytes(data, data + size);
    for (const orvocom::FirmwareCandidate& c : orvocom::scanLegacyIdentityCandidates(bytes))
        if (c.text.size() != 13 || c.position + 13 > size)
            __builtin_trap();
    // Every candidate counts as installed: the offset and name orders all run.
    const orvocom::DefinitionFits all = [](const orvocom::EcuIdentity&) { return true; };
    for (const char* name : {"image.fin", "image.bin", "image.finx"})
    {
        const orvo::String path = orvo::FromUtf8(folder.write(name, data, size).string());
        orvocom::EcuIdentity found;
        orvocom::readFirmwareIdentity(path, found, all);
        orvocom::FirmwareFileInfo info;
        orvocom::firmwareFileInfo(path, info);
    }
    orvocom::probeFirmwarePackage(orvo::FromUtf8(folder.path().string() + "/image.finx"), &identity, all);
    return 0;
}
