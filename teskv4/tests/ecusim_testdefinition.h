#pragma once
// Test fixture: the definition the simulator tests, the benchmark and the fuzz target play, and
// the identity record that goes with it.

#include <cstdint>
#include <cstring>

#include "orvo/orvo_guardedobject.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_eculogbuffer.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectid.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "teskv4/ecusimulation.h"

namespace ecusimtest {

constexpr std::uint32_t kRegionStart = 0x0100;
constexpr std::uint32_t kRegionLength = 0x0200;
constexpr std::uint32_t kSecstat = 0x0010;
constexpr std::uint32_t kComok = 0x0011;
constexpr std::uint32_t kRpm = 0x0020;
constexpr std::uint32_t kSerial = 0x0600;
constexpr std::uint32_t kLogBuffer = 0x0400;
constexpr std::uint32_t kPassword = 0x0180;
constexpr std::uint16_t kStreamEntries = 4;
constexpr std::uint8_t kBlockNumber = 2;
constexpr std::uint32_t kBlockSize = 64;
/// The six password bytes, stored inside the calibration region.
constexpr std::uint8_t kPasswordBytes[6] = {'s', 'e', 'c', 'r', 'e', 't'};

inline orvocom::Parameter* addChannel(orvocom::Kiv& kiv, const wchar_t* name, std::uint32_t address,
                                      std::uint32_t size)
{
    orvocom::Parameter* p = kiv.createParameter();
    p->KivItem::setName(name);
    p->setDataRef(orvocom::EcuDataRef{address, size, 0});
    return p;
}

/// The extended protocol (13-bit frames, extended frames and block frames), one calibration
/// region with a 16-bit sum at its end, security, a data stream of four entries and one block.
inline orvo::RefCountedGuardedPtr<orvocom::Kiv> makeDefinition(std::int32_t protocol = 1)
{
    using namespace orvocom;
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    kiv->setIdentity(EcuIdentity("TESTECU1", "1.02"));
    kiv->defaultProtocol() = ProtocolSelection::fromIndex(protocol);
    kiv->defaultProtocol().maxReadLength = 2;
    kiv->defaultProtocol().maxWriteLength = 2;
    EcuString* serial = kiv->getFixedString(SerialNumberId);
    serial->setDataRef(EcuDataRef{kSerial, 1, 0});
    serial->setLength(4);

    Region* r = kiv->createRegion();
    r->setName(L"main");
    r->setStart(EcuDataRef{kRegionStart, 1, 0});
    r->setChecksumLocation(EcuDataRef{kRegionStart + kRegionLength - 2, 2, 0});
    r->deriveLength();
    r->setKind(0);

    addChannel(*kiv, L"SECSTAT", kSecstat, 1);
    addChannel(*kiv, L"COMOK", kComok, 1);
    addChannel(*kiv, L"RPM", kRpm, 2);
    kiv->security().securable = true;
    for (std::size_t i = 0; i < Security::CharCount; ++i)
        kiv->security().chars[i].setDataRef(EcuDataRef{std::uint32_t(kPassword + i), 1, 0});

    kiv->getLogBuffer()->setDataRef(EcuDataRef{kLogBuffer, 2, 0});
    kiv->getLogBuffer()->setLength(kStreamEntries);
    kiv->metaEntries().push_back({L"BLOB", L"block", L"2", L"64"});
    return kiv;
}

/// Name "TESTECU1", version "V1.02", 256-byte blocks with 8-bit sums and block transfers.
inline EcuSimulation::Identity makeIdentity(std::uint8_t flags = 0x91)
{
    EcuSimulation::Identity id{};
    std::memcpy(id.data(), "TESTECU1V1.02", 13);
    id[13] = 0x00;
    id[14] = 0x20;
    id[20] = flags;
    return id;
}

} // namespace ecusimtest
