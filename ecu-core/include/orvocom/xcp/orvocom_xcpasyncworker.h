#pragma once
// The "XcpAsync Thread" of one XCP connection: it owns the session (and through it the transport)
// and meets the owner thread only through two locked queues, commands in and notifications out.
// The owner is woken once per batch of notifications.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "orvocom/xcp/orvocom_xcprecords.h"
#include "orvocom/xcp/orvocom_xcpsession.h"

namespace orvo::orvcap {
class Sink;
}

namespace orvocom {

class XcpTransport;

/// What the worker calls on its own thread.
class XcpThreadCallback
{
public:
    virtual ~XcpThreadCallback();
    virtual void wake() = 0;
    virtual std::uint64_t nextRequestId() = 0;
};

class XcpAsyncWorker : public XcpNotificationSink
{
public:
    /// Starts the thread.
    XcpAsyncWorker(XcpThreadCallback& owner, std::unique_ptr<XcpTransport> transport,
                   std::shared_ptr<orvo::orvcap::Sink> trace);
    XcpAsyncWorker(const XcpAsyncWorker&) = delete;
    XcpAsyncWorker& operator=(const XcpAsyncWorker&) = delete;
    /// Stops, joins, empties both queues.
    ~XcpAsyncWorker() override;

    void postCommand(XcpCommand&& command);
    void queueRequest(std::unique_ptr<XcpRequest> request);
    void cancelRequest(std::uint64_t id);
    /// Owner thread: hands every waiting notification to the handler; false once the thread ended.
    bool drain(const std::function<void(XcpNotification&)>& handler);
    /// Takes one notification; false when none waits.
    bool processNotification(const std::function<void(XcpNotification&)>& handler);
    void stop();
    void join();
    bool hasExited() const { return m_exited; }

    /// Requests are built on the owner thread against it, then used only on the worker's.
    XcpSession& session() { return m_session; }
    /// Either thread.
    void postNotification(XcpNotification&& notification) override;

private:
    void run();
    void processCommand();
    void wakeOwner();

    std::mutex m_lock;
    XcpThreadCallback& m_owner;
    XcpSession m_session;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_exited{false};
    std::atomic<bool> m_wakePending{false};
    std::list<XcpCommand> m_commands;
    std::list<XcpCommand> m_freeCommands;
    std::list<XcpNotification> m_notifications;
    std::list<XcpNotification> m_freeNotifications;
    std::thread m_thread;
};

} // namespace orvocom
