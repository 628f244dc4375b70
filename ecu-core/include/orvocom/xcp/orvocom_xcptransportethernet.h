#pragma once
// XCP on TCP and UDP over IPv4 sockets: each packet framed as LEN and CTR (16-bit little-endian)
// and the packet. Sockets are non-blocking, so reads never wait.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvocom/xcp/orvocom_xcptransport.h"

namespace orvo {
class MonitoredPort;
}

namespace orvocom {

struct XcpEthernetSettings
{
    bool clientBlockMode = false;
    std::string host;
    std::uint16_t remotePort = 0;
    /// UDP only; 0 = any.
    std::uint16_t localPort = 0;
};

class XcpTransportEthernet : public XcpTransport
{
public:
    static constexpr std::size_t kReceiveBufferSize = 1024;

    explicit XcpTransportEthernet(const XcpEthernetSettings& settings);
    ~XcpTransportEthernet() override;

    bool isEthernet() const override { return true; }
    void attachTrace(std::shared_ptr<orvo::orvcap::Sink> sink) override;
    bool isOpen() const override { return m_socket >= 0; }
    EcuError close() override;
    EcuError write(const XcpPacketSlot& slot) override;
    EcuError read(XcpReceivedPacket& packet) override;
    /// Wakes a read waiting for the socket.
    void cancelRead() override;
    bool isBlockModeAllowed() const override { return m_settings.clientBlockMode; }
    void discardInput() override;
    void setTraceTag(std::uint16_t tag) override;

    std::uint16_t sendCounter() const { return m_counter; }

    /// The framing checks of read on bytes already received, for a reader of any source.
    static EcuError parseFrame(const std::uint8_t* data, long count, XcpReceivedPacket& packet, std::string& error);

protected:
    virtual const char* name() const = 0;
    /// One send of the whole frame: the bytes sent, or -errno.
    virtual long sendFrame(const std::uint8_t* data, std::size_t size) = 0;
    /// One receive: the bytes received, or -errno.
    virtual long receive(std::uint8_t* data, std::size_t size) = 0;
    void closeSocket();
    void trace(const std::string& text, std::uint32_t level = 0);

    XcpEthernetSettings m_settings;
    int m_socket = -1;
    std::unique_ptr<orvo::MonitoredPort> m_link;

private:
    /// Waits up to 1 ms for the socket, like a CAN read, so an idle link does not spin.
    void waitReadable();
    /// Tries to receive without sleeping for up to the given time: the bytes received, or -errno
    /// (-EAGAIN when nothing came); `cancelled` is set when a cancel ended the wait.
    long spinReceive(std::uint32_t micros, bool& cancelled);

    int m_wake = -1;
    // A reader that is spinning sees a cancel through this flag alone, so the poster saves the
    // event's two system calls on the path of every request.
    std::atomic<bool> m_cancelPending{false};
    std::atomic<bool> m_spinning{false};
    std::vector<std::uint8_t> m_sendBuffer;
    std::vector<std::uint8_t> m_receiveBuffer;
    std::uint16_t m_counter = 0;
    std::uint16_t m_traceTag = 11;
};

class XcpTransportTcp : public XcpTransportEthernet
{
public:
    using XcpTransportEthernet::XcpTransportEthernet;
    EcuError open() override;

protected:
    const char* name() const override { return "TCP"; }
    long sendFrame(const std::uint8_t* data, std::size_t size) override;
    long receive(std::uint8_t* data, std::size_t size) override;
};

class XcpTransportUdp : public XcpTransportEthernet
{
public:
    using XcpTransportEthernet::XcpTransportEthernet;
    EcuError open() override;
    /// The port the socket is bound to; 0 when closed.
    std::uint16_t boundPort() const { return m_boundPort; }

protected:
    const char* name() const override { return "UDP"; }
    long sendFrame(const std::uint8_t* data, std::size_t size) override;
    long receive(std::uint8_t* data, std::size_t size) override;

private:
    std::uint32_t m_remoteAddress = 0;
    std::uint16_t m_remotePort = 0;
    std::uint16_t m_boundPort = 0;
};

} // namespace orvocom
