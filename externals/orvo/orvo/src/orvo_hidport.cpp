#include "orvo/orvo_hidport.h"

#include <algorithm>
#include <cstring>

namespace orvo {

namespace {

constexpr unsigned kPurgeReports = 4;
constexpr unsigned kPurgeReadMs = 2;

} // namespace

HidPort::HidPort() = default;

HidPort::HidPort(platform::HidBackend& backend) : m_device(backend) {}

HidPort::~HidPort()
{
    close();
}

bool HidPort::isOpen() const
{
    return m_device.isOpen();
}

CommsErrors HidPort::open(const String& devicePath)
{
    CriticalSection::Scope lock(m_portLock);
    closeDevice();
    m_path = devicePath;
    if (m_device.open(devicePath) != HidDevice::Done)
    {
        closeDevice();
        return ErrorFailed;
    }
    m_output.assign(m_device.outputReportLength(), 0);
    m_input.assign(m_device.inputReportLength(), 0);
    m_numInputBuffers = m_device.numInputBuffers();
    purge();
    return ErrorNone;
}

void HidPort::close()
{
    CriticalSection::Scope lock(m_portLock);
    closeDevice();
}

void HidPort::closeDevice()
{
    if (m_device.isOpen())
        m_device.close();
}

CommsErrors HidPort::status(unsigned& bytesWaiting)
{
    bytesWaiting = 0;
    return isOpen() ? ErrorNone : ErrorInvalidPort;
}

double HidPort::byteTimeMs()
{
    return 5.0;
}

void HidPort::purge()
{
    if (!isOpen())
        return;
    m_device.flush();
    for (unsigned i = 0; i < kPurgeReports; ++i)
        m_device.read(m_input.data(), kPurgeReadMs);
}

CommsErrors HidPort::write(const void* data, unsigned length, unsigned* written)
{
    if (written)
        *written = 0;
    if (!isOpen())
        return ErrorInvalidPort;
    const auto* in = static_cast<const std::uint8_t*>(data);
    unsigned sent = 0;
    CommsErrors result;
    if (length > 0 && m_output.size() < 2)
        result = ErrorFailed; // no room for data: the loop below would never end
    while (!result && sent < length)
    {
        const unsigned chunk = std::min<unsigned>(length - sent, static_cast<unsigned>(m_output.size() - 1));
        std::fill(m_output.begin(), m_output.end(), 0);
        std::memcpy(m_output.data() + 1, in + sent, chunk);
        if (m_device.write(m_output.data()) != HidDevice::Done)
        {
            result = ErrorFailed;
            break;
        }
        sent += chunk;
    }
    traceData(false, data, length, result);
    if (written)
        *written = sent;
    return result;
}

CommsErrors HidPort::read(void* buffer, unsigned length, unsigned* got, PortCanRunChecker& checker)
{
    if (got)
        *got = 0;
    if (!isOpen())
        return ErrorInvalidPort;
    auto* out = static_cast<std::uint8_t*>(buffer);
    unsigned taken = 0;
    CommsErrors result;
    if (length > 0 && m_input.size() < 2)
        result = ErrorFailed; // reports without data could never fill the buffer
    while (!result && taken < length && checker.canRun())
    {
        const HidDevice::Result code = m_device.read(m_input.data(), m_readTimeoutMs);
        if (code == HidDevice::Done)
        {
            const unsigned n = std::min<unsigned>(length - taken, static_cast<unsigned>(m_input.size() - 1));
            std::memcpy(out + taken, m_input.data() + 1, n);
            taken += n;
            continue;
        }
        result = code == HidDevice::TimedOut ? CommsErrors(ErrorTimeout) : CommsErrors(ErrorFailed);
        if (taken > 0)
            result |= ErrorIncomplete;
    }
    if (result)
    {
        purge();
        traceData(true, buffer, 0, result);
        return result;
    }
    if (taken == length)
    {
        traceData(true, buffer, length, ErrorNone);
        if (got)
            *got = taken;
        return ErrorNone;
    }
    result = ErrorTimeout;
    if (taken > 0)
        result |= ErrorIncomplete;
    traceData(true, buffer, 0, result);
    if (got)
        *got = taken;
    return result;
}

} // namespace orvo
