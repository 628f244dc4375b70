#include "orvocom/xcp/orvocom_xcptransportethernet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "orvo/orvo_monitoredport.h"
#include "orvo/platform/udpsocket.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"

namespace orvocom {

namespace {

std::string dottedAddress(std::uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
           "." + std::to_string(a & 0xFF);
}

sockaddr_in ipv4Address(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}

void setSocketNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

} // namespace

XcpTransportEthernet::XcpTransportEthernet(const XcpEthernetSettings& settings)
    : m_settings(settings), m_link(std::make_unique<orvo::MonitoredPort>()), m_receiveBuffer(kReceiveBufferSize + 1)
{
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

XcpTransportEthernet::~XcpTransportEthernet()
{
    closeSocket();
    if (m_wake >= 0)
        ::close(m_wake);
}

void XcpTransportEthernet::cancelRead()
{
    m_cancelPending.store(true);
    if (m_wake >= 0 && !m_spinning.load())
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

void XcpTransportEthernet::waitReadable()
{
    if (m_cancelPending.exchange(false))
        return;
    pollfd p[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
    if (::poll(p, m_wake >= 0 ? 2 : 1, 1) > 0 && (p[1].revents & POLLIN))
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        m_cancelPending.store(false);
    }
}

long XcpTransportEthernet::spinReceive(std::uint32_t micros, bool& cancelled)
{
    // Set before the first look at the flag, so a cancel either sees a spinner or writes the event.
    m_spinning.store(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    long got = -long(EAGAIN);
    for (;;)
    {
        if (m_cancelPending.exchange(false))
        {
            cancelled = true;
            break;
        }
        // Receiving at once saves a readiness poll on the path of every reply.
        got = receive(m_receiveBuffer.data(), m_receiveBuffer.size());
        if (got != -long(EAGAIN) && got != -long(EWOULDBLOCK))
            break;
        if (std::chrono::steady_clock::now() >= until)
            break;
        // The peer answering may share this core: let it run.
        std::this_thread::yield();
    }
    m_spinning.store(false);
    if (!cancelled && m_cancelPending.exchange(false))
        cancelled = true;
    return got;
}

void XcpTransportEthernet::attachTrace(std::shared_ptr<orvo::orvcap::Sink> sink)
{
    m_link->setCaptureSink(std::move(sink));
}

void XcpTransportEthernet::trace(const std::string& text, std::uint32_t level)
{
    m_link->traceText(orvo::FromUtf8(text), orvo::CommsErrors(level));
}

void XcpTransportEthernet::closeSocket()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

EcuError XcpTransportEthernet::close()
{
    m_link->setCaptureSink({});
    closeSocket();
    return 0;
}

void XcpTransportEthernet::setTraceTag(std::uint16_t tag)
{
    m_traceTag = tag;
}

EcuError XcpTransportEthernet::write(const XcpPacketSlot& slot)
{
    if (m_socket < 0)
        return EcuErrorCancelled | EcuErrorTx;
    const std::size_t n = slot.command.size();
    m_sendBuffer.resize(4 + n);
    m_sendBuffer[0] = std::uint8_t(n);
    m_sendBuffer[1] = std::uint8_t(n >> 8);
    m_sendBuffer[2] = std::uint8_t(m_counter);
    m_sendBuffer[3] = std::uint8_t(m_counter >> 8);
    if (n)
        std::memcpy(m_sendBuffer.data() + 4, slot.command.data(), n);
    ++m_counter;

    const long sent = sendFrame(m_sendBuffer.data(), m_sendBuffer.size());
    const std::string prefix = std::string("XCP ") + name() + " write";
    if (sent < 0)
    {
        const int code = int(-sent);
        if (code == EAGAIN || code == EWOULDBLOCK)
        {
            trace(prefix + ": EWOULDBLOCK: " + orvo::platform::socketErrorText(code), 0x100);
            return EcuErrorTx | EcuErrorBusy;
        }
        trace(prefix + " failed: " + orvo::platform::socketErrorText(code), 0x40000000);
        return EcuErrorTx | EcuErrorWriteFailed;
    }
    if (std::size_t(sent) < m_sendBuffer.size())
    {
        trace(prefix + " partial transfer", 0x100);
        return EcuErrorTx | EcuErrorWriteFailed;
    }
    m_link->traceEvent(m_traceTag, orvo::FrameIdentifier{}, false, m_sendBuffer.data(), unsigned(m_sendBuffer.size()),
                       orvo::CommsErrors());
    return 0;
}

EcuError XcpTransportEthernet::parseFrame(const std::uint8_t* data, long count, XcpReceivedPacket& packet,
                                          std::string& error)
{
    if (count > long(kReceiveBufferSize))
    {
        error = "read invalid size: " + std::to_string(count) + " > " + std::to_string(kReceiveBufferSize);
        return 45;
    }
    if (count < 4)
    {
        error = "read: Invalid size (< 4 bytes)";
        return 45;
    }
    const std::size_t len = std::size_t(data[0] | data[1] << 8);
    packet.counter = std::uint16_t(data[2] | data[3] << 8);
    const std::size_t payload = std::size_t(count) - 4;
    if (len < payload)
    {
        error = "read: Invalid size (len field less than packet data) TODO implement multi-read";
        return EcuErrorReadFailed;
    }
    // A packet cut short by the link (LEN beyond what came) is refused rather than padded.
    if (len > payload)
    {
        error = "read: Invalid size (len field more than packet data)";
        return EcuErrorReadFailed;
    }
    packet.bytes.assign(data + 4, len);
    return 0;
}

EcuError XcpTransportEthernet::read(XcpReceivedPacket& packet)
{
    if (m_socket < 0)
        return EcuErrorRx | EcuErrorCancelled;
    // The receive buffer holds one byte more than the limit, so an oversized datagram is seen as one.
    long got = -long(EAGAIN);
    bool cancelled = false;
    if (!packet.doNotWait && packet.spinMicros)
        got = spinReceive(packet.spinMicros, cancelled);
    if ((got == -long(EAGAIN) || got == -long(EWOULDBLOCK)) && !cancelled)
    {
        if (!packet.doNotWait)
            waitReadable();
        got = receive(m_receiveBuffer.data(), m_receiveBuffer.size());
    }
    const std::string prefix = std::string("XCP ") + name() + " ";
    if (got < 0)
    {
        const int code = int(-got);
        if (code == EAGAIN || code == EWOULDBLOCK)
            return EcuErrorRx | 1;
        trace(prefix + "read failed: " + orvo::platform::socketErrorText(code), 0x40000000);
        return EcuErrorRx | EcuErrorReadFailed;
    }
    if (got >= 4 && got <= long(kReceiveBufferSize))
        m_link->traceEvent(m_traceTag, orvo::FrameIdentifier{}, true, m_receiveBuffer.data(), unsigned(got),
                           orvo::CommsErrors());
    std::string error;
    const EcuError r = parseFrame(m_receiveBuffer.data(), got, packet, error);
    if (r != 0)
    {
        trace(prefix + error, 0x100);
        return EcuErrorRx | r;
    }
    return 0;
}

void XcpTransportEthernet::discardInput()
{
    if (m_socket < 0)
        return;
    std::uint8_t scratch[kReceiveBufferSize];
    for (int i = 0; i < 4096; ++i)
    {
        pollfd p{m_socket, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            break;
        if (::recv(m_socket, scratch, sizeof scratch, 0) <= 0)
            break;
    }
}

// --- TCP ---

EcuError XcpTransportTcp::open()
{
    if (m_socket >= 0)
    {
        closeSocket();
        trace("Closed TCP socket");
    }
    trace("Resolving host: " + m_settings.host + ":" + std::to_string(m_settings.remotePort));
    std::uint32_t address = 0;
    if (orvo::platform::resolveIPv4(m_settings.host, address) != 0)
    {
        trace("Failed to resolve host", 0x40000000);
        return 45;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        trace("TCP open socket failed: " + orvo::platform::socketErrorText(errno), 0x40000000);
        return 45;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Commands are small and wait for their answer: Nagle's delay would cost every round trip.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    trace("Connecting to: " + dottedAddress(address));
    const sockaddr_in sa = ipv4Address(address, m_settings.remotePort);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
    {
        const int code = errno;
        ::close(fd);
        trace("TCP connect failed: " + orvo::platform::socketErrorText(code), 0x40000000);
        return 45;
    }
    setSocketNonBlocking(fd);
    m_socket = fd;
    return 0;
}

long XcpTransportTcp::sendFrame(const std::uint8_t* data, std::size_t size)
{
    const ssize_t n = ::send(m_socket, data, size, MSG_NOSIGNAL);
    return n < 0 ? -long(errno) : long(n);
}

long XcpTransportTcp::receive(std::uint8_t* data, std::size_t size)
{
    // A stream keeps no packet bounds: take exactly one whole frame, and leave a frame that has
    // not fully arrived (or the next one) in the socket for the next read.
    std::uint8_t header[4];
    const ssize_t h = ::recv(m_socket, header, sizeof header, MSG_PEEK);
    if (h < 0)
        return -long(errno);
    if (h == 0)
    {
        // The peer closed the connection: reading on would only spin on the end of the stream.
        // Closed, the session opens the link again.
        trace("TCP connection closed by the peer", 0x100);
        closeSocket();
        return 0;
    }
    if (h < 4)
        return -long(EAGAIN);
    const std::size_t frame = 4 + std::size_t(header[0] | header[1] << 8);
    if (frame > size)
    {
        // Too large for the buffer: consume what is there so the link does not stall on it.
        const ssize_t n = ::recv(m_socket, data, size, 0);
        return n < 0 ? -long(errno) : long(frame);
    }
    const ssize_t whole = ::recv(m_socket, data, frame, MSG_PEEK);
    if (whole < 0)
        return -long(errno);
    if (std::size_t(whole) < frame)
        return -long(EAGAIN);
    const ssize_t n = ::recv(m_socket, data, frame, 0);
    return n < 0 ? -long(errno) : long(n);
}

// --- UDP ---

EcuError XcpTransportUdp::open()
{
    if (m_socket >= 0)
    {
        closeSocket();
        trace("Closed UDP socket");
    }
    m_boundPort = 0;
    trace("Resolving host: " + m_settings.host + ":" + std::to_string(m_settings.remotePort));
    std::uint32_t address = 0;
    if (orvo::platform::resolveIPv4(m_settings.host, address) != 0)
    {
        trace("Failed to resolve host", 0x40000000);
        return 45;
    }
    trace("Resolved host: " + dottedAddress(address) + ":" + std::to_string(m_settings.remotePort));
    m_remoteAddress = address;
    m_remotePort = m_settings.remotePort;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        trace("UDP open socket failed: " + orvo::platform::socketErrorText(errno), 0x40000000);
        return 45;
    }
    // Address reuse only for a fixed local port: with port 0 Linux could hand out a port that
    // another reusing socket holds, and the two would take each other's answers.
    if (m_settings.localPort != 0)
    {
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    setSocketNonBlocking(fd);
    const sockaddr_in local = ipv4Address(INADDR_ANY, m_settings.localPort);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    {
        ::close(fd);
        trace("UDP socket bind failed on port " + std::to_string(m_settings.localPort), 0x40000000);
        return 45;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    m_boundPort = ntohs(bound.sin_port);
    m_socket = fd;
    trace("UDP socket bound on port " + std::to_string(m_boundPort));
    return 0;
}

long XcpTransportUdp::sendFrame(const std::uint8_t* data, std::size_t size)
{
    const sockaddr_in to = ipv4Address(m_remoteAddress, m_remotePort);
    const ssize_t n = ::sendto(m_socket, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n < 0 ? -long(errno) : long(n);
}

long XcpTransportUdp::receive(std::uint8_t* data, std::size_t size)
{
    const ssize_t n = ::recvfrom(m_socket, data, size, 0, nullptr, nullptr);
    return n < 0 ? -long(errno) : long(n);
}

} // namespace orvocom
