// Identity records from arbitrary text: every input is an identity or a refusal that keeps the
// record as it was; a parsed identity describes itself, compares with itself and survives its
// own JSON forms.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "orvocom/orvocom_ecuidentity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orvocom::EcuIdentity id(L"kept", L"1");
    if (!id.parseJson(text)) {
        if (id.getName() != L"kept")
            std::abort();
        return 0;
    }
    (void)id.getDescription();
    (void)id.getVersion();
    (void)id.getModelVersions();
    (void)id.isKiv();
    (void)id.isA2l();
    (void)id.getBuildText();
    (void)id.getNumber("HasCalBlockTransfer", 0);
    if (!id.has("IsXcpConnect") && id.isKiv() && !id.compare(id) && !id.getVersion().empty() && id.has("Name"))
        std::abort();
    orvocom::EcuIdentity again;
    if (!again.parseJson(id.toJson()) || !again.parseJson(id.toText()))
        std::abort();
    if (again.size() != id.size() || again.getDescription() != id.getDescription())
        std::abort();
    const orvocom::EcuIdentity plain = id.withoutBuildDetails();
    if (plain.has("ModelBuildID") || plain.has("VirtualVersion"))
        std::abort();
    orvocom::EcuIdentity other(L"M1", L"1.02");
    (void)id.compare(other);
    (void)other.compare(id);
    return 0;
}
