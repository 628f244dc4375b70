#pragma once
// The engine's port over a serial line, opened by device name with a fixed settings record.

#include <functional>
#include <vector>

#include "orvo/orvo_serialenum.h"
#include "orvo/orvo_serialport.h"
#include "orvocom/comms/orvocom_comms_port.h"

namespace orvocom::comms {

class PortAdapterSerial : public Port
{
public:
    /// The serial ports the system lists now; may throw the library's exceptions.
    using PortLister = std::function<std::vector<orvo::SerialEnum::PortEntry>()>;

    /// `name` is the device path the port opens; presence is asked of the system's list.
    PortAdapterSerial(const orvo::String& name, const orvo::SerialPortBase::Settings& settings,
                      PortLister lister = &PortAdapterSerial::systemPorts);
    ~PortAdapterSerial() override;

    static std::vector<orvo::SerialEnum::PortEntry> systemPorts();

    std::uint32_t open() override;
    std::uint32_t reopen() override;
    std::uint32_t close() override;
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                             orvo::PortCanRunChecker& checker) override;
    std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) override;
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override;
    void purge() override;
    void purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker) override;
    void setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink) override;
    /// The name is among the serial ports the system lists now.
    bool isAvailable() override;
    void setTimeout(unsigned ms) override;
    unsigned timeout() override;
    bool usesSmallBlocks() override;
    bool isPacketLink() override;
    bool isHidLink() override;
    unsigned reportLength() override;
    unsigned baudRate() override;
    void setBaudRate(unsigned baud) override;
    orvo::String getNamePrefix() override;
    int portType() override;
    unsigned packetSize() override;
    void setProtocolTag(std::uint16_t tag) override;

    const orvo::SerialPortBase::Settings& settings() const noexcept
    {
        return m_settings;
    }
    orvo::SerialPort& serialPort() noexcept
    {
        return m_port;
    }

private:
    orvo::String m_name;
    orvo::SerialPortBase::Settings m_settings;
    orvo::SerialPort m_port;
    PortLister m_lister;
    /// A write the device refused: on Linux a terminal that hung up stays dead even when a
    /// device of the same name comes back, so only a fresh open helps.
    bool m_writeFailed = false;
};

} // namespace orvocom::comms
