#pragma once
// Shared by the partial-calibration targets: the definition they load their inputs against (one
// region, the objects the seed files name, a loader that answers every identity with it) and
// the load that tells a refused input from a fault.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_calibrationaspect.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_table.h"

namespace fuzz {

inline orvo::RefCountedGuardedPtr<orvocom::Kiv> aspectDefinition()
{
    using orvocom::EcuDataRef;
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    kiv->setEcuName(L"SPRINT");
    kiv->setEcuVersion(L"1.0");
    kiv->setIdentity(orvocom::EcuIdentity(L"SPRINT", L"1.0"));
    orvocom::Region* r = kiv->createRegion();
    r->setStart(EcuDataRef{0x1000, 1, 0});
    r->setChecksumLocation(EcuDataRef{0x2FFE, 2, 0});
    r->deriveLength();
    kiv->addItem(std::make_unique<orvocom::Option>(nullptr, L"idle", EcuDataRef{0x1000, 2, 0}));
    kiv->addItem(std::make_unique<orvocom::Option>(nullptr, L"limit", EcuDataRef{0x1002, 2, 0}));
    auto table = std::make_unique<orvocom::Table>(nullptr, L"warm  up", EcuDataRef{0x1010, 1, 0});
    table->setPointCount(3);
    kiv->addItem(std::move(table));
    auto map = std::make_unique<orvocom::Map>(nullptr, L"fuel", EcuDataRef{0x1100, 2, 0});
    map->setXPointCount(3);
    map->setYPointCount(2);
    kiv->addItem(std::move(map));
    return kiv;
}

/// The definition, its loader registered once.
inline orvocom::Kiv& aspectDefinitionLoaded()
{
    static orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv = aspectDefinition();
    static bool registered = [] {
        orvocom::Kiv::setLoader([](const orvocom::EcuIdentity&) { return kiv; });
        return true;
    }();
    (void)registered;
    return *kiv;
}

/// False for an input the aspect refuses with its error; any other exception is a finding.
inline bool loadAspect(orvocom::CalibrationAspect& aspect, const std::filesystem::path& path,
                       std::vector<orvo::String>& messages)
{
    try {
        aspect.load(orvo::FromUtf8(path.string()), messages);
        return true;
    } catch (const orvo::Exception&) {
        return false;
    } catch (const std::exception&) {
        std::abort();
    }
}

} // namespace fuzz
