// Feeds arbitrary bytes (as the HTTP client decodes them) to the update manifest reader: only
// the class library's exceptions may escape, and the version of what it reads must compare.
#include <cstddef>
#include <cstdint>
#include <string>

#include "orvo/orvo_appupdatechecker.h"
#include "orvo/orvo_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    orvo::AppUpdateItem item;
    try {
        orvo::ReadUpdateManifest(orvo::FromUtf8(bytes), item);
    } catch (const orvo::Exception&) {
        return 0;
    }
    orvo::CompareVersionTexts(item.version, L"4.5.0.1");
    orvo::IsNewerVersion(item, L"0.0.0.0");
    return 0;
}
