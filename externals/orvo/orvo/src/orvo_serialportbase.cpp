#include "orvo/orvo_serialportbase.h"

#include <cstring>

namespace orvo {

bool SerialPortBase::Settings::operator==(const Settings& o) const
{
    return std::memcmp(this, &o, sizeof(Settings)) == 0;
}

double SerialPortBase::characterTimeMs(const Settings& settings)
{
    const std::uint32_t dataBits = settings.dataBits <= DataBits7 ? 5 + settings.dataBits : 8;
    const std::uint32_t bits =
        dataBits + 1 + (settings.parity != ParityNone ? 1 : 0) + (settings.stopBits != StopBitsOne ? 2 : 1);
    if (settings.baudRate == 0)
        return 0;
    return static_cast<double>(bits * 1000 / settings.baudRate);
}

double SerialPortBase::byteTimeMs()
{
    return characterTimeMs(m_settings);
}

void SerialPortBase::setReadTimeout(unsigned ms)
{
    CriticalSection::Scope lock(m_portLock);
    if (ms == m_settings.readTimeoutConstantMs)
        return;
    m_settings.readTimeoutConstantMs = ms;
    if (isOpen())
        setTimeouts(ms);
}

void SerialPortBase::setSettings(const Settings& settings)
{
    CriticalSection::Scope lock(m_portLock);
    if (settings == m_settings)
        return;
    if (isOpen())
        configure(settings);
    m_settings = settings;
}

SerialPortBase::Settings SerialPortBase::settings() const
{
    CriticalSection::Scope lock(const_cast<CriticalSection&>(m_portLock));
    return m_settings;
}

} // namespace orvo
