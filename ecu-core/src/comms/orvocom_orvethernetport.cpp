#include "orvocom/comms/orvocom_orvethernetport.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/comms/orvocom_gpsbeaconstartline.h"
#include "orvocom/comms/orvocom_orvethernetasync.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

namespace {

constexpr double kPi = 3.14159265358979323846;

class Bytes
{
public:
    explicit Bytes(std::uint8_t code)
    {
        m_bytes.push_back(code);
    }
    template <class T>
    Bytes& put(T value)
    {
        using U = std::make_unsigned_t<T>;
        const U u = static_cast<U>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            m_bytes.push_back(std::uint8_t(u >> (8 * i)));
        return *this;
    }
    Bytes& append(const void* data, unsigned length)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + length);
        return *this;
    }
    const std::uint8_t* data() const
    {
        return m_bytes.data();
    }
    unsigned size() const
    {
        return unsigned(m_bytes.size());
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

template <class T>
T little(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= std::uint64_t(p[i]) << (8 * i);
    return static_cast<T>(v);
}

orvo::CommsErrors readErrorWord(std::uint32_t result)
{
    orvo::CommsErrors errors = (result & comms::PortTimeout)     ? orvo::CommsErrors(orvo::ErrorTimeout)
                               : (result & comms::PortShortRead) ? orvo::CommsErrors(orvo::ErrorIncomplete)
                                                                 : orvo::CommsErrors(orvo::ErrorFailed);
    if (result & comms::PortSilentLink)
        errors |= orvo::CommsErrors(0x400000u);
    return errors;
}

// Degrees times the scale, truncated toward zero.
template <class T>
T scaledDegrees(double radians, double scale)
{
    return static_cast<T>(std::trunc(radians * 180.0 / kPi * scale));
}

} // namespace

OrvEthernetPort::OrvEthernetPort(const std::string& host, std::uint16_t port, const OrvEthernetTimings& timings)
    : m_host(host), m_port(port), m_timings(timings)
{
}

OrvEthernetPort::~OrvEthernetPort()
{
    close();
}

std::uint32_t OrvEthernetPort::open()
{
    try
    {
        m_connection.reset();
        m_connection = std::make_unique<OrvEthernetAsync>(this, m_host, std::to_string(m_port), m_timings);
        m_connection->setSequence(m_sequenceBase);
        m_connection->hello();
        traceText(orvo::String("Ethernet ECU Connection is using local port: %0").arg(m_connection->localPort()),
                  orvo::CommsErrors());
        return 0;
    }
    catch (const std::exception& e)
    {
        const auto* own = dynamic_cast<const orvo::Exception*>(&e);
        const orvo::String text = own != nullptr ? own->message() : orvo::FromUtf8(e.what());
        orvo::logging::logError(orvo::String("OrvEthernet open exception: ") + text);
        traceText(text, orvo::ErrorFailed);
        m_connection.reset();
        return EcuErrorInvalidPort;
    }
}

std::uint32_t OrvEthernetPort::close()
{
    if (m_connection)
    {
        m_connection->stop();
        m_connection.reset();
    }
    return 0;
}

std::uint32_t OrvEthernetPort::changeAddress(const std::string& host, std::uint16_t port)
{
    m_host = host;
    m_port = port;
    m_sequenceBase = (m_connection ? m_connection->sequence() : m_sequenceBase) + 1000;
    close();
    return open();
}

unsigned OrvEthernetPort::readWaitMs() const
{
    const std::int32_t base = m_readTimeoutMs <= 300 ? std::int32_t(m_readTimeoutMs) : std::int32_t(m_readTimeoutMs - 200);
    const std::int32_t wait = base + std::min(m_timeoutAdjust, std::int32_t(5000));
    return wait <= 0 ? 1u : unsigned(wait);
}

std::uint32_t OrvEthernetPort::read(void* buffer, unsigned length, unsigned* count)
{
    if (!m_connection)
        return EcuErrorInvalidPort;
    if (m_timeoutAdjust > 5000)
        m_timeoutAdjust = 5000;
    std::int32_t wait = std::int32_t(readWaitMs());
    if (m_connection->lateCount() != 0)
    {
        // A reply came after its read gave up: wait a little longer from now on.
        m_connection->clearLateCount();
        if (m_timeoutAdjust < -300)
            m_timeoutAdjust = -290;
        else if (m_timeoutAdjust < 1000)
        {
            m_timeoutAdjust += 10;
            wait += 10;
        }
    }
    unsigned got = 0;
    const std::uint32_t result = m_connection->read(buffer, length, &got, unsigned(wait));
    if (result == 0)
    {
        traceData(true, buffer, got, orvo::CommsErrors());
        if (count != nullptr)
            *count = got;
    }
    else
    {
        traceData(true, nullptr, 0, readErrorWord(result));
        if (count != nullptr && (result & comms::PortShortRead))
            *count = 0;
    }
    return result;
}

std::uint32_t OrvEthernetPort::write(const void* data, unsigned length, unsigned* count)
{
    if (!m_connection)
        return EcuErrorInvalidPort;
    const std::uint32_t result = m_connection->sendData(data, length, count);
    if (result != 0)
        traceData(false, nullptr, 0, orvo::ErrorFailed);
    else
        traceData(false, data, length, orvo::CommsErrors());
    return result;
}

void OrvEthernetPort::purge()
{
    if (m_connection)
        m_connection->purge();
}

void OrvEthernetPort::setExpectedReplyLength(unsigned length)
{
    if (m_connection)
        m_connection->setExpectedReplyLength(std::uint16_t(length));
}

std::uint32_t OrvEthernetPort::command(const std::uint8_t* bytes, unsigned length, std::uint16_t replyLength)
{
    if (!m_connection)
        return EcuErrorInvalidPort;
    return m_connection->sendCommand(bytes, length, replyLength);
}

std::uint32_t OrvEthernetPort::readReply(void* buffer, unsigned length, unsigned* count, bool slow)
{
    const unsigned saved = m_readTimeoutMs;
    if (slow)
        m_readTimeoutMs = std::max(m_readTimeoutMs, m_timings.slowCommandTimeoutMs);
    const std::uint32_t result = read(buffer, length, count);
    m_readTimeoutMs = saved;
    purge();
    return result;
}

std::uint32_t OrvEthernetPort::queryFile(std::uint8_t kind, std::uint64_t* size, std::uint32_t* blockSize)
{
    const Bytes request = Bytes(CommandQueryFile).put(kind);
    if (const std::uint32_t sent = command(request.data(), request.size(), 12))
        return sent;
    std::uint8_t reply[12] = {};
    if (const std::uint32_t result = readReply(reply, sizeof reply, nullptr, true))
        return result;
    const auto blocks = little<std::uint32_t>(reply + 8);
    if (size != nullptr)
        *size = little<std::uint64_t>(reply);
    if (blockSize != nullptr)
        *blockSize = blocks;
    return blocks > kMaxBlockSize ? std::uint32_t(EcuErrorInvalidResponse) : 0u;
}

std::uint32_t OrvEthernetPort::readBlock(std::uint8_t kind, std::uint32_t index, void* buffer, unsigned length,
                                         unsigned* count)
{
    const Bytes request = Bytes(CommandReadBlock).put(kind).put(index);
    if (const std::uint32_t sent = command(request.data(), request.size(), std::uint16_t(length)))
        return sent;
    return readReply(buffer, length, count, false);
}

std::uint32_t OrvEthernetPort::eraseFile(std::uint8_t kind, std::uint32_t* code)
{
    const Bytes request = Bytes(CommandEraseFile).put(kind);
    if (const std::uint32_t sent = command(request.data(), request.size(), 12))
        return sent;
    std::uint8_t reply = 0;
    const std::uint32_t result = readReply(&reply, 1, nullptr, false);
    if (result != 0)
        return result;
    if (code != nullptr)
        *code = reply;
    return reply != 0 ? EcuErrorOperationFailed : 0;
}

std::uint32_t OrvEthernetPort::beginWrite(std::uint8_t kind, std::uint64_t size, std::uint32_t* blockSize)
{
    const Bytes request = Bytes(CommandBeginWrite).put(kind).put(size);
    if (const std::uint32_t sent = command(request.data(), request.size(), 4))
        return sent;
    std::uint8_t reply[4] = {};
    if (const std::uint32_t result = readReply(reply, sizeof reply, nullptr, true))
        return result;
    const auto blocks = little<std::uint32_t>(reply);
    if (blockSize != nullptr)
        *blockSize = blocks;
    return blocks > kMaxBlockSize ? std::uint32_t(EcuErrorInvalidResponse) : 0u;
}

std::uint32_t OrvEthernetPort::writeBlock(std::uint8_t kind, std::uint32_t index, const void* data, unsigned length)
{
    const Bytes request = Bytes(CommandWriteBlock).put(kind).put(index).append(data, length);
    if (const std::uint32_t sent = command(request.data(), request.size(), 5))
        return sent;
    // Status 1 unless the ECU's answer says otherwise: no answer is a busy ECU.
    std::uint8_t reply[5] = {0, 0, 0, 0, 1};
    readReply(reply, sizeof reply, nullptr, false);
    switch (reply[4])
    {
    case 1: return EcuErrorBusy;
    case 2: return EcuErrorWriteFailed;
    default: return 0;
    }
}

std::uint32_t OrvEthernetPort::endWrite(std::uint8_t kind, bool abort)
{
    const Bytes request = Bytes(CommandEndWrite).put(kind).put(std::uint8_t(abort ? 1 : 0));
    if (const std::uint32_t sent = command(request.data(), request.size(), 1))
        return sent;
    std::uint8_t reply = 0;
    const std::uint32_t result = readReply(&reply, 1, nullptr, false);
    if (result != 0)
        return result;
    return reply != 0 ? EcuErrorBusy : 0;
}

std::uint32_t OrvEthernetPort::requestBlocks(std::uint8_t kind, std::uint32_t first, std::uint16_t count,
                                             unsigned blockLength)
{
    purge();
    const Bytes request = Bytes(CommandStreamBlocks).put(kind).put(first).put(count);
    return command(request.data(), request.size(), std::uint16_t(blockLength + 4));
}

std::uint32_t OrvEthernetPort::programSerial(std::uint32_t serial)
{
    const Bytes request = Bytes(CommandProgramSerial).put(serial);
    if (const std::uint32_t sent = command(request.data(), request.size(), 1))
        return sent;
    std::uint8_t reply = 0;
    if (const std::uint32_t result = readReply(&reply, 1, nullptr, false))
        return result;
    switch (reply)
    {
    case 0: return 0;
    case 1: return EcuErrorSerialNumberSame;
    case 2: return EcuErrorSerialNumberExhausted;
    default: return comms::PortFailure;
    }
}

std::uint32_t OrvEthernetPort::programGpsStartLine(const GpsBeaconStartLine& line)
{
    constexpr double kAngleScale = 10000000.0;
    const Bytes request = Bytes(CommandProgramGpsStartLine)
                              .put(scaledDegrees<std::int32_t>(line.startLongitude, kAngleScale))
                              .put(scaledDegrees<std::int32_t>(line.endLongitude, kAngleScale))
                              .put(scaledDegrees<std::int32_t>(line.startLatitude, kAngleScale))
                              .put(scaledDegrees<std::int32_t>(line.endLatitude, kAngleScale))
                              .put(scaledDegrees<std::int16_t>(line.heading, 10.0));
    if (const std::uint32_t sent = command(request.data(), request.size(), 1))
        return sent;
    std::uint8_t reply = 0;
    if (const std::uint32_t result = readReply(&reply, 1, nullptr, false))
        return result;
    switch (reply)
    {
    case 0: return 0;
    case 1: return EcuErrorOperationFailed;
    default: return comms::PortFailure;
    }
}

} // namespace orvocom
