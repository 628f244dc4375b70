// Engine history files as any bytes, read with and without their calibration: a load either
// succeeds and saves again to a file that loads to the same data, or fails with the class
// library's exception (or the cipher's length error) and leaves the object as it was.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_enginehistorylog.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"

namespace {
/// The definition the corpus's stored calibration names (the history tests' definition).
struct Definition
{
    Definition()
    {
        kiv->setEndianMode(2);
        kiv->setEcuName(L"EHLTEST");
        kiv->setEcuVersion(L"2.0");
        kiv->setIdentity(orvocom::EcuIdentity(L"EHLTEST", L"2.0"));
        orvocom::Region* region = kiv->createRegion();
        region->setName(L"cal");
        region->setStart(orvocom::EcuDataRef{0x1000, 1, 0});
        region->setChecksumLocation(orvocom::EcuDataRef{0x13FE, 2, 0});
        region->deriveLength();
        orvocom::Kiv::setLoader([this](const orvocom::EcuIdentity& id) {
            return id.compare(kiv->identity()) ? kiv : orvo::RefCountedGuardedPtr<orvocom::Kiv>();
        });
    }
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv{new orvocom::Kiv};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Definition definition;
    static const std::uint8_t before[] = {'k', 'e', 'e', 'p'};
    for (std::uint32_t options : {0u, std::uint32_t(orvocom::EngineHistoryLog::DataOnly)}) {
        orvo::RCPtr<orvocom::EngineHistoryLog> log(new orvocom::EngineHistoryLog);
        log->setData(before, sizeof before);
        bool loaded = false;
        try {
            log->fromFileBytes(data, size, options);
            loaded = true;
        } catch (const orvo::Exception&) {
        } catch (const std::length_error&) {
        }
        if (!loaded) {
            if (log->data() != std::vector<std::uint8_t>(before, before + sizeof before) || log->calibration())
                std::abort(); // a failed load changed the object
            continue;
        }
        const std::vector<std::uint8_t> again = log->toFileBytes();
        orvo::RCPtr<orvocom::EngineHistoryLog> back(new orvocom::EngineHistoryLog);
        back->fromFileBytes(again.data(), again.size(), options);
        if (back->data() != log->data())
            std::abort();
    }
    return 0;
}
