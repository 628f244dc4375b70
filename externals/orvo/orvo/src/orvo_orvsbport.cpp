#include "orvo/orvo_orvsbport.h"

#include "orvo/orvo_orvsbhiddevice.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace orvo {

namespace {

std::mutex& sourceMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<OrvSBPort::DeviceSource>& sourceCell()
{
    static std::shared_ptr<OrvSBPort::DeviceSource> source = std::make_shared<OrvSBHidDevice::Source>();
    return source;
}

} // namespace

OrvSBPort::Settings OrvSBPort::defaultSettings()
{
    Settings s;
    s.baudRate = 38400;
    return s;
}

std::shared_ptr<OrvSBPort::DeviceSource> OrvSBPort::defaultDeviceSource()
{
    std::lock_guard lock(sourceMutex());
    return sourceCell();
}

void OrvSBPort::setDefaultDeviceSource(std::shared_ptr<DeviceSource> source)
{
    std::lock_guard lock(sourceMutex());
    sourceCell() = source ? std::move(source) : std::make_shared<OrvSBHidDevice::Source>();
}

OrvSBPort::OrvSBPort(const Settings& settings, std::shared_ptr<DeviceSource> source)
    : m_settings(settings), m_source(source ? std::move(source) : defaultDeviceSource())
{
}

OrvSBPort::~OrvSBPort()
{
    close();
}

CommsErrors OrvSBPort::open(const String& serialNumber)
{
    CriticalSection::Scope lock(m_portLock);
    closeUnlocked();
    if (m_settings.baudRate == 0)
        return ErrorInvalidSettings;
    std::string path;
    if (!m_source->find(serialNumber, path))
        return ErrorInvalidPort;
    std::unique_ptr<OrvSBDevice> device = m_source->createDevice();
    if (!device)
        return ErrorInvalidPort;
    m_thread = std::make_unique<OrvSBThread>(this, std::move(device));
    m_thread->setEncoderHandler(m_encoderHandler);
    CommsErrors result = m_thread->configure(m_settings);
    if (!result)
        result = m_thread->open(path);
    if (result)
    {
        closeUnlocked();
        return result;
    }
    m_serialNumber = serialNumber;
    return ErrorNone;
}

CommsErrors OrvSBPort::reopen()
{
    CriticalSection::Scope lock(m_portLock);
    const String serialNumber = m_serialNumber;
    return open(serialNumber);
}

void OrvSBPort::close()
{
    CriticalSection::Scope lock(m_portLock);
    closeUnlocked();
}

void OrvSBPort::closeUnlocked()
{
    if (!m_thread)
        return;
    m_thread->close();
    m_thread.reset();
}

bool OrvSBPort::isOpen()
{
    CriticalSection::Scope lock(m_portLock);
    return m_thread && m_thread->isDeviceOpen();
}

bool OrvSBPort::hasThread()
{
    CriticalSection::Scope lock(m_portLock);
    return m_thread != nullptr;
}

CommsErrors OrvSBPort::status(unsigned* bytesWaiting)
{
    CriticalSection::Scope lock(m_portLock);
    if (bytesWaiting)
        *bytesWaiting = 0;
    return m_thread ? ErrorNone : ErrorInvalidPort;
}

void OrvSBPort::purge()
{
    CriticalSection::Scope lock(m_portLock);
    if (m_thread)
        m_thread->purge();
}

CommsErrors OrvSBPort::write(const void* data, unsigned length, unsigned* written)
{
    CriticalSection::Scope lock(m_portLock);
    if (written)
        *written = 0;
    if (!m_thread)
        return ErrorInvalidPort;
    unsigned sent = 0;
    const CommsErrors result = m_thread->writeSerial(data, length, &sent);
    const unsigned traced = result ? sent : length;
    if (traced > 0)
        traceData(false, data, traced, ErrorNone);
    if (written)
        *written = traced;
    return result;
}

CommsErrors OrvSBPort::read(void* buffer, unsigned length, unsigned* got)
{
    CriticalSection::Scope lock(m_portLock);
    if (got)
        *got = 0;
    if (!m_thread)
        return ErrorInvalidPort;
    unsigned count = 0;
    const CommsErrors result = m_thread->readSerial(buffer, length, &count);
    // A short read is no failure of the link: what did arrive is handed over, not dropped.
    const CommsErrors shortRead = CommsErrors(ErrorTimeout) | ErrorIncomplete;
    if (result && (result & ~shortRead))
    {
        m_thread->purge();
        return result;
    }
    if (count > 0)
        traceData(true, buffer, count, ErrorNone);
    if (got)
        *got = count;
    if (count >= length)
        return ErrorNone;
    CommsErrors timeout = ErrorTimeout;
    if (count > 0)
        timeout |= ErrorIncomplete;
    return timeout;
}

CommsErrors OrvSBPort::writeAll(const std::vector<std::uint8_t>& bytes)
{
    CriticalSection::Scope lock(m_portLock);
    std::size_t done = 0;
    while (done < bytes.size())
    {
        unsigned written = 0;
        const CommsErrors result = write(bytes.data() + done, static_cast<unsigned>(bytes.size() - done), &written);
        done += written;
        if (result)
            return result;
        if (done < bytes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ErrorNone;
}

CommsErrors OrvSBPort::readAppend(std::vector<std::uint8_t>& bytes, unsigned count, PortCanRunChecker& checker)
{
    CriticalSection::Scope lock(m_portLock);
    const std::size_t oldSize = bytes.size();
    bytes.resize(oldSize + count);
    CommsErrors result;
    if (count == 0)
        return result;
    unsigned done = 0;
    while (checker.canRun())
    {
        unsigned got = 0;
        result = read(bytes.data() + oldSize + done, count - done, &got);
        done += got;
        if (done >= count || result)
        {
            bytes.resize(oldSize + done);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}

void OrvSBPort::drainLocked(unsigned timeLimitMs, PortCanRunChecker& checker)
{
    CriticalSection::Scope lock(m_portLock);
    using Clock = std::chrono::steady_clock;
    constexpr auto quiet = std::chrono::milliseconds(10);
    const auto start = Clock::now();
    auto lastByte = start;
    const auto byteTime = std::chrono::milliseconds(std::max(1, static_cast<int>(std::ceil(byteTimeMs()))));
    while (checker.canRun() && m_thread)
    {
        std::uint8_t byte;
        unsigned got = 0;
        read(&byte, 1, &got);
        const auto now = Clock::now();
        if (got > 0)
            lastByte = now;
        else
            std::this_thread::sleep_for(byteTime);
        if (now - start >= std::chrono::milliseconds(timeLimitMs) || (got == 0 && now - lastByte >= quiet))
            break;
    }
}

void OrvSBPort::drainIfPending(unsigned, unsigned, PortCanRunChecker&)
{
    CriticalSection::Scope lock(m_portLock);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

double OrvSBPort::byteTimeMs()
{
    CriticalSection::Scope lock(m_portLock);
    return SerialPortBase::characterTimeMs(m_settings);
}

void OrvSBPort::setReadTimeout(unsigned ms)
{
    CriticalSection::Scope lock(m_portLock);
    if (ms == m_settings.readTimeoutConstantMs)
        return;
    m_settings.readTimeoutConstantMs = ms;
    if (m_thread)
        m_thread->setReadTimeout(ms);
}

void OrvSBPort::setSettings(const Settings& settings)
{
    CriticalSection::Scope lock(m_portLock);
    if (settings == m_settings)
        return;
    if (m_thread)
        m_thread->configure(settings);
    m_settings = settings;
}

OrvSBPort::Settings OrvSBPort::settings()
{
    CriticalSection::Scope lock(m_portLock);
    return m_settings;
}

void OrvSBPort::setEncoderHandler(EncoderHandler handler)
{
    CriticalSection::Scope lock(m_portLock);
    m_encoderHandler = std::move(handler);
    if (m_thread)
        m_thread->setEncoderHandler(m_encoderHandler);
}

String OrvSBPort::serialNumber()
{
    CriticalSection::Scope lock(m_portLock);
    return m_serialNumber;
}

OrvSBPortRegistry& OrvSBPortRegistry::instance()
{
    // Never destroyed: ports may still be released while the process ends.
    static std::mutex creation;
    std::lock_guard lock(creation);
    static OrvSBPortRegistry* registry = new OrvSBPortRegistry();
    return *registry;
}

OrvSBPortRegistry::OrvSBPortRegistry(std::shared_ptr<OrvSBPort::DeviceSource> source) : m_source(std::move(source)) {}

OrvSBPortRegistry::Port OrvSBPortRegistry::lookup(const String& serialNumber)
{
    Port found;
    for (const Port& p : m_ports)
        if (p && p->serialNumber() == serialNumber)
        {
            found = p;
            break;
        }
    if (!found)
    {
        // A port let go at the last purge is still alive here; finding it keeps it.
        for (const Port& p : m_spare)
            if (p && p->serialNumber() == serialNumber)
            {
                found = p;
                m_ports.push_back(p);
                break;
            }
    }
    if (found)
        purge();
    return found;
}

void OrvSBPortRegistry::purge()
{
    m_spare.clear();
    for (const Port& p : m_ports)
        if (p && p->refCount() > 1)
            m_spare.push_back(p);
    m_ports.swap(m_spare);
}

OrvSBPortRegistry::Port OrvSBPortRegistry::make(const String& serialNumber, const OrvSBPort::Settings& settings,
                                                CommsErrors& status)
{
    purge();
    Port port(new OrvSBPort(settings, m_source));
    status = port->open(serialNumber);
    if (status)
        return {};
    m_ports.push_back(port);
    return port;
}

OrvSBPortRegistry::Port OrvSBPortRegistry::acquire(const String& serialNumber, const OrvSBPort::Settings& settings,
                                                   CommsErrors& status)
{
    std::lock_guard lock(m_mutex);
    if (Port port = lookup(serialNumber))
    {
        port->setSettings(settings);
        status = ErrorNone;
        return port;
    }
    return make(serialNumber, settings, status);
}

OrvSBPortRegistry::Port OrvSBPortRegistry::acquire(const String& serialNumber, CommsErrors& status)
{
    std::lock_guard lock(m_mutex);
    if (Port port = lookup(serialNumber))
    {
        if (!port->isOpen())
            port->reopen();
        status = ErrorNone;
        return port;
    }
    return make(serialNumber, OrvSBPort::defaultSettings(), status);
}

void OrvSBPortRegistry::purgeUnused()
{
    std::lock_guard lock(m_mutex);
    purge();
}

std::size_t OrvSBPortRegistry::size()
{
    std::lock_guard lock(m_mutex);
    return m_ports.size();
}

} // namespace orvo
