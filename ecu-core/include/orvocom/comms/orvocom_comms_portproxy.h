#pragma once
// Hands a port to a second user without giving up its ownership: forwards every operation of
// the port interface to a port that somebody else owns, except the eight hooks that packet
// links fill in (expected reply length, custom files, special exchanges, network address),
// which keep the interface's own defaults.

#include "orvocom/comms/orvocom_comms_port.h"

namespace orvocom::comms {

class PortProxy : public Port
{
public:
    explicit PortProxy(Port* target) : m_target(target) {}
    ~PortProxy() override;

    Port* target() const noexcept
    {
        return m_target;
    }

    std::uint32_t open() override;
    std::uint32_t reopen() override;
    std::uint32_t close() override;
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) override;
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override;
    void purge() override;
    void purgeAndDrain(unsigned ms, bool flag, orvo::PortCanRunChecker& checker) override;
    void setCaptureSink(std::shared_ptr<orvo::orvcap::Sink> sink) override;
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

private:
    Port* m_target;
};

} // namespace orvocom::comms
