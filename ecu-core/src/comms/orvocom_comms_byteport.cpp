#include "orvocom_comms_byteport.h"

namespace orvocom::comms::byteport {

std::uint32_t read(orvo::PortBase& port, void* buffer, unsigned length, unsigned* count,
                   orvo::PortCanRunChecker& checker, bool cancelBit)
{
    return translateCommsErrors(port.readLocked(buffer, length, count, checker), PortDirection::Read, cancelBit);
}

std::uint32_t readAppend(orvo::PortBase& port, std::vector<std::uint8_t>& bytes, unsigned count,
                         orvo::PortCanRunChecker& checker, bool cancelBit)
{
    return translateCommsErrors(port.readAppendLocked(bytes, count, checker), PortDirection::Read, cancelBit);
}

std::uint32_t write(orvo::PortBase& port, const void* data, unsigned length, unsigned* count, bool cancelBit)
{
    return translateCommsErrors(port.writeLocked(data, length, count), PortDirection::Write, cancelBit);
}

std::uint32_t writeAll(orvo::PortBase& port, const std::vector<std::uint8_t>& bytes, bool cancelBit)
{
    if (bytes.empty())
        return PortOk;
    return translateCommsErrors(port.writeVector(bytes), PortDirection::Write, cancelBit);
}

void purgeAndDrain(orvo::PortBase& port, unsigned ms, bool flag, orvo::PortCanRunChecker& checker)
{
    port.purgeLocked();
    if (flag)
    {
        port.drainIfPending(10, ms, checker);
        return;
    }
    orvo::PortCanRunCheckerAlways always;
    port.drainLocked(ms, always);
}

orvo::SerialPortBase::Settings ecuLineSettings(unsigned baudRate, const LineTimeouts& timeouts)
{
    using S = orvo::SerialPortBase;
    S::Settings settings;
    settings.baudRate = baudRate;
    settings.dataBits = S::DataBits8;
    settings.parity = S::ParityOdd;
    settings.stopBits = S::StopBitsOne;
    settings.flowControl = S::FlowNone;
    settings.readTimeoutConstantMs = timeouts.readConstantMs;
    settings.readTimeoutPerByteMs = timeouts.readPerByteMs;
    settings.writeTimeoutConstantMs = timeouts.writeConstantMs;
    settings.writeTimeoutPerByteMs = timeouts.writePerByteMs;
    settings.pulseRtsAfterWrite = timeouts.pulseRtsAfterWrite;
    return settings;
}

} // namespace orvocom::comms::byteport
