#include "orvo/orvo_serialport.h"

#include "orvo/platform/serial.h"

namespace orvo {

namespace {

platform::SerialControlBlock controlBlock(const SerialPortBase::Settings& s)
{
    platform::SerialControlBlock b;
    b.baudRate = s.baudRate;
    b.byteSize = s.dataBits <= SerialPortBase::DataBits7 ? static_cast<std::uint8_t>(5 + s.dataBits) : 8;
    b.checkParity = s.parity != SerialPortBase::ParityNone;
    b.parity = s.parity <= SerialPortBase::ParitySpace ? static_cast<std::uint8_t>(s.parity) : 4;
    b.stopBits = s.stopBits <= SerialPortBase::StopBitsTwo ? static_cast<std::uint8_t>(s.stopBits) : 0;
    if (s.flowControl == SerialPortBase::FlowRtsCts)
    {
        b.ctsOutputFlow = true;
        b.rtsHandshake = true;
    }
    else if (s.flowControl == SerialPortBase::FlowXonXoff)
    {
        // The usual DC1/DC3: equal start and stop characters would make XON/XOFF unusable.
        b.xonXoffOutput = true;
        b.xonXoffInput = true;
    }
    return b;
}

} // namespace

SerialPort::SerialPort() : m_device(std::make_unique<platform::SerialDevice>()) {}

SerialPort::SerialPort(const Settings& settings)
    : SerialPortBase(settings), m_device(std::make_unique<platform::SerialDevice>())
{
}

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::isOpen() const
{
    return m_device->isOpen();
}

CommsErrors SerialPort::open(const std::string& device)
{
    CriticalSection::Scope lock(m_portLock);
    closeDevice();
    if (m_settings.baudRate == 0)
        return ErrorInvalidSettings;
    switch (m_device->open(device))
    {
    case platform::SerialOpenError::None: break;
    case platform::SerialOpenError::AccessDenied: return ErrorPortInUse;
    default: return ErrorInvalidPort;
    }
    const CommsErrors result = configure(m_settings);
    if (result)
    {
        closeDevice();
        return result;
    }
    m_pulseActive = m_settings.pulseRtsAfterWrite;
    purge();
    return ErrorNone;
}

void SerialPort::close()
{
    CriticalSection::Scope lock(m_portLock);
    closeDevice();
}

void SerialPort::closeDevice()
{
    m_device->close();
}

CommsErrors SerialPort::configure(const Settings& settings)
{
    if (!isOpen())
        return ErrorInvalidPort;
    if (settings.parity != ParityNone && !m_device->supportsParity())
    {
        closeDevice();
        return ErrorUnsupportedSettings;
    }
    m_errorMask = settings.parity == ParitySpaceIgnoreErrors ? ~std::uint32_t(ErrorRxParity) : ~0u;
    if (!m_device->setControlBlock(controlBlock(settings)))
        return ErrorInvalidSettings;
    platform::SerialTimeouts t;
    t.readTotalPerByteMs = settings.readTimeoutPerByteMs;
    t.readTotalConstantMs = settings.readTimeoutConstantMs;
    t.writeTotalPerByteMs = settings.writeTimeoutPerByteMs;
    t.writeTotalConstantMs = settings.writeTimeoutConstantMs;
    m_device->setTimeouts(t);
    return ErrorNone;
}


CommsErrors SerialPort::setTimeouts(unsigned readTimeoutMs)
{
    m_settings.readTimeoutConstantMs = readTimeoutMs;
    if (!isOpen())
        return ErrorInvalidPort;
    platform::SerialTimeouts t;
    t.readTotalPerByteMs = m_settings.readTimeoutPerByteMs;
    t.readTotalConstantMs = m_settings.readTimeoutConstantMs;
    t.writeTotalPerByteMs = m_settings.writeTimeoutPerByteMs;
    t.writeTotalConstantMs = m_settings.writeTimeoutConstantMs;
    return m_device->setTimeouts(t) ? ErrorNone : ErrorInvalidTimeouts;
}

CommsErrors SerialPort::status(unsigned& bytesWaiting)
{
    bytesWaiting = 0;
    if (!isOpen())
        return ErrorInvalidPort;
    std::uint32_t errors = 0;
    std::uint32_t waiting = 0;
    if (!m_device->clearErrors(errors, waiting))
        errors = ~0u; // a device that cannot be asked (gone) reports every line error
    bytesWaiting = waiting;
    return CommsErrors(errors & m_errorMask & 0xFFFFu);
}

void SerialPort::purge()
{
    if (isOpen())
        m_device->purgeReceive();
}

void SerialPort::traceReadFailure(CommsErrors result, const void* data, unsigned arrived)
{
    traceData(true, data, arrived, result);
    if (arrived > 0)
        traceData(true, data, arrived, ErrorNone);
}

CommsErrors SerialPort::read(void* buffer, unsigned length, unsigned* got, PortCanRunChecker& checker)
{
    if (got)
        *got = 0;
    if (!isOpen())
        return ErrorInvalidPort;
    const CommsErrors pending = status();
    if (pending)
    {
        purge();
        traceData(true, buffer, 0, pending);
        return pending;
    }

    auto* out = static_cast<std::uint8_t*>(buffer);
    unsigned arrived = 0;
    bool lastCallFailed = false;
    CommsErrors failure;
    while (arrived < length)
    {
        if (!checker.canRun())
            break;
        std::uint32_t n = 0;
        lastCallFailed = !m_device->read(out + arrived, length - arrived, n);
        arrived += n;
        const CommsErrors lineErrors = status();
        if (n == 0)
        {
            failure = lineErrors | ErrorTimeout;
            if (arrived > 0)
                failure |= ErrorIncomplete;
            break;
        }
        if (lineErrors)
        {
            failure = lineErrors;
            if (arrived > 0)
                failure |= ErrorIncomplete;
            break;
        }
    }
    if (failure)
    {
        purge();
        traceReadFailure(failure, out, arrived);
        return failure;
    }

    CommsErrors result;
    if (lastCallFailed)
        result = ErrorFailed;
    else if (arrived == length)
    {
        traceData(true, out, length, ErrorNone);
        if (got)
            *got = length;
        return ErrorNone;
    }
    else
    {
        result = ErrorTimeout;
        if (arrived > 0)
            result |= ErrorIncomplete;
    }
    traceReadFailure(result, out, arrived);
    return result;
}

CommsErrors SerialPort::write(const void* data, unsigned length, unsigned* written)
{
    if (written)
        *written = 0;
    if (!isOpen())
        return ErrorInvalidPort;
    std::uint32_t n = 0;
    CommsErrors result;
    if (!m_device->write(data, length, n))
    {
        result = status();
        // A failed call must not read as success when no line error explains it.
        if (!result)
            result = ErrorFailed;
        if (n > 0)
            result |= ErrorIncomplete;
    }
    traceData(false, data, length, result);
    if (m_pulseActive && m_settings.flowControl == FlowNone)
    {
        setControlLines(SetRts);
        setControlLines(ClearRts);
    }
    if (written)
        *written = n;
    return result;
}

CommsErrors SerialPort::setControlLines(LineOperation operation)
{
    if (!isOpen())
        return ErrorInvalidPort;
    static constexpr platform::SerialEscape functions[] = {
        platform::SerialEscape::ClearBreak, platform::SerialEscape::ClearDtr, platform::SerialEscape::ClearRts,
        platform::SerialEscape::SetBreak,   platform::SerialEscape::SetDtr,   platform::SerialEscape::SetRts,
        platform::SerialEscape::SetXoff,    platform::SerialEscape::SetXon,
    };
    if (operation > SetXon)
        return ErrorFailed;
    return m_device->escape(functions[operation]) ? ErrorNone : ErrorFailed;
}

unsigned SerialPort::modemStatus()
{
    std::uint32_t lines = 0;
    if (!isOpen() || !m_device->modemStatus(lines))
        return 0;
    return lines & 0xF0u;
}

} // namespace orvo
