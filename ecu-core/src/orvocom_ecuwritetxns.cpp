#include "orvocom/orvocom_ecuwritetxns.h"

#include <cstdlib>

#include "orvo/orvo_stringarg.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_ecusynchronizecal.h"
#include "orvocom/orvocom_iecumediator.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectiterator.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_securitychar.h"

namespace orvocom {

namespace {
constexpr EcuError kEmptyQueue = 1;
constexpr EcuError kWriteTxnsNoRequest = 15;
constexpr unsigned kStressSeed = 0xFFFF;
constexpr std::uint8_t kRandomByteState = KeepState;
constexpr std::uint8_t kDefaultValueState = 4;
} // namespace

// --- values ---

EcuWriteValues::EcuWriteValues(const EcuObject* target, const Var* first, const Var* last)
    : EcuTransaction(orvo::translate("Write Value")), m_target(target), m_values(first, last)
{
}

bool EcuWriteValues::run()
{
    if (!m_ecu || !isOnline())
    {
        runBefore(new EcuConnect(0));
        return true;
    }
    writeStep();
    return m_status == EcuErrorRunning;
}

void EcuWriteValues::writeStep()
{
    connectSignals();
    if (m_values.empty())
    {
        complete(kEmptyQueue);
        return;
    }
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onWritten(result); }); });
    const EcuObject* target = m_target.get();
    Ecu* ecu = m_ecu.get();
    if (!target || !ecu)
    {
        complete(kWriteTxnsNoRequest);
        return;
    }
    const Var& value = m_values.front();
    const EcuRaw raw = target->makeRaw(value.payload, value.type);
    if (!issued(ecu->writeValues(target->getComCode(Axes::empty()), raw, target->memoryMask(), m_writeOption,
                                 m_writeMode)))
        complete(kWriteTxnsNoRequest);
}

void EcuWriteValues::onWritten(EcuError result)
{
    m_currentRequest = 0;
    if (!m_values.empty())
        m_values.pop_front();
    if (result != 0 || m_values.empty())
        complete(result);
    else
        writeStep();
}

// --- store ---

EcuProgramChecksum::EcuProgramChecksum() : EcuTransaction(orvo::translate("Store Calibration")) {}

bool EcuProgramChecksum::run()
{
    if (!m_ecu || !isOnline())
    {
        runBefore(new EcuConnect(0));
        return true;
    }
    message(orvo::translate("Requesting store Calibration..."), CommsMsgInfo);
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onStored(result); }); });
    if (!issued(m_ecu->programControl()))
    {
        complete(kWriteTxnsNoRequest);
        return false;
    }
    return true;
}

void EcuProgramChecksum::onStored(EcuError result)
{
    m_currentRequest = 0;
    if (result & EcuErrorCancelled)
    {
        message(orvo::translate("Store Calibration aborted."), CommsMsgInfo);
        complete(result);
        return;
    }
    if (result != 0)
    {
        message(orvo::translate("Store Calibration fail."), CommsMsgInfo);
        complete(result);
        return;
    }
    message(orvo::translate("Stored Calibration."), CommsMsgInfo);
    setNext(new EcuReadChecksums());
    if (!waitForEeCommit())
        complete(0);
}

// --- GPS beacon ---

EcuProgramGpsBeaconStartLine::EcuProgramGpsBeaconStartLine(const GpsBeaconStartLine& startLine)
    : EcuTransaction(orvo::translate("Program GPS beacon start line")), m_startLine(startLine)
{
}

bool EcuProgramGpsBeaconStartLine::run()
{
    if (needsConnect())
    {
        runBefore(new EcuSynchronizeCal(0));
        return true;
    }
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onDone(result); }); });
    comms::Command command(EcuDataRef{0xFFFFFFFFu, 1, 0}, comms::CommandGpsBeacon, 1, false);
    command.extra = m_startLine;
    startStopwatch();
    // No request: the starter reports the run as not under way.
    return issued(m_ecu->readWrite(command, 0, -1));
}

void EcuProgramGpsBeaconStartLine::onDone(EcuError result)
{
    stopStopwatch();
    m_currentRequest = 0;
    if (result == 0)
        message(withSeconds("Programmed GPS beacon in %1 seconds."), CommsMsgInfo);
    complete(result);
}

// --- stress test ---

EcuWriteStressTest::EcuWriteStressTest(unsigned iterationCount)
    : EcuTransaction(orvo::translate("Write Stress Test")), m_iterationCount(iterationCount)
{
    std::srand(kStressSeed);
    m_seeds.reserve(iterationCount);
    for (unsigned i = 0; i < iterationCount; ++i)
        m_seeds.push_back(std::rand());
}

orvo::String EcuWriteStressTest::step(const char* text) const
{
    return orvo::String(orvo::translate(text)).arg(m_iteration).str();
}

bool EcuWriteStressTest::run()
{
    if (m_iterationCount == 0)
    {
        message(orvo::translate("Iteration count is 0."), CommsMsgInfo);
        complete(0);
        return false;
    }
    if (!m_ecu || !isOnline())
    {
        runBefore(new EcuConnect(0));
        return true;
    }
    iterate();
    return m_status == EcuErrorRunning;
}

orvo::RefCountedGuardedPtr<Calibration> EcuWriteStressTest::generate(Kiv& definition, int seed)
{
    orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::create(&definition);
    std::srand(unsigned(seed));
    const std::int32_t regions = definition.regions().count();
    for (std::int32_t i = 0; i < regions; ++i)
    {
        const Region* region = definition.getRegion(i);
        if (!region || region->length() <= region->checksumWidth())
            continue;
        const std::uint32_t n = region->length() - region->checksumWidth();
        const EcuDataRef start = region->start();
        const std::uint32_t element = start.size == 0 ? 1 : start.size;
        for (std::uint32_t d = 0; d < n; ++d)
        {
            const std::uint8_t value = std::uint8_t(std::rand() % 255);
            cal->writeBytes(EcuDataRef{start.address + d * element, 1, start.addressExtension}, &value,
                            kRandomByteState, true);
        }
    }
    // No password in a random calibration.
    for (std::int32_t i = 0; i < 6; ++i)
        if (const SecurityChar* c = definition.getSecurityChar(i); c && c->dataRef().hasAddress())
        {
            const std::uint8_t zero = 0;
            EcuDataRef r = c->dataRef();
            r.size = 1;
            cal->writeBytes(r, &zero, kRandomByteState, true);
        }
    KivObjectIterator it;
    for (it.reset(&definition); it != KivObjectIterator::end(); it.next())
    {
        const MetaObject* object = it.current();
        const EcuObject* memory = object ? object->asEcuObject() : nullptr;
        if (memory && memory->hasAttribute(orvo::String(L"stress_test_override")) && !memory->defaultValues().empty())
            writeDefaultValue(*memory, *cal, false, kDefaultValueState);
    }
    cal->fixChecksums();
    return cal;
}

void EcuWriteStressTest::iterate()
{
    connectSignals();
    message(step("[%0] Generating Random Calibration..."), CommsMsgInfo);
    Ecu* ecu = m_ecu.get();
    Kiv* kiv = ecu ? ecu->getKiv() : nullptr;
    if (!kiv)
    {
        complete(kWriteTxnsNoRequest);
        return;
    }
    m_written = generate(*kiv, m_seeds[m_iteration]);
    message(step("[%0] Writing Calibration..."), CommsMsgInfo);
    m_requestCallbacks.finished().connect([this](EcuError result, int) { guarded([&] { onWritten(result); }); });
    if (!issued(ecu->writeCalibration(m_written.get(), false)))
        complete(kWriteTxnsNoRequest);
}

void EcuWriteStressTest::onWritten(EcuError result)
{
    m_currentRequest = 0;
    if (result != 0)
    {
        complete(result);
        return;
    }
    message(step("[%0] Programming checksums..."), CommsMsgInfo);
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError stored, int) { guarded([&] { onStored(stored); }); });
    if (!issued(m_ecu->programControl()))
        complete(kWriteTxnsNoRequest);
}

void EcuWriteStressTest::onStored(EcuError result)
{
    m_currentRequest = 0;
    if (result != 0)
    {
        complete(result);
        return;
    }
    message(step("[%0] Reading Calibration..."), CommsMsgInfo);
    m_readBack = Calibration::create(m_ecu->getKiv());
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError read, int) { guarded([&] { onReadBack(read); }); });
    if (!issued(m_ecu->readCalibration(m_readBack.get())))
        complete(kWriteTxnsNoRequest);
}

void EcuWriteStressTest::onReadBack(EcuError result)
{
    m_currentRequest = 0;
    if (result != 0)
    {
        complete(result);
        return;
    }
    message(step("[%0] Verifying calibration..."), CommsMsgInfo);
    m_written->setName(orvo::String(L"uploaded.cal"));
    m_readBack->setName(orvo::String(L"downloaded.cal"));
    IEcuMediator* mediator = m_mediator.get();
    const int answer = mediator ? mediator->compareForVerification(m_written.get(), m_readBack.get()) : 0;
    if (answer != 0)
    {
        complete(EcuError(answer));
        return;
    }
    if (++m_iteration < m_iterationCount)
        iterate();
    else
        complete(0);
}

// --- secure and disconnect ---

EcuSecureAndDisconnect::EcuSecureAndDisconnect(int) : EcuTransaction(orvo::translate("Disconnect")) {}

bool EcuSecureAndDisconnect::run()
{
    Ecu* ecu = m_ecu.get();
    if (!ecu || !isOnline())
        return false;
    if (!ecu->hasPassword())
    {
        ecu->disconnect();
        complete(0);
        return false;
    }
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError result, int) {
        m_currentRequest = 0;
        if (Ecu* e = m_ecu.get())
            e->disconnect();
        complete(result);
    });
    if (!issued(ecu->secure()))
    {
        complete(kWriteTxnsNoRequest);
        return false;
    }
    return true;
}

} // namespace orvocom
