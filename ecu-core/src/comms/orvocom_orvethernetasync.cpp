#include "orvocom/comms/orvocom_orvethernetasync.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include <sys/socket.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>

#include "orvo/orvo_logging.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_thread.h"
#include "orvo/orvo_tickcounter.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"
#include "orvocom/comms/orvocom_orvethernetdatagram.h"
#include "orvocom/comms/orvocom_orvethernetport.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {
constexpr int kTries = 64;
constexpr std::size_t kBufferSize = OrvEthernetDatagram::kMaxSize;
constexpr int kSocketReceiveBuffer = 0x7D0000;
using Buffer = std::vector<std::uint8_t>;
} // namespace

struct OrvEthernetAsync::Impl
{
    asio::io_context io{1}; // run by the worker alone
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    udp::socket socket{io};
    udp::endpoint remote;
    udp::endpoint sender;
    std::thread worker;
    int fd = -1; // the socket's descriptor, for sends from the engine's thread

    std::mutex mutex;
    std::condition_variable datagramReceived;
    std::condition_variable sendCompleted;
    std::vector<Buffer> freeBuffers;
    Buffer inFlight;
    std::deque<Buffer> received;

    Buffer sendBuffer;
    bool sendInFlight = false;
    bool sendDone = false;
    boost::system::error_code sendError;

    bool running = false;
    bool stopped = false;
    orvo::TickCounter opened;

    // Worker thread only, apart from the first call before the worker starts.
    void postReceive()
    {
        inFlight.resize(kBufferSize);
        socket.async_receive_from(asio::buffer(inFlight.data(), kBufferSize), sender,
                                  [this](const boost::system::error_code& ec, std::size_t n) { onReceive(ec, n); });
    }

    void onReceive(const boost::system::error_code& ec, std::size_t n)
    {
        bool again;
        {
            std::lock_guard lock(mutex);
            if (!ec)
            {
                inFlight.resize(n);
                received.push_back(std::move(inFlight));
                if (freeBuffers.empty())
                    inFlight = Buffer();
                else
                {
                    inFlight = std::move(freeBuffers.back());
                    freeBuffers.pop_back();
                }
            }
            again = running;
        }
        // Woken after the unlock, the reader does not wake only to wait for the mutex.
        if (!ec)
            datagramReceived.notify_all();
        if (again)
            postReceive();
    }

    // The engine's thread: one system call that never blocks. False when the socket cannot
    // take the datagram at once; the worker then sends it as it completes.
    bool trySend(const Buffer& datagram, boost::system::error_code& error)
    {
        for (;;)
        {
            const ssize_t sent = ::sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                          remote.data(), remote.size());
            if (sent >= 0)
            {
                error.clear();
                return true;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return false;
            error.assign(errno, asio::error::get_system_category());
            return true;
        }
    }
};

OrvEthernetAsync::OrvEthernetAsync(OrvEthernetPort* owner, const std::string& host, const std::string& port,
                                   const OrvEthernetTimings& timings)
    : m_impl(std::make_unique<Impl>()), m_owner(owner), m_timings(timings), m_host(host), m_portText(port),
      m_listenerService(OrvEthernetBroadcastListenerSvc::instance())
{
    Impl& d = *m_impl;
    d.socket.open(udp::v4());
    // No address reuse: on an ephemeral bind it lets the kernel hand out a port that another
    // reusing socket holds, and the two then take each other's replies.
    d.socket.bind(udp::endpoint(udp::v4(), 0));

    orvo::logging::logInfo(orvo::String("OrvEthernet resolving host: ") + orvo::FromUtf8(host) +
                           orvo::String(", port ") + orvo::FromUtf8(port));
    udp::resolver resolver(d.io);
    boost::system::error_code resolveError;
    auto results = resolver.resolve(udp::v4(), host, port, udp::resolver::address_configured, resolveError);
    if (resolveError && resolveError != asio::error::host_not_found)
    {
        // Only loopback configured: the address filter refuses even numeric hosts.
        results = resolver.resolve(udp::v4(), host, port, udp::resolver::flags(), resolveError);
    }
    if (resolveError || results.empty())
        throw std::runtime_error("Unable to resolve ECU host");
    d.remote = results.begin()->endpoint();
    for (const auto& entry : results)
        orvo::logging::logInfo(orvo::String("OrvEthernet resolved: ") +
                               orvo::FromUtf8(entry.endpoint().address().to_string()) + orvo::String(":") +
                               orvo::String(std::to_wstring(entry.endpoint().port())));
    orvo::logging::logInfo(orvo::String("Resolve done."));

    d.fd = d.socket.native_handle();
    m_localPort = d.socket.local_endpoint().port();
    orvo::logging::logInfo(orvo::String("OrvEthernet local port: ") + orvo::String(std::to_wstring(m_localPort)));

    boost::system::error_code ignored;
    d.socket.set_option(asio::socket_base::receive_buffer_size(kSocketReceiveBuffer), ignored);

    d.running = true;
    d.postReceive();
    d.work.emplace(d.io.get_executor());
    d.worker = std::thread([&d] {
        orvo::setThreadName(orvo::String("OrvEthernetAsync"));
        for (;;)
        {
            try
            {
                d.io.run();
                return;
            }
            catch (const std::exception& e)
            {
                orvo::logging::logError(orvo::String("OrvEthernet exception: ") + orvo::FromUtf8(e.what()));
            }
        }
    });
    d.sendBuffer.reserve(kBufferSize);
    d.opened.start();
}

OrvEthernetAsync::~OrvEthernetAsync()
{
    stop();
    boost::system::error_code ignored;
    m_impl->socket.close(ignored);
}

void OrvEthernetAsync::stop()
{
    Impl& d = *m_impl;
    {
        std::lock_guard lock(d.mutex);
        if (d.stopped)
            return;
        d.stopped = true;
        d.running = false;
        d.datagramReceived.notify_all();
        d.sendCompleted.notify_all();
    }
    d.io.stop();
    d.work.reset();
    if (d.worker.joinable())
        d.worker.join();
}

std::uint32_t OrvEthernetAsync::send(std::uint8_t type, std::uint16_t replyLength, std::uint32_t sequence,
                                     const void* payload, unsigned length)
{
    Impl& d = *m_impl;
    boost::system::error_code error;
    try
    {
        std::unique_lock lock(d.mutex);
        if (d.sendInFlight || d.stopped)
            error = asio::error::in_progress; // an earlier send never completed: its buffer is still lent out
        else
        {
            // Only a posted send lends the buffer to the worker, and none is under way.
            lock.unlock();
            OrvEthernetDatagram::encode(type, replyLength, sequence, payload, length, d.sendBuffer);
            // A datagram socket almost always takes the datagram at once: no trip through the
            // worker then, and the result the worker's send would have had.
            if (m_timings.sendsDirectly && d.trySend(d.sendBuffer, error))
            {
                if (error)
                    return sendFailed(error.value(), error.message());
                m_writeFailing = false;
                return 0;
            }
            lock.lock();
            d.sendDone = false;
            d.sendInFlight = true;
            asio::post(d.io, [&d] {
                d.socket.async_send_to(asio::buffer(d.sendBuffer), d.remote,
                                       [&d](const boost::system::error_code& ec, std::size_t) {
                                           std::lock_guard lock(d.mutex);
                                           d.sendError = ec;
                                           d.sendDone = !ec;
                                           d.sendInFlight = false;
                                           d.sendCompleted.notify_all();
                                       });
            });
            const bool finished = d.sendCompleted.wait_for(lock, std::chrono::milliseconds(m_timings.sendWaitMs),
                                                           [&d] { return !d.sendInFlight || d.stopped; });
            if (d.sendDone)
            {
                m_writeFailing = false;
                return 0;
            }
            error = finished ? d.sendError : asio::error::timed_out;
        }
    }
    catch (const std::exception& e)
    {
        orvo::logging::logError(orvo::String("OrvEthernet exception: ") + orvo::FromUtf8(e.what()));
        return EcuErrorWriteFailed;
    }
    return sendFailed(error.value(), error.message());
}

std::uint32_t OrvEthernetAsync::sendFailed(int code, const std::string& message)
{
    if (!m_writeFailing)
        m_owner->traceText(orvo::String("Socket write failure (%0): %1").arg(code).arg(message), orvo::ErrorFailed);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timings.writeFailurePauseMs));
    m_writeFailing = true;
    return EcuErrorWriteFailed;
}

std::uint32_t OrvEthernetAsync::sendData(const void* data, unsigned length, unsigned* count)
{
    const std::uint32_t sequence = ++m_sequence;
    const std::uint32_t result = send(OrvEthernetDatagram::TypeData, m_expectedReplyLength, sequence, data, length);
    if (result == 0 && count != nullptr)
        *count = length;
    return result;
}

std::uint32_t OrvEthernetAsync::sendCommand(const void* data, unsigned length, std::uint16_t replyLength)
{
    const std::uint32_t sequence = ++m_sequence;
    return send(OrvEthernetDatagram::TypeCommand, replyLength, sequence, data, length);
}

bool OrvEthernetAsync::takeDatagram(std::vector<std::uint8_t>& out, unsigned waitMs)
{
    Impl& d = *m_impl;
    std::unique_lock lock(d.mutex);
    if (d.received.empty() && waitMs != 0)
        d.datagramReceived.wait_for(lock, std::chrono::milliseconds(waitMs),
                                    [&d] { return !d.received.empty() || !d.running; });
    if (d.received.empty())
        return false;
    out = std::move(d.received.front());
    d.received.pop_front();
    return true;
}

void OrvEthernetAsync::recycle(std::vector<std::uint8_t>&& buffer)
{
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    d.freeBuffers.push_back(std::move(buffer));
}

void OrvEthernetAsync::hello()
{
    send(OrvEthernetDatagram::TypeHello, 0, m_sequence, nullptr, 0);
    m_helloPending = true;
    ++m_helloCount;
    Buffer datagram;
    for (int i = 0; i < kTries; ++i)
    {
        if (!takeDatagram(datagram, i + 1 < kTries ? m_timings.helloWaitMs : 0))
            continue;
        const auto kind = OrvEthernetDatagram::classify(datagram.data(), datagram.size(), m_sequence);
        if (kind == OrvEthernetDatagram::Kind::HelloAnswer)
        {
            handleDatagram(datagram);
            recycle(std::move(datagram));
            return;
        }
        recycle(std::move(datagram));
    }
}

void OrvEthernetAsync::helloAgain()
{
    m_sequence += 1000;
    hello();
}

void OrvEthernetAsync::handleDatagram(const std::vector<std::uint8_t>& datagram)
{
    using Kind = OrvEthernetDatagram::Kind;
    m_receivedAny = true;
    const Kind kind = OrvEthernetDatagram::classify(datagram.data(), datagram.size(), m_sequence);
    if (kind == Kind::Short)
    {
        ++m_malformedCount;
        return;
    }
    switch (kind)
    {
    case Kind::NotReply:
    case Kind::Foreign:
        ++m_malformedCount;
        ++m_badCount;
        break;
    case Kind::BadChecksum:
        ++m_malformedCount;
        helloAgain();
        break;
    case Kind::HelloAnswer: m_helloPending = false; break;
    case Kind::Current:
        m_timeoutsSinceReply = 0;
        if (m_payloadRead != 0)
        {
            m_payload.erase(m_payload.begin(), m_payload.begin() + std::ptrdiff_t(m_payloadRead));
            m_payloadRead = 0;
        }
        m_payload.insert(m_payload.end(), datagram.begin() + OrvEthernetDatagram::kHeaderSize, datagram.end());
        break;
    case Kind::Stale:
        ++m_staleCount;
        if (m_timeoutsSinceReply != 0)
            ++m_lateCount;
        break;
    case Kind::Short: break;
    }
    if (m_badCount != 0)
    {
        m_badCount = 0;
        helloAgain();
    }
    else if (m_helloPending)
        helloAgain();
}

std::uint32_t OrvEthernetAsync::read(void* buffer, unsigned length, unsigned* count, unsigned waitMs)
{
    if (payloadQueued() == 0)
    {
        Buffer datagram;
        for (int i = 0; i < kTries && payloadQueued() == 0; ++i)
        {
            if (!takeDatagram(datagram, waitMs))
            {
                ++m_timeoutsSinceReply;
                std::uint32_t result = comms::PortReading | comms::PortTimeout;
                if (!m_receivedAny && m_listenerService && m_listenerService->announcementSeen() &&
                    m_impl->opened.read() - m_impl->opened.startValue() > m_timings.silentLinkMs)
                    result |= comms::PortSilentLink;
                return result;
            }
            handleDatagram(datagram);
            recycle(std::move(datagram));
        }
    }
    const std::size_t n = std::min<std::size_t>(length, payloadQueued());
    std::copy_n(m_payload.data() + m_payloadRead, n, static_cast<std::uint8_t*>(buffer));
    m_payloadRead += n;
    if (m_payloadRead == m_payload.size())
        clearPayload();
    if (count != nullptr)
        *count = unsigned(n);
    return n != 0 ? 0 : comms::PortReading | comms::PortShortRead;
}

void OrvEthernetAsync::purge()
{
    Impl& d = *m_impl;
    {
        std::lock_guard lock(d.mutex);
        while (!d.received.empty())
        {
            d.freeBuffers.push_back(std::move(d.received.front()));
            d.received.pop_front();
        }
    }
    clearPayload();
}

} // namespace orvocom
