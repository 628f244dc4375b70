// Calibration files from arbitrary bytes, through the loader of an image in memory and the
// enciphered loader: recognition, the identity, regions by address and by index, log maps,
// notes, properties, settings and extension documents. Every input ends in a calibration or a
// calibration error; whatever loads saves again.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "fuzz_scratch.h"
#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_calibrationfilereader.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_region.h"

namespace {

orvo::RefCountedGuardedPtr<orvocom::Kiv> definition()
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    kiv->setEcuName(L"SPRINT");
    kiv->setEcuVersion(L"1.4");
    for (std::uint32_t start : {0x8000u, 0x9000u}) {
        orvocom::Region* r = kiv->createRegion();
        r->setStart(orvocom::EcuDataRef{start, 1, 0});
        r->setKind(3);
        r->setChecksumLocation(orvocom::EcuDataRef{start + 0xFF, 1, 0});
        r->deriveLength();
    }
    kiv->addItem(std::make_unique<orvocom::LogMap>(nullptr, L"Lambda"));
    return kiv;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv = definition();
    static bool registered = [] {
        orvocom::Kiv::setLoader([](const orvocom::EcuIdentity&) { return kiv; });
        return true;
    }();
    (void)registered;
    static fuzz::ScratchFolder folder;
    try {
        orvocom::ICalibration::Messages messages;
        auto cal = orvocom::Calibration::loadFromMemory(data, size, messages);
        if (cal) {
            std::vector<std::uint8_t> again;
            cal->saveToBuffer(again, messages);
        }
    } catch (const orvocom::CalibrationException&) {
    } catch (const orvo::Exception&) {
    } catch (const std::exception&) {
        std::abort();
    }
    const auto path = folder.write("in.cal", data, size);
    try {
        orvocom::ICalibration::Messages messages;
        const std::vector<std::uint8_t> key = {'k', 'e', 'y'};
        orvocom::Calibration::loadEncrypted(orvo::FromUtf8(path.string()), key, messages);
    } catch (const orvocom::CalibrationException&) {
    } catch (const orvo::Exception&) {
    } catch (const std::exception&) {
        std::abort();
    }
    orvocom::readCalibrationNotes(orvo::FromUtf8(path.string()));
    return 0;
}
