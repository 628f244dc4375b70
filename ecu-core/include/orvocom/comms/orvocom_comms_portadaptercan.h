#pragma once
// The engine's byte pipe over a CAN port: writes go out as frames of up to 8 bytes on the
// transmit identifier; reads collect the data of frames on the receive identifier, keeping
// bytes beyond a read's length for the next one.

#include <chrono>
#include <cstdint>
#include <vector>

#include "orvo/orvo_canid.h"
#include "orvo/orvo_canport.h"
#include "orvo/orvo_guardedobject.h"
#include "orvocom/comms/orvocom_comms_port.h"

namespace orvocom::comms {

class PortAdapterCan : public Port
{
public:
    /// Attempts at one frame the adapter refuses with a full transmit buffer or queue before it
    /// gives the write up, so a bus nobody acknowledges cannot hold the engine for ever.
    static constexpr unsigned kMaxSendAttempts = 1000;

    PortAdapterCan(const orvo::RefCountedGuardedPtr<orvo::CanPort>& port, std::uint32_t bitRate, orvo::CanId rxId,
                   orvo::CanId txId);
    ~PortAdapterCan() override;

    std::uint32_t open() override;
    std::uint32_t reopen() override;
    std::uint32_t close() override;
    std::uint32_t read(void* buffer, unsigned length, unsigned* count, orvo::PortCanRunChecker& checker) override;
    std::uint32_t readAppend(std::vector<std::uint8_t>& bytes, unsigned count,
                             orvo::PortCanRunChecker& checker) override;
    std::uint32_t writeAll(const std::vector<std::uint8_t>& bytes) override;
    /// Always 0 while the port exists; a refused frame ends the write with a short count.
    std::uint32_t write(const void* data, unsigned length, unsigned* count) override;
    void purge() override;
    /// Sleeps 10 ms, then purges; the arguments are not used.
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

    /// The frame type an identifier's flag bits imply.
    static orvo::CanMsgType frameTypeOf(orvo::CanId id);
    /// A received frame's identifier with the flag bits of its type.
    static orvo::CanId canIdOf(const orvo::CanFrame& frame);

private:
    /// Moves up to `wanted` stored bytes to `out`; the number moved.
    unsigned takeStored(std::uint8_t* out, unsigned wanted);

    orvo::RefCountedGuardedPtr<orvo::CanPort> m_port;
    std::uint32_t m_bitRate;
    orvo::CanId m_rxId;
    orvo::CanId m_txId;
    std::chrono::steady_clock::time_point m_clock;
    unsigned m_timeoutMs = 100;
    std::vector<std::uint8_t> m_stored;
};

} // namespace orvocom::comms
