#pragma once
// CAN frames in UDP datagrams (beginning "oCAN") exchanged with a network bridge to a CAN bus,
// over IPv4. The bridge owns the bit rate: open accepts any rate and ignores it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_canport.h"

namespace orvo::platform {
class UdpSocket;
}

namespace orvo {

/// Appends the frames of one datagram to the queue, in order. False for a malformed datagram;
/// the frames read before the fault stay appended.
bool parseCanUdpDatagram(const void* data, std::size_t size, std::deque<CanFrame>& queue);
/// The datagram of one classic frame: one type-2 record. Empty for a frame of more than 8 bytes.
std::vector<std::uint8_t> buildCanUdpDatagram(const CanFrame& frame);

class CanPortUDP : public CanPort
{
public:
    static constexpr std::size_t kReceiveBufferSize = 512;

    /// An empty remote host (or port 0) answers whoever sent the last datagram.
    CanPortUDP(std::string remoteHost, std::uint16_t remotePort, std::uint16_t localPort);
    ~CanPortUDP() override;

    bool isOpen() const override;
    std::uint64_t nearestBitRate(std::uint64_t bitsPerSecond) const override;
    std::uint32_t open(std::uint64_t bitsPerSecond) override;
    void close() override;
    std::uint32_t flush() override;
    std::uint32_t status() override;
    std::uint32_t readFrame(CanFrame* frame, std::uint64_t* timestampUs, std::uint32_t timeoutMs) override;
    std::uint32_t writeFrame(const CanFrame& frame) override;
    void cancelRead() override;

    /// The local port the open socket is bound to; 0 when closed.
    std::uint16_t boundPort() const;
    /// The remote address resolved at open, in host byte order; 0 before.
    std::uint32_t remoteAddress() const
    {
        return m_remoteAddress;
    }
    std::size_t queuedFrames() const
    {
        return m_queue.size();
    }

private:
    enum class Receive
    {
        Frames,  ///< a datagram that carried frames
        NoFrame, ///< nothing waiting, or a datagram without frames
        Failed,  ///< a socket error or a malformed datagram
    };
    Receive receiveOne();

    std::string m_remoteHost;
    std::uint16_t m_remotePort;
    std::uint16_t m_localPort;
    std::uint32_t m_remoteAddress = 0;
    std::unique_ptr<platform::UdpSocket> m_socket;
    std::uint32_t m_lastSenderAddress = 0;
    std::uint16_t m_lastSenderPort = 0;
    std::deque<CanFrame> m_queue;
    std::uint8_t m_receiveBuffer[kReceiveBufferSize] = {};
};

} // namespace orvo
