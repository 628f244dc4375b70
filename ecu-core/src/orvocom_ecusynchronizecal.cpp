#include "orvocom/orvocom_ecusynchronizecal.h"

#include <algorithm>

#include "orvo/orvocom_var.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_fieldcodec.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"

namespace orvocom {

namespace {
bool hasReadableChecksum(const Region& r)
{
    return r.kind() != 2 && r.kind() != 3 && r.checksumLocation().size != 0 && r.checksumLocation().hasAddress();
}

/// The word is kept in the region's byte order, like its checksum.
std::uint64_t regionWord(const Region* region, const SmallBuffer& data)
{
    std::uint32_t width = region ? region->checksumLocation().size & 0x0F : 0;
    if (width == 0)
        width = std::uint32_t(data.size());
    width = std::min<std::uint32_t>({width, std::uint32_t(data.size()), 8});
    RawFieldDefinition definition;
    definition.byteCount = std::uint8_t(width);
    definition.swizzle = EcuObject::byteOrderMap(region ? region->getEndianMode() : 2, width);
    return orvo::FieldCodec(definition).decode(EcuRaw(data.data(), std::uint8_t(width)).payload());
}
} // namespace

// --- checksums ---

EcuReadChecksums::EcuReadChecksums() : EcuTransaction(orvo::translate("Read Checksums")) {}

bool EcuReadChecksums::run()
{
    if (!isOnline())
    {
        runBefore(new EcuConnect(0));
        return true;
    }
    readStep();
    return true;
}

void EcuReadChecksums::readStep()
{
    Kiv* kiv = m_ecu ? m_ecu->getKiv() : nullptr;
    const std::int32_t count = kiv ? kiv->regions().count() : 0;
    if (m_results.empty())
    {
        m_results.reserve(std::size_t(count));
        if (count > 0)
            message(orvo::translate("Reading checksums..."), CommsMsgInfo);
    }
    connectSignals();
    m_requestCallbacks.operation().connect([this](const EcuOperation& record, int) {
        guarded([&] { onValue(record); });
    });
    m_requestCallbacks.finished().connect([this](EcuError code, int) { fail(code); });
    for (std::int32_t i = std::int32_t(m_results.size()); i < count; ++i)
    {
        const Region* region = kiv->getRegion(i);
        if (region && region->length() != 0 && hasReadableChecksum(*region))
        {
            m_requestCallbacks.setTag(i);
            const comms::Command c(region->checksumLocation(), comms::CommandRead);
            if (issued(m_ecu->readWrite(c, -1, -1)))
                return;
        }
        m_results.push_back({});
    }
    message(orvo::translate("Read checksums."), CommsMsgInfo);
    complete(0);
}

void EcuReadChecksums::onValue(const EcuOperation& record)
{
    if (record.error != 0)
    {
        complete(record.error);
        return;
    }
    Entry entry;
    Kiv* kiv = m_ecu ? m_ecu->getKiv() : nullptr;
    const Region* region = kiv ? kiv->getRegion(std::int32_t(m_results.size())) : nullptr;
    if (Calibration* mirror = m_ecu ? m_ecu->getCalibration() : nullptr; mirror && region)
    {
        const EcuDataRef at = region->checksumLocation();
        mirror->writeBytes(EcuDataRef{at.address, std::uint32_t(record.data.size()), at.addressExtension},
                           record.data.data(), KeepState, true);
        const Var value = region->readChecksum(mirror);
        entry.value = value.payload;
        entry.type = value.type & 0x0F;
    }
    m_results.push_back(entry);
    readStep();
}

// --- synchronisation ---

EcuSynchronizeCal::EcuSynchronizeCal(int connectReason) : EcuDownloadCal(0), m_connectReason(connectReason)
{
    m_name = orvo::translate("Synchronize Calibration");
}

bool EcuSynchronizeCal::run()
{
    if (m_ecu && isOnline())
    {
        checksumStep();
        return true;
    }
    if (m_ecu)
        m_ecu->setUnlockDeclined(0);
    runBefore(new EcuConnect(m_connectReason));
    return true;
}

void EcuSynchronizeCal::checksumStep()
{
    Kiv* kiv = m_ecu ? m_ecu->getKiv() : nullptr;
    if (!kiv)
    {
        complete(5);
        return;
    }
    const std::int32_t count = kiv->regions().count();
    if (m_regionWords.empty())
    {
        m_regionWords.reserve(std::size_t(count));
        if (count > 0)
            message(orvo::translate("Reading checksums..."), CommsMsgInfo);
    }
    connectSignals();
    m_requestCallbacks.operation().connect([this](const EcuOperation& record, int) {
        guarded([&] { onWord(record); });
    });
    m_requestCallbacks.finished().connect([this](EcuError code, int) {
        if (code == 0)
            return;
        guarded([&] {
            message(orvo::translate("Reading checksums failed."), CommsMsgError);
            readCalibrationNow();
        });
    });
    for (std::int32_t i = std::int32_t(m_regionWords.size()); i < count; ++i)
    {
        const Region* region = kiv->getRegion(i);
        // The ECU keeps its own checksum word of a region at the region's third address.
        const EcuDataRef word = region ? region->thirdRange() : EcuDataRef();
        if (region && region->length() != 0 && word.hasAddress() && word.size != 0)
        {
            m_requestCallbacks.setTag(i);
            if (issued(m_ecu->readWrite(comms::Command(word, comms::CommandRead), -1, -1)))
                return;
        }
        m_regionWords.push_back(0);
    }
    if (m_ecu->getUnlockDeclined() != 0 || m_connectReason == 4)
    {
        unsecureStep();
        return;
    }
    readCalibrationNow();
}

void EcuSynchronizeCal::onWord(const EcuOperation& record)
{
    if (record.error != 0)
    {
        complete(record.error);
        return;
    }
    Kiv* kiv = m_ecu ? m_ecu->getKiv() : nullptr;
    const Region* region = kiv ? kiv->getRegion(std::int32_t(m_regionWords.size())) : nullptr;
    m_regionWords.push_back(std::uint32_t(regionWord(region, record.data)));
    checksumStep();
}

void EcuSynchronizeCal::readCalibrationNow()
{
    message(orvo::translate("Reading Calibration..."), CommsMsgInfo);
    EcuCalXfer::run();
}

void EcuSynchronizeCal::unsecureStep()
{
    connectSignals();
    message(orvo::translate("Reading Unsecure Data"), CommsMsgInfo);
    m_requestCallbacks.finished().connect([this](EcuError result, int) {
        guarded([&] {
            if (result != 0)
                message(orvo::translate("Failed to read unsecure data"), CommsMsgError);
            else
                message(orvo::translate("Read unsecure data"), CommsMsgInfo);
            complete(result);
        });
    });
    if (!issued(m_ecu->downloadUnsecureData()))
        complete(EcuErrorCancelled);
}

void EcuSynchronizeCal::onReadComplete(EcuError result)
{
    orvo::GuardedPtr<IEcuMediator> mediator(m_mediator.get());
    EcuDownloadCal::onReadComplete(result);
    if (IEcuMediator* m = mediator.get())
        m->onConnected(int(result));
}

} // namespace orvocom
