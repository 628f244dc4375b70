#pragma once
// Test fixture: an ECU on a loopback UDP socket that speaks the Ethernet link's datagrams. A
// handler decides what goes back for each datagram received; every datagram is recorded.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "orvocom/comms/orvocom_orvethernetdatagram.h"

namespace orvocom::test {

using Bytes = std::vector<std::uint8_t>;

struct Datagram
{
    OrvEthernetDatagram::Header header;
    Bytes payload;
    Bytes raw;

    explicit Datagram(const Bytes& bytes) : raw(bytes)
    {
        if (bytes.size() >= OrvEthernetDatagram::kHeaderSize)
        {
            header = OrvEthernetDatagram::decodeHeader(bytes.data());
            payload.assign(bytes.begin() + OrvEthernetDatagram::kHeaderSize, bytes.end());
        }
    }
    bool isHello() const
    {
        return header.type == OrvEthernetDatagram::TypeHello;
    }
};

/// A reply datagram: data and command replies carry 0xFF, hello answers 0xFE.
inline Bytes replyTo(const Datagram& request, const Bytes& payload, std::uint8_t type = 0)
{
    if (type == 0)
        type = request.isHello() ? 0xFE : 0xFF;
    Bytes out;
    OrvEthernetDatagram::encode(type, 0, request.header.sequence, payload.data(), payload.size(), out);
    return out;
}

class EcuResponder
{
public:
    using Handler = std::function<std::vector<Bytes>(const Datagram& request)>;

    /// Answers hellos, and answers data with its bytes reversed.
    static std::vector<Bytes> reverseEcho(const Datagram& d)
    {
        if (d.isHello())
            return {replyTo(d, {})};
        return {replyTo(d, Bytes(d.payload.rbegin(), d.payload.rend()))};
    }

    EcuResponder() : m_handler(reverseEcho)
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::pipe(m_wake) != 0)
            throw std::runtime_error("responder socket");
        socklen_t len = sizeof a;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { loop(); });
    }
    ~EcuResponder()
    {
        const char c = 0;
        (void)!::write(m_wake[1], &c, 1);
        m_thread.join();
        ::close(m_socket);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

    std::uint16_t port() const
    {
        return m_port;
    }
    void setHandler(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }
    std::vector<Datagram> received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    /// Waits, with a bound, until n datagrams have arrived.
    bool waitForCount(std::size_t n, std::chrono::milliseconds bound = std::chrono::seconds(5))
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, bound, [&] { return m_received.size() >= n; });
    }
    /// Sends to the peer of the last datagram received.
    void send(const Bytes& bytes)
    {
        sockaddr_in peer;
        {
            std::lock_guard lock(m_mutex);
            peer = m_peer;
        }
        ::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    }

private:
    void loop()
    {
        std::uint8_t buffer[2048];
        for (;;)
        {
            pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents != 0)
                return;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0)
                continue;
            const Datagram d(Bytes(buffer, buffer + n));
            Handler handler;
            {
                std::lock_guard lock(m_mutex);
                m_peer = from;
                handler = m_handler;
            }
            // Recorded before it is answered: a port that has the answer finds its request here.
            {
                std::lock_guard lock(m_mutex);
                m_received.push_back(d);
                m_arrived.notify_all();
            }
            for (const Bytes& reply : handler(d))
                ::sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    Handler m_handler;
    std::vector<Datagram> m_received;
    sockaddr_in m_peer{};
    std::thread m_thread;
};

} // namespace orvocom::test
