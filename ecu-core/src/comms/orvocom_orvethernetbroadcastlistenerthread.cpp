#include "orvocom/comms/orvocom_orvethernetbroadcastlistenerthread.h"

#include <array>
#include <chrono>
#include <optional>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "orvo/orvo_clocksource.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/platform/firewall.h"

namespace orvocom {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {
constexpr std::size_t kReceiveSize = 256;
constexpr auto kFirewallInterval = std::chrono::milliseconds(10000);
constexpr auto kFirewallRetryInterval = std::chrono::milliseconds(30000);
} // namespace

struct OrvEthernetBroadcastListenerThread::Impl
{
    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    asio::steady_timer firewallTimer{io};
    udp::socket socket{io};
    udp::endpoint sender;
    std::array<std::uint8_t, kReceiveSize> buffer{};
    OrvEthernetFirewallStatus lastFirewall;
    orvo::String pendingText;
    std::uint16_t port = 0;
    std::uint16_t localPort = 0;
};

OrvEthernetBroadcastListenerThread::OrvEthernetBroadcastListenerThread(std::uint16_t port)
    : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    d.port = port;
    d.work.emplace(d.io.get_executor());
    try
    {
        d.socket.open(udp::v4());
        // Reuse lets other programs listen on the same fixed port; on an ephemeral one it would
        // let the kernel pick a port another reusing socket holds.
        if (port != 0)
            d.socket.set_option(asio::socket_base::reuse_address(true));
        d.socket.bind(udp::endpoint(asio::ip::address_v4::any(), port));
        d.localPort = d.socket.local_endpoint().port();
    }
    catch (const boost::system::system_error& e)
    {
        d.pendingText =
            orvo::String("Orvocom ethernet listener bind error: ") + orvo::FromUtf8(e.code().message());
    }
}

OrvEthernetBroadcastListenerThread::~OrvEthernetBroadcastListenerThread()
{
    stop();
}

std::uint16_t OrvEthernetBroadcastListenerThread::localPort() const
{
    return m_impl->localPort;
}

void OrvEthernetBroadcastListenerThread::requestStop()
{
    boost::system::error_code ignored;
    m_impl->firewallTimer.cancel(ignored);
    m_impl->io.stop();
}

void OrvEthernetBroadcastListenerThread::run()
{
    orvo::setThreadName(orvo::String("OrvEthernetBroadcastListener"));
    Impl& d = *m_impl;
    if (!d.pendingText.empty())
        orvo::postSignal(textSignal, d.pendingText);
    try
    {
        checkFirewall();
        postReceive();
        armFirewallTimer();
        d.io.run();
    }
    catch (const std::exception& e)
    {
        const orvo::String text =
            orvo::String("Orvocom ethernet listener thread exception: ") + orvo::FromUtf8(e.what());
        orvo::logging::logError(orvo::String("OrvEthernet run error: ") + text);
        orvo::postSignal(textSignal, text);
    }
    catch (...)
    {
        const orvo::String text("Orvocom ethernet listener thread exception");
        orvo::logging::logError(orvo::String("OrvEthernet run error: ") + text);
        orvo::postSignal(textSignal, text);
    }
}

void OrvEthernetBroadcastListenerThread::postReceive()
{
    Impl& d = *m_impl;
    d.socket.async_receive_from(asio::buffer(d.buffer), d.sender,
                                [this](const boost::system::error_code& ec, std::size_t n) {
                                    onReceive(ec.value(), ec ? orvo::FromUtf8(ec.message()) : orvo::String(), n);
                                });
}

void OrvEthernetBroadcastListenerThread::onReceive(int error, const orvo::String& message, std::size_t length)
{
    Impl& d = *m_impl;
    if (error != 0)
    {
        if (error == asio::error::operation_aborted)
            return;
        orvo::postSignal(textSignal, orvo::String("Orvocom Broadcast RX Error: ") + message);
        // A socket that never bound fails every receive; do not spin on it.
        if (d.localPort == 0)
            return;
    }
    else
    {
        auto announcement = OrvEthernetBroadcast::parse(d.buffer.data(), length, d.sender.address().to_string(),
                                                        d.sender.port(), orvo::ClockSource::system().tickMs());
        if (announcement)
            orvo::postSignal(announcementSignal, *announcement);
        else
            m_ignored.fetch_add(1, std::memory_order_relaxed);
    }
    postReceive();
}

void OrvEthernetBroadcastListenerThread::checkFirewall()
{
    const orvo::platform::FirewallPortStatus answer = orvo::platform::queryFirewallUdpPort(m_impl->port);
    OrvEthernetFirewallStatus status;
    status.firewallEnabled = answer.firewallEnabled;
    status.portAllowed = answer.portAllowed;
    status.portRestricted = answer.portRestricted;
    if (!answer.error.empty())
    {
        status.errorText = orvo::FromUtf8(answer.error);
        orvo::logging::logError(orvo::String("OrvEthernetFirewallStatus query error: ") + status.errorText);
    }
    if (!(status == m_impl->lastFirewall))
    {
        m_impl->lastFirewall = status;
        orvo::postSignal(firewallSignal, status);
    }
}

void OrvEthernetBroadcastListenerThread::armFirewallTimer()
{
    Impl& d = *m_impl;
    d.firewallTimer.expires_after(d.lastFirewall.errorText.empty() ? kFirewallInterval : kFirewallRetryInterval);
    d.firewallTimer.async_wait([this](const boost::system::error_code& ec) {
        if (ec)
            return;
        checkFirewall();
        armFirewallTimer();
    });
}

} // namespace orvocom
