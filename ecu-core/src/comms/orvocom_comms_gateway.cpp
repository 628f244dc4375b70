#include "orvocom/comms/orvocom_comms_gateway.h"

#include <chrono>
#include <thread>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_logging.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/comms/orvocom_comms_portcustomfileistream.h"
#include "orvocom/comms/orvocom_comms_portcustomfileostream.h"
#include "orvocom/orvocom_capturenotes.h"
#include "orvocom/orvocom_operation.h"
#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom::comms {

namespace {
using orvo::orvcap::RecordKind;
constexpr int kFileKinds = 14;
constexpr unsigned kQuietWaitBytes = 64;
} // namespace

Gateway::Gateway(std::shared_ptr<OrvoCommsFactory> factory, std::shared_ptr<orvo::orvcap::Sink> capture)
    : m_factory(std::move(factory)), m_capture(std::move(capture)), m_protocol(ProtocolInfo::orvo13bit())
{
}

Gateway::~Gateway()
{
    if (m_port)
        m_port->close();
}

std::uint32_t Gateway::open()
{
    {
        std::lock_guard lock(m_lock);
        if (m_port)
            m_port->close();
        m_port.reset();
        m_downloadKinds.clear();
        m_uploadKinds.clear();
    }
    m_smallBlocks = false;
    m_canBatch = false;
    m_windowedReceive = false;
    m_receiveWindow = 1;
    m_multiplier = m_factory ? m_factory->settings().timeoutMultiplier : 0.0;
    std::unique_ptr<Port> port = m_factory ? m_factory->createPort() : nullptr;
    if (!port)
        throw orvo::Exception(orvo::String("Failed to create port"));
    port->setCaptureSink(m_capture);
    const std::uint32_t result = port->open();
    if (result != 0)
        return result;

    m_smallBlocks = port->usesSmallBlocks();
    // A byte stream can carry several requests back to back; a message link cannot.
    m_canBatch = !port->isPacketLink();
    m_windowedReceive = port->reportLength() > 0;
    m_receiveWindow = port->reportLength() > 0 ? int(port->reportLength()) : 1;
    m_ethernet = m_factory->portKind() == PortTypeEthernet;
    m_traceTag = 0;

    m_defaultTimeout = kDefaultTimeoutMs;
    m_minimumTimeout = kMinimumTimeoutMs;
    const unsigned rate = port->baudRate();
    m_rate = int(rate);
    std::set<int> download, upload;
    for (int kind = 1; kind <= kFileKinds; ++kind)
    {
        if (port->canReadFile(kind))
            download.insert(kind);
        if (port->canWriteFile(kind))
            upload.insert(kind);
    }
    {
        std::lock_guard lock(m_lock);
        m_port = std::move(port);
        m_downloadKinds = std::move(download);
        m_uploadKinds = std::move(upload);
        applyProtocolFlags(m_protocol);
    }
    m_readBatching = !m_ethernet;
    if (rate != 0)
    {
        // The time of 32 and of 8 eleven-bit characters, plus 25 ms.
        const unsigned chars = std::max(1u, rate / 11);
        m_defaultTimeout = 32000 / chars + 25;
        m_minimumTimeout = 8000 / chars + 25;
        setReadTimeout(0);
    }
    else
        setReadTimeout(500);
    return 0;
}

std::uint32_t Gateway::reopen()
{
    if (m_port)
        return m_port->reopen();
    return open();
}

void Gateway::close()
{
    orvo::logging::logInfo(orvo::String("Gateway::close"));
    std::unique_ptr<Port> port;
    {
        std::lock_guard lock(m_lock);
        port = std::move(m_port);
    }
    m_rate = 0;
    if (port)
        port->close();
}

bool Gateway::hasPort() const
{
    std::lock_guard lock(m_lock);
    return m_port != nullptr;
}

int Gateway::portFault()
{
    return !m_port || !m_port->isAvailable() ? 2 : 0;
}

void Gateway::applyProtocolFlags(ProtocolInfo& info) const
{
    info.shortForm = !m_ethernet;
}

ProtocolInfo Gateway::protocol() const
{
    std::lock_guard lock(m_lock);
    return m_protocol;
}

void Gateway::setProtocol(const ProtocolInfo& info)
{
    std::lock_guard lock(m_lock);
    m_protocol = info;
    applyProtocolFlags(m_protocol);
    m_readBatching = !m_ethernet;
}

void Gateway::setPortRate(int rate)
{
    if (!m_port || rate <= 0 || m_port->baudRate() == 0 || unsigned(rate) == m_port->baudRate())
        return;
    m_port->setBaudRate(unsigned(rate));
    m_rate = int(m_port->baudRate());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    orvo::PortCanRunCheckerAlways always;
    m_port->purgeAndDrain(0, true, always);
}

void Gateway::setReadTimeout(unsigned ms)
{
    if (!m_port)
        return;
    if (ms == 0)
        ms = m_defaultTimeout;
    if (m_multiplier > 0.1)
        ms = unsigned(double(ms) * m_multiplier);
    if (ms < m_minimumTimeout)
        ms = m_minimumTimeout;
    if (m_port->timeout() != ms)
        m_port->setTimeout(ms);
}

orvo::String Gateway::namePrefix() const
{
    std::lock_guard lock(m_lock);
    return m_port ? m_port->getNamePrefix() : orvo::String();
}

orvo::String Gateway::portName() const
{
    return m_factory ? m_factory->portName() : orvo::String();
}

bool Gateway::address(std::string& host, std::uint16_t& port)
{
    std::lock_guard lock(m_lock);
    return m_port && m_port->getAddress(&host, &port);
}

std::uint32_t Gateway::setAddress(const std::string& host, std::uint16_t port)
{
    if (!m_port)
        return 1;
    return m_port->setAddress(host, port);
}

int Gateway::portKind()
{
    return m_port ? m_port->portType() : -1;
}

unsigned Gateway::largestTransfer()
{
    if (!m_port)
        return 8;
    const unsigned n = m_port->packetSize();
    return n == 0 ? 65535 : n;
}

bool Gateway::canDownloadFile(int kind) const
{
    std::lock_guard lock(m_lock);
    return m_downloadKinds.count(kind) != 0;
}

bool Gateway::canUploadFile(int kind) const
{
    std::lock_guard lock(m_lock);
    return m_uploadKinds.count(kind) != 0;
}

orvo::RCPtr<PortCustomFileIStream> Gateway::openFileInput(int kind)
{
    std::lock_guard lock(m_lock);
    return m_port ? m_port->openFileReader(kind) : nullptr;
}

orvo::RCPtr<PortCustomFileOStream> Gateway::openFileOutput(int kind)
{
    std::lock_guard lock(m_lock);
    return m_port ? m_port->openFileWriter(kind) : nullptr;
}

void Gateway::setTraceTag(std::uint16_t tag)
{
    if (tag == m_traceTag)
        return;
    m_traceTag = tag;
    m_port->setProtocolTag(tag);
}

void Gateway::purgeAfterFailure(unsigned ms, bool flag)
{
    m_port->purgeAndDrain(ms, flag, m_checker);
}

std::uint32_t Gateway::writeFrame(const std::vector<std::uint8_t>& bytes)
{
    const std::uint32_t c = m_port->writeAll(bytes);
    if (c == 0)
        return 0;
    writeCaptureCode(m_capture, RecordKind::TransmitFailed, c);
    purgeAfterFailure(10, false);
    return c | PortWriting;
}

std::uint32_t Gateway::readBytes(std::vector<std::uint8_t>& bytes, unsigned count)
{
    const std::uint32_t c = m_port->readAppend(bytes, count, m_checker);
    if (c == 0)
        return 0;
    purgeAfterFailure(100, false);
    return c | PortReading;
}

std::uint32_t Gateway::receive(Operation& packet, const ProtocolInfo& info)
{
    const IProtocol& protocol = *info.protocol;
    if (protocol.replyLength(info, packet.command) == 0)
        return 0;
    m_received.clear();
    int missing = 0;
    while (protocol.isReplyIncomplete(info, packet.command, m_received, missing))
    {
        if (!canRun())
            return StoppedIncomplete;
        const std::uint32_t c = readBytes(m_received, unsigned(missing));
        if (c != 0)
        {
            writeCaptureCode(m_capture, RecordKind::ReceiveFailed, c);
            packet.data.clear();
            packet.frame.clear();
            return c;
        }
    }
    if (packet.command.kind == CommandRegisterRead && m_port->packetSize() == 8)
    {
        orvo::PortCanRunCheckerAlways always;
        m_port->purgeAndDrain(0, true, always);
    }
    packet.frame = m_received;
    const ReplyValidator validator = protocol.replyValidator(info, packet.command);
    if (!validator || validator(m_request, m_received))
    {
        protocol.decodeReply(info, packet, m_received);
        return 0;
    }
    writeCaptureCode(m_capture, RecordKind::ReceiveFailed, PortRejectedReply);
    packet.data.clear();
    purgeAfterFailure(100, true);
    return PortRejectedReply;
}

std::uint32_t Gateway::quietWait(Operation& packet, const ProtocolInfo& info)
{
    info.protocol->encode(info, m_request, packet.command);
    m_port->setExpectedReplyLength(unsigned(info.protocol->replyLength(info, packet.command)));
    const std::uint32_t w = writeFrame(m_request);
    if (w != 0)
        return w;
    m_port->purge();
    m_port->setTimeout(10);
    for (unsigned i = 0; i < kQuietWaitBytes; ++i)
    {
        std::uint8_t byte = 0;
        unsigned got = 0;
        if (m_port->read(&byte, 1, &got, m_checker) != 0 || got != 1)
            return 0;
    }
    return QuietWaitStreaming;
}

std::uint32_t Gateway::exchange(Operation& packet, unsigned timeoutMs)
{
    std::uint32_t result = 0;
    if (!m_port)
        result = EcuErrorInvalidPort;
    else
    {
        try
        {
            setReadTimeout(timeoutMs);
            const std::uint16_t kind = packet.command.kind;
            setTraceTag(kind >= 11 && kind <= 20 ? 19 : 10);
            const ProtocolInfo info = protocol();
            switch (kind)
            {
            case CommandBlockReceive:
                m_request.clear();
                result = receive(packet, info);
                break;
            case CommandQuietWait:
            case CommandQuietWait2: result = quietWait(packet, info); break;
            case CommandPortExchange:
            case CommandGpsBeacon: result = m_port->executeSpecial(packet, m_checker); break;
            case CommandNothing: result = 0; break;
            default:
                info.protocol->encode(info, m_request, packet.command);
                m_port->setExpectedReplyLength(unsigned(info.protocol->replyLength(info, packet.command)));
                result = writeFrame(m_request);
                if (result == 0)
                    result = receive(packet, info);
                break;
            }
        }
        catch (const std::exception& e)
        {
            // A command the protocol cannot encode fails its own request, not the connection.
            orvo::logging::logError(orvo::String("Gateway::exchange: ") + orvo::FromUtf8(e.what()));
            result = EcuErrorException;
        }
    }
    packet.error = result;
    return result;
}

std::uint32_t Gateway::exchangeBatch(Operation* const* packets, std::size_t count)
{
    if (count == 0)
        return 0;
    if (!m_port)
    {
        for (std::size_t i = 0; i < count; ++i)
            packets[i]->error = EcuErrorInvalidPort;
        return EcuErrorInvalidPort;
    }
    const auto failAll = [&](std::uint32_t code, bool clearData) {
        for (std::size_t i = 0; i < count; ++i)
        {
            packets[i]->error = code;
            if (clearData)
                packets[i]->data.clear();
        }
        return code;
    };
    const ProtocolInfo info = protocol();
    const IProtocol& protocol = *info.protocol;
    std::size_t expected = 0;
    try
    {
        setReadTimeout(0);
        setTraceTag(10);
        m_batch.clear();
        for (std::size_t i = 0; i < count; ++i)
        {
            protocol.encode(info, m_request, packets[i]->command);
            m_batch.insert(m_batch.end(), m_request.begin(), m_request.end());
            expected += std::size_t(protocol.replyLength(info, packets[i]->command));
        }
    }
    catch (const std::exception& e)
    {
        orvo::logging::logError(orvo::String("Gateway::exchangeBatch: ") + orvo::FromUtf8(e.what()));
        return failAll(EcuErrorException, false);
    }
    m_port->setExpectedReplyLength(unsigned(expected));
    std::uint32_t result = writeFrame(m_batch);
    if (result != 0)
        return failAll(result, false);
    m_received.clear();
    if (expected > 0)
        result = readBytes(m_received, unsigned(expected));
    if (result == 0 && m_received.size() < expected)
        result = BatchShortReply;
    if (result != 0)
    {
        writeCaptureCode(m_capture, RecordKind::ReceiveFailed, result);
        return failAll(result, true);
    }
    std::uint32_t batchResult = 0;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        Operation& packet = *packets[i];
        const std::size_t length = std::size_t(protocol.replyLength(info, packet.command));
        packet.frame.assign(m_received.begin() + std::ptrdiff_t(offset),
                            m_received.begin() + std::ptrdiff_t(offset + length));
        offset += length;
        protocol.encode(info, m_check, packet.command);
        const ReplyValidator validator = protocol.replyValidator(info, packet.command);
        if (!validator || validator(m_check, packet.frame))
        {
            packet.error = 0;
            protocol.decodeReply(info, packet, packet.frame);
            continue;
        }
        packet.data.clear();
        purgeAfterFailure(100, true);
        packet.error = PortRejectedReply;
        writeCaptureCode(m_capture, RecordKind::ReceiveFailed, PortRejectedReply);
        batchResult = PortRejectedReply;
    }
    return batchResult;
}

} // namespace orvocom::comms
