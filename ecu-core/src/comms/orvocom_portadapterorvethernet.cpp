#include "orvocom/comms/orvocom_portadapterorvethernet.h"

#include <any>

#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_gpsbeaconstartline.h"
#include "orvocom/orvocom_operation.h"

#include "orvocom/comms/orvocom_orvethernetasync.h"
#include "orvocom/comms/orvocom_orvethernetdatagram.h"
#include "orvocom/comms/orvocom_orvethernetportcoprofirmwareostream.h"
#include "orvocom/comms/orvocom_orvethernetportfileistream.h"
#include "orvocom/comms/orvocom_orvethernetportfileostream.h"
#include "orvocom/comms/orvocom_orvethernetportlogandsetupistream.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

namespace {
constexpr unsigned kMinTimeoutMs = 100;
}

PortAdapterOrvEthernet::PortAdapterOrvEthernet(const OrvEthernetSettings& settings, const OrvEthernetTimings& timings)
    : m_settings(settings), m_timings(timings), m_port(new OrvEthernetPort(settings.host, settings.port, timings))
{
    m_port->protocolTag = orvo::MonitoredPort::kNativeProtocolTag;
    m_port->setTimeoutAdjust(settings.timeoutAdjust);
}

PortAdapterOrvEthernet::~PortAdapterOrvEthernet()
{
    if (OrvEthernetPort* port = m_port.get())
        port->close();
}

std::uint32_t PortAdapterOrvEthernet::open()
{
    OrvEthernetPort* port = m_port.get();
    return port != nullptr ? port->open() : std::uint32_t(EcuErrorInvalidPort);
}

std::uint32_t PortAdapterOrvEthernet::reopen()
{
    return open();
}

std::uint32_t PortAdapterOrvEthernet::close()
{
    if (OrvEthernetPort* port = m_port.get())
        port->close();
    return 0;
}

std::uint32_t PortAdapterOrvEthernet::read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker&)
{
    OrvEthernetPort* port = m_port.get();
    return port != nullptr ? port->read(buffer, length, count) : std::uint32_t(EcuErrorInvalidPort);
}

std::uint32_t PortAdapterOrvEthernet::readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                                                 orvo::PortCanRunChecker& checker)
{
    const std::size_t start = bytes.size();
    bytes.resize(start + count);
    unsigned got = 0;
    const std::uint32_t result = read(bytes.data() + start, count, &got, checker);
    bytes.resize(start + got);
    return result;
}

std::uint32_t PortAdapterOrvEthernet::writeAll(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return 0;
    return write(bytes.data(), unsigned(bytes.size()), nullptr);
}

std::uint32_t PortAdapterOrvEthernet::write(const void* data, unsigned length, unsigned* count)
{
    OrvEthernetPort* port = m_port.get();
    return port != nullptr ? port->write(data, length, count) : std::uint32_t(EcuErrorInvalidPort);
}

void PortAdapterOrvEthernet::purge()
{
    if (OrvEthernetPort* port = m_port.get())
        port->purge();
}

void PortAdapterOrvEthernet::purgeAndDrain(unsigned, bool, orvo::PortCanRunChecker&)
{
    purge();
}

void PortAdapterOrvEthernet::setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    m_sink = sink;
    if (OrvEthernetPort* port = m_port.get())
        port->setCaptureSink(std::move(sink));
}

bool PortAdapterOrvEthernet::isAvailable()
{
    OrvEthernetPort* port = m_port.get();
    return port != nullptr && port->connection() != nullptr;
}

void PortAdapterOrvEthernet::setTimeout(unsigned ms)
{
    OrvEthernetPort* port = m_port.get();
    if (port != nullptr && ms > kMinTimeoutMs)
        port->setReadTimeout(ms);
}

unsigned PortAdapterOrvEthernet::timeout()
{
    OrvEthernetPort* port = m_port.get();
    return port != nullptr ? port->readTimeout() : kMinTimeoutMs;
}

bool PortAdapterOrvEthernet::usesSmallBlocks()
{
    return false;
}

bool PortAdapterOrvEthernet::isPacketLink()
{
    return true;
}

bool PortAdapterOrvEthernet::isHidLink()
{
    return false;
}

unsigned PortAdapterOrvEthernet::reportLength()
{
    return 0;
}

unsigned PortAdapterOrvEthernet::baudRate()
{
    return 0;
}

void PortAdapterOrvEthernet::setBaudRate(unsigned)
{
}

orvo::String PortAdapterOrvEthernet::getNamePrefix()
{
    return orvo::String("Ethernet");
}

int PortAdapterOrvEthernet::portType()
{
    return comms::PortTypeEthernet;
}

void PortAdapterOrvEthernet::setExpectedReplyLength(unsigned length)
{
    if (OrvEthernetPort* port = m_port.get())
        port->setExpectedReplyLength(length);
}

bool PortAdapterOrvEthernet::canReadFile(int kind)
{
    return kind >= comms::FileLog && kind <= comms::FileLoggerBaseSetup;
}

orvo::RCPtr<comms::PortCustomFileIStream> PortAdapterOrvEthernet::openFileReader(int kind)
{
    OrvEthernetPort* port = m_port.get();
    if (port == nullptr || !canReadFile(kind))
        return nullptr;
    if (kind == comms::FileLog)
        return orvo::RCPtr<comms::PortCustomFileIStream>(new OrvEthernetPortLogAndSetupIStream(*port));
    return orvo::RCPtr<comms::PortCustomFileIStream>(new OrvEthernetPortFileIStream(*port, std::uint8_t(kind)));
}

orvo::RCPtr<comms::PortCustomFileOStream> PortAdapterOrvEthernet::openFileWriter(int kind)
{
    OrvEthernetPort* port = m_port.get();
    if (port == nullptr || !canWriteFile(kind))
        return nullptr;
    if (kind == comms::FileFirmware)
        return orvo::RCPtr<comms::PortCustomFileOStream>(new OrvEthernetPortCoProFirmwareOStream(*port));
    return orvo::RCPtr<comms::PortCustomFileOStream>(new OrvEthernetPortFileOStream(*port, std::uint8_t(kind)));
}

bool PortAdapterOrvEthernet::canWriteFile(int kind)
{
    switch (kind)
    {
    case comms::FileFirmware:
    case comms::FileEngineHistory:
    case comms::FileLogStreamSetup:
    case comms::FileEnhancedLoggerSetup:
    case comms::FileExtensionEcuDefinition:
    case comms::FileLoggerSetupData: return true;
    default: return false;
    }
}

bool PortAdapterOrvEthernet::getAddress(std::string* host, std::uint16_t* port)
{
    orvo::CriticalSection::Scope lock(m_addressLock);
    if (host != nullptr)
        *host = m_settings.host;
    if (port != nullptr)
        *port = m_settings.port;
    return true;
}

std::uint32_t PortAdapterOrvEthernet::setAddress(const std::string& host, std::uint16_t port)
{
    bool changed = false;
    {
        orvo::CriticalSection::Scope lock(m_addressLock);
        if (host != m_settings.host || port != m_settings.port)
        {
            m_settings.host = host;
            m_settings.port = port;
            changed = true;
        }
    }
    if (changed)
    {
        if (OrvEthernetPort* live = m_port.get())
            return live->changeAddress(host, port);
        m_port = new OrvEthernetPort(host, port, m_timings);
        m_port->protocolTag = orvo::MonitoredPort::kNativeProtocolTag;
        m_port->setTimeoutAdjust(m_settings.timeoutAdjust);
        m_port->setCaptureSink(m_sink);
    }
    return open();
}

unsigned PortAdapterOrvEthernet::packetSize()
{
    return unsigned(OrvEthernetDatagram::kMaxSize);
}

void PortAdapterOrvEthernet::setProtocolTag(std::uint16_t tag)
{
    if (OrvEthernetPort* port = m_port.get())
        port->protocolTag = tag;
}

std::uint32_t PortAdapterOrvEthernet::executeSpecial(Operation& packet, orvo::PortCanRunChecker& checker)
{
    if (packet.command.kind != comms::CommandGpsBeacon)
        return Port::executeSpecial(packet, checker);
    const GpsBeaconStartLine line = std::any_cast<GpsBeaconStartLine>(packet.command.extra);
    OrvEthernetPort* link = m_port.get();
    if (!link)
        return comms::PortFailure;
    return link->programGpsStartLine(line);
}

} // namespace orvocom
