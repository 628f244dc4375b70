#pragma once
// Stands in for the Windows sockets calls of the CAN-over-UDP link: one IPv4 datagram socket,
// host-name resolution and a readable wait (WSAPoll). Failures are errno values; socketErrorText
// makes the "error N: message" text the link traces.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvo::platform {

class UdpSocket
{
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    /// A new IPv4 UDP socket (an open one is closed first); 0 or errno.
    int open();
    void close();
    bool isOpen() const
    {
        return m_fd >= 0;
    }
    int setNonBlocking();
    /// On every local address; port 0 lets the system choose. 0 or errno.
    int bind(std::uint16_t port);
    /// The bound port; 0 when unbound.
    std::uint16_t localPort() const;
    /// Addresses in host byte order. 0 or errno.
    int sendTo(std::uint32_t address, std::uint16_t port, const void* data, std::size_t length);
    /// The datagram's length, or -errno (-EAGAIN when nothing waits on a non-blocking socket).
    /// A datagram longer than the buffer is cut to it.
    long receive(void* buffer, std::size_t size, std::uint32_t* fromAddress = nullptr,
                 std::uint16_t* fromPort = nullptr);
    /// Whether a datagram waits now or arrives within the time-out.
    bool waitReadable(int timeoutMs);

private:
    int m_fd = -1;
};

/// The first IPv4 address of the host, in host byte order. 0, or the resolver's error code.
int resolveIPv4(const std::string& host, std::uint32_t& address);

/// "error " code ": " and the system's message for it.
std::string socketErrorText(int code);

} // namespace orvo::platform
