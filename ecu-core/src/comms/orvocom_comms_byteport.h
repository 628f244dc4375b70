#pragma once
// Transfers of the byte-stream adapters: the locked operations of a class-library port, their
// error words translated into result words. Shared by the adapters' sources only.

#include <cstdint>
#include <vector>

#include "orvo/orvo_portbase.h"
#include "orvo/orvo_serialportbase.h"
#include "orvocom/comms/orvocom_comms_port.h"

namespace orvocom::comms::byteport {

std::uint32_t read(orvo::PortBase& port, void* buffer, unsigned length, unsigned* count,
                   orvo::PortCanRunChecker& checker, bool cancelBit = false);
std::uint32_t readAppend(orvo::PortBase& port, std::vector<std::uint8_t>& bytes, unsigned count,
                         orvo::PortCanRunChecker& checker, bool cancelBit = false);
std::uint32_t write(orvo::PortBase& port, const void* data, unsigned length, unsigned* count, bool cancelBit = false);
std::uint32_t writeAll(orvo::PortBase& port, const std::vector<std::uint8_t>& bytes, bool cancelBit = false);
/// Purges, then with the flag drains only what is pending (quiet time 10 ms, limit ms), without
/// it drains for ms.
void purgeAndDrain(orvo::PortBase& port, unsigned ms, bool flag, orvo::PortCanRunChecker& checker);

/// The line every serial-like link of the ECU uses: 8 data bits, odd parity, one stop bit, no
/// flow control; only the rate, the time-outs and the RTS pulse differ between links.
struct LineTimeouts
{
    unsigned readConstantMs;
    unsigned readPerByteMs;
    unsigned writeConstantMs;
    unsigned writePerByteMs;
    bool pulseRtsAfterWrite;
};
orvo::SerialPortBase::Settings ecuLineSettings(unsigned baudRate, const LineTimeouts& timeouts);

} // namespace orvocom::comms::byteport
