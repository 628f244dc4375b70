#include "orvocom/xcp/orvocom_xcpasyncworker.h"

#include <pthread.h>

#include "orvo/orvo_exception.h"
#include "orvocom/xcp/orvocom_xcpdatalistener.h"
#include "orvocom/xcp/orvocom_xcprequest.h"
#include "orvocom/xcp/orvocom_xcpwritequeue.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcptransport.h"

namespace orvocom {

XcpThreadCallback::~XcpThreadCallback() = default;

XcpAsyncWorker::XcpAsyncWorker(XcpThreadCallback& owner, std::unique_ptr<XcpTransport> transport,
                               std::shared_ptr<orvo::orvcap::Sink> trace)
    : m_owner(owner), m_session(*this, std::move(transport), std::move(trace))
{
    m_session.setDataListener(std::make_unique<XcpDataListener>(m_session, m_owner.nextRequestId()));
    m_session.setWriteQueue(std::make_unique<XcpWriteQueue>(m_session, m_owner.nextRequestId()));
    m_thread = std::thread([this] { run(); });
}

XcpAsyncWorker::~XcpAsyncWorker()
{
    stop();
    join();
    std::lock_guard lock(m_lock);
    m_commands.clear();
    m_freeCommands.clear();
    m_notifications.clear();
    m_freeNotifications.clear();
}

void XcpAsyncWorker::postCommand(XcpCommand&& command)
{
    {
        std::lock_guard lock(m_lock);
        if (m_freeCommands.empty())
            m_commands.emplace_back();
        else
            m_commands.splice(m_commands.end(), m_freeCommands, m_freeCommands.begin());
        m_commands.back() = std::move(command);
    }
    m_session.transport().cancelRead();
}

void XcpAsyncWorker::queueRequest(std::unique_ptr<XcpRequest> request)
{
    XcpCommand c;
    c.kind = XcpCommand::Request;
    c.request = std::move(request);
    postCommand(std::move(c));
}

void XcpAsyncWorker::cancelRequest(std::uint64_t id)
{
    XcpCommand c;
    c.kind = XcpCommand::Cancel;
    c.id = id;
    postCommand(std::move(c));
}

void XcpAsyncWorker::postNotification(XcpNotification&& notification)
{
    {
        std::lock_guard lock(m_lock);
        if (m_freeNotifications.empty())
            m_notifications.emplace_back();
        else
            m_notifications.splice(m_notifications.end(), m_freeNotifications, m_freeNotifications.begin());
        m_notifications.back() = std::move(notification);
    }
    wakeOwner();
}

void XcpAsyncWorker::wakeOwner()
{
    if (m_wakePending.exchange(true))
        return;
    m_owner.wake();
}

bool XcpAsyncWorker::processNotification(const std::function<void(XcpNotification&)>& handler)
{
    std::list<XcpNotification> one;
    {
        std::lock_guard lock(m_lock);
        if (m_notifications.empty())
            return false;
        one.splice(one.end(), m_notifications, m_notifications.begin());
    }
    handler(one.front());
    one.front() = XcpNotification();
    std::lock_guard lock(m_lock);
    m_freeNotifications.splice(m_freeNotifications.end(), one);
    return true;
}

bool XcpAsyncWorker::drain(const std::function<void(XcpNotification&)>& handler)
{
    m_wakePending = false;
    while (processNotification(handler))
    {
    }
    return !m_exited;
}

void XcpAsyncWorker::stop()
{
    m_running = false;
    m_session.transport().cancelRead();
}

void XcpAsyncWorker::join()
{
    m_session.transport().cancelRead();
    if (m_thread.joinable())
        m_thread.join();
}

void XcpAsyncWorker::processCommand()
{
    std::list<XcpCommand> one;
    {
        std::lock_guard lock(m_lock);
        if (m_commands.empty())
            return;
        one.splice(one.end(), m_commands, m_commands.begin());
    }
    XcpCommand& c = one.front();
    switch (c.kind)
    {
    case XcpCommand::Write:
        if (!m_session.writeQueue())
            throw orvo::Exception("Write queue not assigned");
        m_session.writeQueue()->add(std::move(c.write));
        break;
    case XcpCommand::ListenerRanges:
        if (XcpDataListener* listener = m_session.dataListener())
        {
            std::vector<XcpListenRange> ranges;
            ranges.reserve(c.ranges.size());
            for (std::size_t i = 0; i < c.ranges.size(); ++i)
                ranges.push_back({c.ranges[i], i < c.exponents.size() ? c.exponents[i] : 0});
            listener->setRanges(std::move(ranges));
        }
        break;
    case XcpCommand::ListenerPeriod:
        if (XcpDataListener* listener = m_session.dataListener())
            listener->setBasePeriod(c.period);
        break;
    case XcpCommand::Request:
        if (c.request)
            m_session.addRequest(std::move(c.request));
        break;
    case XcpCommand::Cancel:
        m_session.cancelRequest(c.id);
        break;
    case XcpCommand::Settings:
        m_session.setSettings(std::move(c.settings));
        break;
    default:
        break;
    }
    c = XcpCommand();
    std::lock_guard lock(m_lock);
    m_freeCommands.splice(m_freeCommands.end(), one);
}

void XcpAsyncWorker::run()
{
    pthread_setname_np(pthread_self(), "XcpAsync Thread");
    try
    {
        while (m_running)
        {
            processCommand();
            m_session.step();
        }
        if (m_session.transport().isOpen() && m_session.linkState() != XcpSession::Disconnected)
        {
            m_session.setState(XcpSession::Disconnecting);
            m_session.disconnect();
            m_session.setState(XcpSession::Disconnected);
        }
        m_session.transport().close();
    }
    catch (...)
    {
        // An internal fault ends the link; the owner learns it through the exited flag.
        try
        {
            m_session.transport().close();
        }
        catch (...)
        {
        }
    }
    m_exited = true;
    m_wakePending = false;
    wakeOwner();
}

} // namespace orvocom
