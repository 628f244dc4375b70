#pragma once
// The engine's port over the serial link of an OrvSB pot box. The link is shared: the process's
// registry keeps one port per box while anybody holds it, so the pot-box controls and the engine
// use the same one.

#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_orvsbport.h"
#include "orvocom/comms/orvocom_comms_port.h"

namespace orvocom::comms {

class PortAdapterOrvSB : public Port
{
public:
    /// Serial numbers of the boxes the system lists now; may throw the library's exceptions.
    using SerialLister = std::function<std::vector<orvo::String>()>;

    /// Over the process's registry and the system's boxes.
    PortAdapterOrvSB(const orvo::String& serialNumber, const orvo::SerialPortBase::Settings& settings);
    PortAdapterOrvSB(const orvo::String& serialNumber, const orvo::SerialPortBase::Settings& settings,
                     orvo::OrvSBPortRegistry& registry, SerialLister lister);
    /// Drops its reference only; the registry decides when the port closes.
    ~PortAdapterOrvSB() override;

    static std::vector<orvo::String> systemSerialNumbers();

    std::uint32_t open() override;
    std::uint32_t reopen() override;
    /// Lets go of the port and lets the registry release ports nobody holds.
    std::uint32_t close() override;
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                             orvo::PortCanRunChecker& checker) override;
    std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) override;
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override;
    void purge() override;
    /// Nothing while no port is held.
    void purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker) override;
    /// Kept, and handed to every port the adapter opens.
    void setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink) override;
    /// The serial number is among the boxes the system lists now.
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

    /// Empty while closed.
    orvo::RefCountedGuardedPtr<orvo::OrvSBPort> port() const
    {
        return m_port;
    }
    const orvo::SerialPortBase::Settings& settings() const noexcept
    {
        return m_settings;
    }

private:
    orvo::String m_serialNumber;
    orvo::SerialPortBase::Settings m_settings;
    orvo::RefCountedGuardedPtr<orvo::OrvSBPort> m_port;
    std::shared_ptr<orvo::orvcap::Sink> m_sink;
    orvo::OrvSBPortRegistry& m_registry;
    SerialLister m_lister;
};

} // namespace orvocom::comms
