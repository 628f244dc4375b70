#include "orvo/orvo_hiddevice.h"

#include <algorithm>

#include "orvo/platform/hid.h"

namespace orvo {

namespace {

constexpr unsigned kWriteTimeoutMs = 100;
constexpr unsigned kSerialNumberChars = 1024;
constexpr unsigned kProductChars = 127;

} // namespace

HidDevice::HidDevice() : m_backend(platform::HidBackend::system()) {}

HidDevice::HidDevice(platform::HidBackend& backend) : m_backend(backend) {}

HidDevice::~HidDevice() = default;

bool HidDevice::isOpen() const
{
    return m_handle != nullptr;
}

HidDevice::Result HidDevice::openPath(const String& path)
{
    m_handle = m_backend.open(ToUtf8(path));
    if (!m_handle)
        return CannotOpen;
    const platform::HidReportLengths lengths = m_handle->reportLengths();
    m_inputReportLength = lengths.input;
    m_outputReportLength = lengths.output;
    // As many queued reports as the driver takes, counting down from a generous request.
    if (!m_handle->setNumInputBuffers(512))
    {
        unsigned n = 200;
        while (n >= 1 && !m_handle->setNumInputBuffers(n))
            --n;
    }
    unsigned held = 0;
    m_numInputBuffers = m_handle->getNumInputBuffers(held) ? held : 0;
    return Done;
}

HidDevice::Result HidDevice::open(const String& path)
{
    close();
    return openPath(path);
}

HidDevice::Result HidDevice::close()
{
    if (!m_handle)
        return NotOpen;
    m_handle.reset();
    return Done;
}

HidDevice::Result HidDevice::write(const std::uint8_t* report)
{
    if (!m_handle)
        return NotOpen;
    switch (m_handle->write(report, m_outputReportLength, kWriteTimeoutMs))
    {
    case platform::HidIo::Done: return Done;
    case platform::HidIo::TimedOut: cancel(); return TimedOut;
    default: return IoFailure;
    }
}

HidDevice::Result HidDevice::read(std::uint8_t* report, unsigned timeoutMs)
{
    if (!m_handle)
        return NotOpen;
    m_readBuffer.assign(m_inputReportLength, 0);
    switch (m_handle->read(m_readBuffer.data(), m_readBuffer.size(), timeoutMs))
    {
    case platform::HidIo::Done: std::copy(m_readBuffer.begin(), m_readBuffer.end(), report); return Done;
    case platform::HidIo::TimedOut: return TimedOut;
    default: cancel(); return IoFailure;
    }
}

void HidDevice::cancel()
{
    if (m_handle)
        m_handle->cancel();
}

bool HidDevice::flush()
{
    return m_handle && m_handle->flush();
}

String HidDevice::serialNumberString()
{
    std::wstring text;
    if (!m_handle || !m_handle->serialNumber(text, kSerialNumberChars))
        return String();
    return String(text);
}

String HidDevice::productString()
{
    std::wstring text;
    if (!m_handle || !m_handle->productString(text, kProductChars))
        return String();
    return String(text);
}

} // namespace orvo
