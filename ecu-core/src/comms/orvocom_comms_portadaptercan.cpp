#include "orvocom/comms/orvocom_comms_portadaptercan.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom::comms {

namespace {
constexpr std::uint32_t kNothingArrived = orvo::CanQrcvEmpty;
} // namespace

PortAdapterCan::PortAdapterCan(const orvo::RefCountedGuardedPtr<orvo::CanPort>& port, std::uint32_t bitRate,
                               orvo::CanId rxId, orvo::CanId txId)
    : m_port(port), m_bitRate(bitRate), m_rxId(rxId), m_txId(txId)
{
    if (orvo::CanPort* p = m_port.get())
        p->protocolTag = orvo::MonitoredPort::kNativeProtocolTag;
}

PortAdapterCan::~PortAdapterCan()
{
    if (orvo::CanPort* p = m_port.get())
        p->close();
}

orvo::CanMsgType PortAdapterCan::frameTypeOf(orvo::CanId id)
{
    if (id.value() & orvo::CanId::kExtendedFlag)
        return orvo::CanMsgExtended;
    if (id.value() & orvo::CanId::kRemoteFlag)
        return orvo::CanMsgRemote;
    return orvo::CanMsgStandard;
}

orvo::CanId PortAdapterCan::canIdOf(const orvo::CanFrame& frame)
{
    switch (frame.type)
    {
    case orvo::CanMsgStandard: return orvo::CanId(frame.id & orvo::CanId::kStandardMask);
    case orvo::CanMsgExtended: return orvo::CanId((frame.id & orvo::CanId::kExtendedMask) | orvo::CanId::kExtendedFlag);
    case orvo::CanMsgRemote: return orvo::CanId((frame.id & orvo::CanId::kStandardMask) | orvo::CanId::kRemoteFlag);
    default: return orvo::CanId();
    }
}

std::uint32_t PortAdapterCan::open()
{
    orvo::CanPort* p = m_port.get();
    if (p == nullptr)
        return EcuErrorInvalidPort;
    const std::uint32_t result = translateCanStatus(p->open(m_bitRate), PortDirection::Open);
    if (result == PortOk)
    {
        p->traceText(orvo::String("RX: %0, TX: %1").arg(m_rxId.identifier()).arg(m_txId.identifier()),
                     orvo::CommsErrors());
        p->traceText(orvo::String("Rate: %0").arg(m_bitRate), orvo::CommsErrors());
    }
    return result;
}

std::uint32_t PortAdapterCan::reopen()
{
    return open();
}

std::uint32_t PortAdapterCan::close()
{
    if (orvo::CanPort* p = m_port.get())
        p->close();
    return PortOk;
}

unsigned PortAdapterCan::takeStored(std::uint8_t* out, unsigned wanted)
{
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(wanted, m_stored.size()));
    if (n > 0)
    {
        std::memcpy(out, m_stored.data(), n);
        m_stored.erase(m_stored.begin(), m_stored.begin() + n);
    }
    return n;
}

std::uint32_t PortAdapterCan::read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker)
{
    using namespace std::chrono;
    auto* out = static_cast<std::uint8_t*>(buffer);
    m_clock = steady_clock::now();
    unsigned delivered = takeStored(out, length);
    std::uint32_t result = PortOk;
    orvo::CanPort* p = m_port.get();
    if (p == nullptr && delivered < length)
        result = EcuErrorInvalidPort;
    const orvo::CanMsgType wantedType = frameTypeOf(m_rxId);
    const auto elapsedMs = [this] {
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now() - m_clock).count());
    };
    while (p != nullptr && delivered < length)
    {
        if (!checker.canRun())
            break;
        const std::uint64_t elapsed = elapsedMs();
        const auto wait = static_cast<std::uint32_t>(elapsed < m_timeoutMs ? m_timeoutMs - elapsed : 1);
        orvo::CanFrame frame;
        const std::uint32_t status = p->readFrame(&frame, nullptr, wait);
        if (status == PortOk)
        {
            if (canIdOf(frame) == m_rxId && frame.type == wantedType)
            {
                const unsigned n = std::min<unsigned>(frame.length, sizeof frame.data);
                m_stored.insert(m_stored.end(), frame.data, frame.data + n);
                delivered += takeStored(out + delivered, length - delivered);
            }
            // A bus busy with other identifiers never reports an empty queue.
            if (delivered < length && elapsedMs() > m_timeoutMs)
            {
                result = PortTimeout;
                break;
            }
            continue;
        }
        if (status == kNothingArrived)
        {
            if (elapsedMs() > m_timeoutMs)
            {
                result = PortTimeout;
                break;
            }
            continue;
        }
        result = translateCanStatus(status, PortDirection::Read);
        p->flush();
        std::this_thread::sleep_for(milliseconds(1));
        break;
    }
    if (count != nullptr)
        *count = delivered;
    // The translation already carries the read flag; it is not counted twice.
    return result == PortOk ? PortOk : result | PortReading;
}

std::uint32_t PortAdapterCan::readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                                         orvo::PortCanRunChecker& checker)
{
    const std::size_t start = bytes.size();
    bytes.resize(start + count);
    unsigned got = 0;
    const std::uint32_t result = read(bytes.data() + start, count, &got, checker);
    bytes.resize(start + got);
    return result;
}

std::uint32_t PortAdapterCan::writeAll(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return PortOk;
    return write(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr);
}

std::uint32_t PortAdapterCan::write(const void* data, unsigned length, unsigned* count)
{
    const auto* in = static_cast<const std::uint8_t*>(data);
    unsigned sent = 0;
    orvo::CanPort* p = m_port.get();
    if (p == nullptr)
    {
        if (count != nullptr)
            *count = 0;
        return length == 0 ? PortOk : (PortWriting | std::uint32_t(EcuErrorInvalidPort));
    }
    orvo::CanFrame frame;
    frame.id = m_txId.identifier();
    frame.type = frameTypeOf(m_txId);
    unsigned attempts = 0;
    while (sent < length)
    {
        const unsigned n = std::min(8u, length - sent);
        std::memset(frame.data, 0, sizeof frame.data);
        std::memcpy(frame.data, in + sent, n);
        frame.length = static_cast<std::uint8_t>(n);
        const std::uint32_t status = p->writeFrame(frame);
        if (status == PortOk)
        {
            sent += n;
            attempts = 0;
            continue;
        }
        if ((status & orvo::CanMaskSendAgain) != 0 && ++attempts < kMaxSendAttempts)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        break;
    }
    if (count != nullptr)
        *count = sent;
    return PortOk;
}

void PortAdapterCan::purge()
{
    m_stored.clear();
    if (orvo::CanPort* p = m_port.get())
        p->flush();
}

void PortAdapterCan::purgeAndDrain(unsigned, bool, orvo::PortCanRunChecker&)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    purge();
}

void PortAdapterCan::setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    if (orvo::CanPort* p = m_port.get())
        p->setCaptureSink(std::move(sink));
}

bool PortAdapterCan::isAvailable()
{
    orvo::CanPort* p = m_port.get();
    return p != nullptr && p->isBusOk();
}

void PortAdapterCan::setTimeout(unsigned ms)
{
    m_timeoutMs = ms;
}

unsigned PortAdapterCan::timeout()
{
    return m_timeoutMs;
}

bool PortAdapterCan::usesSmallBlocks()
{
    return false;
}

bool PortAdapterCan::isPacketLink()
{
    return false;
}

bool PortAdapterCan::isHidLink()
{
    return false;
}

unsigned PortAdapterCan::reportLength()
{
    return 0;
}

unsigned PortAdapterCan::baudRate()
{
    return 0;
}

void PortAdapterCan::setBaudRate(unsigned)
{
}

orvo::String PortAdapterCan::getNamePrefix()
{
    return "PCAN";
}

int PortAdapterCan::portType()
{
    return PortTypeCan;
}

unsigned PortAdapterCan::packetSize()
{
    return 8;
}

void PortAdapterCan::setProtocolTag(std::uint16_t tag)
{
    if (orvo::CanPort* p = m_port.get())
        p->protocolTag = tag;
}

} // namespace orvocom::comms
