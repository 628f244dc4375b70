#include "orvocom/orvocom_ecuarrayxfer.h"

#include <algorithm>

#include "orvo/orvo_timerservice.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"

namespace orvocom {

namespace {

constexpr EcuError kNoRequest = 15;
constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;
// What a read mirrored into the calibration carries: states left as they are.
constexpr std::uint8_t kKeepStates = 0x3F;

EcuDataRef element(const EcuDataRef& first, std::size_t index)
{
    return EcuDataRef{first.address + std::uint32_t(index) * first.size, first.size, first.addressExtension};
}

comms::Command writeOf(const EcuDataRef& range, const std::uint8_t* bytes, std::size_t count)
{
    comms::Command c(range, comms::CommandWrite);
    c.data.assign(bytes, count);
    return c;
}

// The prerequisite connect; the connect's success runs the transaction again.
bool connectFirst(EcuTransaction& t)
{
    if (t.isOnline())
        return false;
    t.runBefore(new EcuConnect(0));
    return true;
}

} // namespace

// --- clearing an array ---

EcuClearArray::EcuClearArray(const orvo::String& name, const EcuDataRef& arrayRange, int elementCount)
    : EcuTransaction(name), m_arrayRange(arrayRange), m_elementCount(elementCount)
{
}

bool EcuClearArray::run()
{
    if (connectFirst(*this))
        return true;
    m_nextIndex = 0;
    elementStep();
    return true;
}

void EcuClearArray::elementStep()
{
    if (m_nextIndex >= m_elementCount)
    {
        complete(0);
        return;
    }
    connectSignals();
    m_requestCallbacks.operation().connect([this](const EcuOperation& record, int) {
        guarded([&] {
            m_currentRequest = 0;
            if (record.error != 0)
            {
                complete(record.error);
                return;
            }
            ++m_nextIndex;
            elementStep();
        });
    });
    m_requestCallbacks.finished().connect([this](EcuError code, int) { fail(code); });
    m_requestCallbacks.setTag(m_nextIndex);
    const std::vector<std::uint8_t> zeros(m_arrayRange.size, 0);
    const comms::Command c = writeOf(element(m_arrayRange, std::size_t(m_nextIndex)), zeros.data(), zeros.size());
    if (!issued(m_ecu ? m_ecu->readWrite(c, -1, -1) : 0))
        complete(kNoRequest);
}

// --- reading an array ---

EcuReadArray::EcuReadArray(const orvo::String& name, const EcuDataRef& arrayRange, int elementCount)
    : EcuTransaction(name), m_arrayRange(arrayRange), m_elementCount(elementCount)
{
}

bool EcuReadArray::run()
{
    if (connectFirst(*this))
        return true;
    m_nextIndex = 0;
    elementStep();
    return true;
}

void EcuReadArray::elementStep()
{
    if (m_arrayBytes.empty() && m_elementCount > 0)
        m_arrayBytes.reserve(std::size_t(m_arrayRange.size) * std::size_t(m_elementCount));
    if (m_nextIndex >= m_elementCount)
    {
        complete(0);
        return;
    }
    connectSignals();
    m_requestCallbacks.operation().connect([this](const EcuOperation& record, int) {
        guarded([&] { onElement(record); });
    });
    m_requestCallbacks.finished().connect([this](EcuError code, int) { fail(code); });
    m_requestCallbacks.setTag(m_nextIndex);
    const comms::Command c(element(m_arrayRange, std::size_t(m_nextIndex)), comms::CommandRead);
    if (!issued(m_ecu ? m_ecu->readWrite(c, -1, -1) : 0))
        complete(kNoRequest);
}

void EcuReadArray::onElement(const EcuOperation& record)
{
    m_currentRequest = 0;
    if (record.error != 0)
    {
        complete(record.error);
        return;
    }
    m_arrayBytes.insert(m_arrayBytes.end(), record.data.begin(), record.data.end());
    if (Ecu* ecu = m_ecu.get())
        if (ICalibration* cal = ecu->boundCalibration().get(); cal && !record.data.empty())
        {
            // Into the bound calibration itself: through the ECU object it would go back out.
            EcuDataRef range = record.command.code;
            range.size = std::uint32_t(record.data.size());
            cal->writeBytes(range, record.data.data(), kKeepStates, false);
        }
    ++m_nextIndex;
    elementStep();
}

// --- the feature code ---

EcuWriteFeatureCtrl::EcuWriteFeatureCtrl(Kiv* kiv, const std::vector<std::uint8_t>& featureBytes)
    : EcuTransaction(orvo::translate("Updating features")), m_featureBytes(featureBytes)
{
    if (const EcuString* feature = kiv ? kiv->getFixedString(FeatureCtrlId) : nullptr)
        if (feature->dataRef().hasAddress())
        {
            m_featureRange = feature->getAddressRange();
            m_featureRange.size = 1;
        }
}

bool EcuWriteFeatureCtrl::run()
{
    if (connectFirst(*this))
        return true;
    m_nextIndex = 0;
    m_ackRange = EcuDataRef{kNoAddress, 1, 0};
    Kiv* kiv = m_ecu ? m_ecu->getKiv() : nullptr;
    if (const Parameter* ack = kiv ? kiv->findParameter(orvo::String("FTR_ACK")) : nullptr)
        m_ackRange = ack->getAddressRange();
    if (!m_featureRange.hasAddress())
    {
        // Nowhere to write the code to: the definition has no placed "Feature Ctrl".
        message(orvo::translate("The ECU definition has no Feature Ctrl object."), CommsMsgError);
        complete(16);
        return true;
    }
    byteStep();
    return true;
}

bool EcuWriteFeatureCtrl::succeeded(EcuError code)
{
    m_currentRequest = 0;
    if (code == 0)
        return true;
    complete(code);
    return false;
}

void EcuWriteFeatureCtrl::byteStep()
{
    if (m_nextIndex == 0)
        message(orvo::translate("Writing feature code..."), CommsMsgInfo);
    if (m_nextIndex < m_featureBytes.size())
    {
        connectSignals();
        m_requestCallbacks.finished().connect([this](EcuError code, int) {
            guarded([&] {
                if (!succeeded(code))
                    return;
                ++m_nextIndex;
                byteStep();
            });
        });
        m_requestCallbacks.setTag(int(m_nextIndex));
        const comms::Command c = writeOf(element(m_featureRange, m_nextIndex), &m_featureBytes[m_nextIndex], 1);
        if (!issued(m_ecu ? m_ecu->readWrite(c, -1, -1) : 0))
            complete(kNoRequest);
        return;
    }
    if (!m_ackRange.hasAddress())
    {
        complete(0);
        return;
    }
    programStep();
}

void EcuWriteFeatureCtrl::programStep()
{
    message(orvo::translate("Programming feature..."), CommsMsgInfo);
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError code, int) {
        guarded([&] {
            if (!succeeded(code))
                return;
            message(orvo::translate("Waiting for acknowledge..."), CommsMsgInfo);
            pollStep();
        });
    });
    const std::vector<std::uint8_t> all(m_ackRange.size, 0xFF);
    const comms::Command c = writeOf(m_ackRange, all.data(), all.size());
    if (!issued(m_ecu ? m_ecu->readWrite(c, -1, -1) : 0))
        complete(kNoRequest);
}

void EcuWriteFeatureCtrl::pollStep()
{
    // The ECU answers 0 or 1 once it has programmed the feature; until then the read repeats,
    // without a pause, until it does or the user cancels.
    connectSignals();
    m_requestCallbacks.operation().connect([this](const EcuOperation& record, int) {
        guarded([&] { onAcknowledge(record); });
    });
    const comms::Command c(m_ackRange, comms::CommandRead);
    if (!issued(m_ecu ? m_ecu->readWrite(c, -1, -1) : 0))
        complete(kNoRequest);
}

void EcuWriteFeatureCtrl::onAcknowledge(const EcuOperation& record)
{
    m_currentRequest = 0;
    if (record.error != 0)
    {
        complete(record.error);
        return;
    }
    if (record.data.empty())
    {
        complete(kProgramFailed);
        return;
    }
    switch (record.data[record.data.size() - 1])
    {
    case 0:
        message(orvo::translate("Program feature failed."), CommsMsgError);
        complete(kProgramFailed);
        return;
    case 1:
        message(orvo::translate("Program feature succeeded."), CommsMsgInfo);
        complete(0);
        return;
    default: pollStep();
    }
}

// --- the serial number ---

EcuProgramSerial::EcuProgramSerial(Kiv* kiv, const std::vector<std::uint8_t>& serialBytes)
    : EcuTransaction(orvo::translate("Programming Serial Number")), m_serialBytes(serialBytes)
{
    if (const EcuString* serial = kiv ? kiv->getSerialNumberObject() : nullptr)
        if (serial->dataRef().hasAddress())
        {
            m_serialRange = serial->getAddressRange();
            m_serialRange.size = 1;
        }
}

EcuProgramSerial::~EcuProgramSerial() = default;

std::uint32_t EcuProgramSerial::coProSerial(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

bool EcuProgramSerial::run()
{
    if (connectFirst(*this))
        return true;
    m_nextIndex = 0;
    if (!m_serialRange.hasAddress())
        coProStep();
    else
        byteStep();
    return true;
}

bool EcuProgramSerial::succeeded(EcuError code)
{
    m_currentRequest = 0;
    if (code == 0)
        return true;
    complete(code);
    return false;
}

void EcuProgramSerial::byteStep()
{
    if (m_nextIndex >= m_serialBytes.size())
    {
        testWrite("Run Time", kTestRunTime, &EcuProgramSerial::testPin);
        return;
    }
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError code, int) {
        guarded([&] {
            if (!succeeded(code))
                return;
            ++m_nextIndex;
            byteStep();
        });
    });
    m_requestCallbacks.setTag(int(m_nextIndex));
    const comms::Command c = writeOf(element(m_serialRange, m_nextIndex), &m_serialBytes[m_nextIndex], 1);
    if (!issued(m_ecu ? m_ecu->readWrite(c, -1, -1) : 0))
        complete(kNoRequest);
}

void EcuProgramSerial::testWrite(const char* name, double value, void (EcuProgramSerial::*next)())
{
    Kiv* kiv = m_ecu ? m_ecu->getKiv() : nullptr;
    const Parameter* channel = kiv ? kiv->findParameter(orvo::String(name)) : nullptr;
    if (!channel || !channel->dataRef().hasAddress())
    {
        coProStep();
        return;
    }
    // The channel's own conversion gives the bytes of the value.
    const Var raw = channel->realToRaw(Var::fromDouble(value), Axes::empty(), nullptr);
    const std::uint32_t type = channel->getRawType(nullptr);
    const EcuRaw encoded = channel->makeRaw(raw.converted(type).payload, type);
    std::uint8_t bytes[8] = {};
    encoded.copyTo(bytes);
    EcuDataRef range = channel->getAddressRange();
    range.size = encoded.length();
    connectSignals();
    m_requestCallbacks.finished().connect([this, next](EcuError code, int) {
        guarded([&] {
            if (succeeded(code))
                (this->*next)();
        });
    });
    if (!issued(m_ecu->readWrite(writeOf(range, bytes, encoded.length()), -1, -1)))
        complete(kNoRequest);
}

void EcuProgramSerial::testPin()
{
    testWrite("Test Out Pin", kTestOutPin, &EcuProgramSerial::testCode);
}

void EcuProgramSerial::testCode()
{
    testWrite("TEST Out CODE", kTestOutCode, &EcuProgramSerial::holdTestCode);
}

void EcuProgramSerial::holdTestCode()
{
    orvo::TimerService& service = m_timers ? *m_timers : orvo::TimerService::instance();
    m_holdTimer = service.scheduleIn(kTestCodeHoldMs);
    orvo::GuardedPtr<EcuProgramSerial> self(this);
    m_holdTimer->fired().connect([self] {
        if (self && self->status() == EcuErrorRunning)
            self->guarded([&] { self->clearTestCode(); });
    });
}

void EcuProgramSerial::clearTestCode()
{
    testWrite("TEST Out CODE", 0.0, &EcuProgramSerial::coProStep);
}

void EcuProgramSerial::coProStep()
{
    Kiv* kiv = m_ecu ? m_ecu->getKiv() : nullptr;
    const bool coPro = kiv && (orvo::StartsWith(kiv->ecuName(), orvo::String("ZQ80")) ||
                               kiv->findMetaEntry(orvo::String("HAS_COPROCESSOR_ISP")) != nullptr);
    if (!coPro)
    {
        if (!m_serialRange.hasAddress())
        {
            complete(kNothingToProgram);
            return;
        }
        m_ecu->setSerialBytes(m_serialBytes);
        complete(0);
        return;
    }
    connectSignals();
    m_requestCallbacks.finished().connect([this](EcuError code, int) { guarded([&] { onCoProWritten(code); }); });
    comms::Command c(EcuDataRef{kNoAddress, 1, 0}, comms::CommandPortExchange, 1, false);
    c.extra = coProSerial(m_serialBytes);
    // Attempt limit 0: the port hands the number over once.
    if (!issued(m_ecu->readWrite(c, 0, -1)))
        complete(kNoRequest);
}

void EcuProgramSerial::onCoProWritten(EcuError code)
{
    m_currentRequest = 0;
    if (code == kCoProAlreadySet)
    {
        message(orvo::translate("Co-processor serial number already set to the requested value."), CommsMsgInfo);
        code = 0;
    }
    // The ECU object reports the number asked for, also when the co-processor refused it.
    if (Ecu* ecu = m_ecu.get())
        ecu->setSerialBytes(m_serialBytes);
    complete(code);
}

} // namespace orvocom
