// Firmware images of arbitrary bytes: the identity scanner reads them as main-processor (.fin)
// and co-processor (.bin) images and never fails but for the file itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_scratch.h"
#include "orvocom/orvocom_firmwarefileinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFolder folder;
    orvocom::EcuIdentity identity;
    orvocom::readJsonIdentity(data, data + size, identity);
    const std::vector<std::uint8_t> bytes(data, data + size);
    for (const orvocom::FirmwareCandidate& c : orvocom::scanLegacyIdentityCandidates(bytes))
        if (c.text.size() != 13 || c.position + 13 > size)
            __builtin_trap();
    // Every candidate counts as installed: the offset and name orders all run.
    const orvocom::DefinitionFits all = [](const orvocom::EcuIdentity&) { return true; };
    for (const char* name : {"image.fin", "image.bin"})
    {
        const orvo::String path = orvo::FromUtf8(folder.write(name, data, size).string());
        orvocom::EcuIdentity found;
        orvocom::readFirmwareIdentity(path, found, all);
        orvocom::FirmwareFileInfo info;
        orvocom::firmwareFileInfo(path, info);
    }
    return 0;
}
