#pragma once
// The engine's port for an Ethernet ECU: every request travels in one datagram and its reply
// comes back in one; the link also carries file transfers and special commands of its own.

#include <cstdint>
#include <memory>
#include <string>

#include "orvo/orvo_criticalsection.h"
#include "orvo/orvo_guardedobject.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/comms/orvocom_orvethernetport.h"
#include "orvocom/comms/orvocom_orvethernetsettings.h"
#include "orvocom/comms/orvocom_orvethernettimings.h"

namespace orvocom {

class PortAdapterOrvEthernet : public comms::Port
{
public:
    explicit PortAdapterOrvEthernet(const OrvEthernetSettings& settings, const OrvEthernetTimings& timings = {});
    ~PortAdapterOrvEthernet() override;

    std::uint32_t open() override;
    std::uint32_t reopen() override;
    std::uint32_t close() override;
    /// The checker is not consulted: a read waits at most the adaptive time-out.
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                             orvo::PortCanRunChecker& checker) override;
    std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) override;
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override;
    void purge() override;
    /// Time and flag are not used.
    void purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker) override;
    void setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink) override;
    /// A connection exists.
    bool isAvailable() override;
    /// Values of 100 ms and less are ignored.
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
    void setExpectedReplyLength(unsigned length) override;
    bool canReadFile(int kind) override;
    /// Kind 1 is the combined log-and-setup file; null while the port is gone or for kinds it cannot read.
    orvo::RCPtr<comms::PortCustomFileIStream> openFileReader(int kind) override;
    bool canWriteFile(int kind) override;
    orvo::RCPtr<comms::PortCustomFileOStream> openFileWriter(int kind) override;
    bool getAddress(std::string* host, std::uint16_t* port) override;
    /// Reconnects, also when the address is unchanged.
    std::uint32_t setAddress(const std::string& host, std::uint16_t port) override;
    unsigned packetSize() override;
    void setProtocolTag(std::uint16_t tag) override;
    /// The GPS beacon start line (command kind 38): the command's extra value must hold a
    /// GpsBeaconStartLine (std::bad_any_cast otherwise, and nothing is sent). Other kinds are
    /// the base's.
    std::uint32_t executeSpecial(Operation& packet, orvo::PortCanRunChecker& checker) override;

    /// Null when the port object is gone.
    OrvEthernetPort* port() const
    {
        return m_port.get();
    }
    std::uint32_t serial() const
    {
        return m_settings.serial;
    }

private:
    OrvEthernetSettings m_settings;
    OrvEthernetTimings m_timings;
    orvo::RefCountedGuardedPtr<OrvEthernetPort> m_port;
    orvo::CriticalSection m_addressLock;
    std::shared_ptr<orvo::orvcap::Sink> m_sink;
};

} // namespace orvocom
