// Profile files from arbitrary bytes: the identity, the profile section, the notes and the
// region blobs. Every input loads or leaves the profile space empty.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include "fuzz_scratch.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_profile.h"
#include "orvocom/orvocom_profilespace.h"
#include "orvocom/orvocom_region.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv = [] {
        orvo::RefCountedGuardedPtr<orvocom::Kiv> k(new orvocom::Kiv);
        orvocom::Region* r = k->createRegion();
        r->setStart(orvocom::EcuDataRef{0x100, 1, 0});
        r->setKind(3);
        r->setChecksumLocation(orvocom::EcuDataRef{0x1FF, 1, 0});
        r->deriveLength();
        k->addItem(std::make_unique<orvocom::Profile>(k.get(), L"base"));
        orvocom::Kiv::setLoader([k](const orvocom::EcuIdentity&) { return k; });
        return k;
    }();
    static fuzz::ScratchFolder folder;
    const auto path = folder.write("in.orvpr", data, size);
    try {
        orvocom::ProfileSpace space;
        if (!space.load(orvo::FromUtf8(path.string())) && (space.getKiv() || !space.getProfiles().empty()))
            std::abort();
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
