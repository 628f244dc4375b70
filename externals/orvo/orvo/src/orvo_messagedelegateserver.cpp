#include "orvo/orvo_messagedelegateserver.h"

#include <wx/event.h>
#include <wx/thread.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <list>
#include <map>
#include <mutex>

#include "orvo/orvo_exception.h"

namespace orvo {

namespace {

enum class WaitState
{
    Waiting,
    Done,
    Failed,
};

// A condition variable lent to one send at a time; the ticket tells a late completion of an
// earlier, timed-out request from the one it serves now.
struct Waiter
{
    std::condition_variable cv;
    std::uint64_t ticket = 0;
    WaitState state = WaitState::Waiting;
};

class MsgDelegateEvent;
wxDECLARE_EVENT(ORVO_EVT_MSG_DELEGATE, MsgDelegateEvent);

class MsgDelegateEvent : public wxEvent
{
public:
    MsgDelegateEvent(MessageDelegate* id, std::uint64_t sequence, Waiter* waiter, std::uint64_t ticket)
        : wxEvent(0, ORVO_EVT_MSG_DELEGATE), id(id), sequence(sequence), waiter(waiter), ticket(ticket)
    {
    }
    wxEvent* Clone() const override
    {
        return new MsgDelegateEvent(*this);
    }

    MessageDelegate* id;
    std::uint64_t sequence; // tells a reused delegate address from a withdrawn request
    Waiter* waiter;
    std::uint64_t ticket;
};

wxDEFINE_EVENT(ORVO_EVT_MSG_DELEGATE, MsgDelegateEvent);

} // namespace

struct MessageDelegateServer::Impl : wxEvtHandler
{
    Impl()
    {
        Bind(ORVO_EVT_MSG_DELEGATE, &Impl::onDelegate, this);
    }
    ~Impl() override
    {
        DeletePendingEvents();
        for (auto& [delegate, sequence] : pending)
            delete delegate;
    }

    // Called with the mutex held.
    std::uint64_t registerLocked(MessageDelegate* delegate)
    {
        const std::uint64_t sequence = ++lastSequence;
        if (!pending.emplace(delegate, sequence).second)
            throw MessageDelegateServerCorruptedException();
        return sequence;
    }

    void onDelegate(MsgDelegateEvent& event)
    {
        MessageDelegate* delegate = nullptr;
        {
            std::lock_guard lock(mutex);
            auto it = pending.find(event.id);
            if (it != pending.end() && it->second == event.sequence)
            {
                delegate = it->first;
                pending.erase(it);
            }
        }
        struct Finish
        {
            Impl& server;
            MessageDelegate* delegate;
            MsgDelegateEvent& event;
            bool ok = false;
            ~Finish()
            {
                delete delegate;
                if (event.waiter == nullptr)
                    return;
                std::lock_guard lock(server.mutex);
                if (event.waiter->ticket == event.ticket)
                {
                    event.waiter->state = ok ? WaitState::Done : WaitState::Failed;
                    event.waiter->cv.notify_all();
                }
            }
        } finish{*this, delegate, event};
        if (delegate != nullptr)
            delegate->invoke();
        finish.ok = true;
    }

    mutable std::mutex mutex;
    std::map<MessageDelegate*, std::uint64_t> pending;
    std::uint64_t lastSequence = 0;
    std::uint64_t lastTicket = 0;
    std::list<Waiter> freeWaiters;
    std::list<Waiter> busyWaiters;
};

MessageDelegateServer& MessageDelegateServer::instance()
{
    static MessageDelegateServer server;
    return server;
}

bool MessageDelegateServer::isGuiThread()
{
    return wxThread::IsMain();
}

MessageDelegateServer::MessageDelegateServer() : m_impl(std::make_unique<Impl>())
{
}

MessageDelegateServer::~MessageDelegateServer() = default;

bool MessageDelegateServer::post(MessageDelegate* delegate)
{
    std::uint64_t sequence;
    {
        std::lock_guard lock(m_impl->mutex);
        sequence = m_impl->registerLocked(delegate);
    }
    m_impl->QueueEvent(new MsgDelegateEvent(delegate, sequence, nullptr, 0));
    return true;
}

bool MessageDelegateServer::send(MessageDelegate* delegate, std::chrono::milliseconds limit)
{
    Impl& s = *m_impl;
    if (isGuiThread())
    {
        std::uint64_t sequence;
        {
            std::lock_guard lock(s.mutex);
            sequence = s.registerLocked(delegate);
        }
        MsgDelegateEvent event(delegate, sequence, nullptr, 0);
        s.onDelegate(event);
        return true;
    }

    std::unique_lock lock(s.mutex);
    if (s.freeWaiters.empty())
        s.busyWaiters.emplace_back();
    else
        s.busyWaiters.splice(s.busyWaiters.end(), s.freeWaiters, s.freeWaiters.begin());
    auto waiterIt = std::prev(s.busyWaiters.end());
    Waiter& waiter = *waiterIt;
    waiter.ticket = ++s.lastTicket;
    waiter.state = WaitState::Waiting;
    struct Return
    {
        Impl& s;
        std::list<Waiter>::iterator it;
        ~Return()
        {
            it->ticket = 0;
            s.freeWaiters.splice(s.freeWaiters.end(), s.busyWaiters, it);
        }
    } giveBack{s, waiterIt};

    const std::uint64_t sequence = s.registerLocked(delegate);
    s.QueueEvent(new MsgDelegateEvent(delegate, sequence, &waiter, waiter.ticket));
    const auto finished = [&waiter] { return waiter.state != WaitState::Waiting; };
    if (!waiter.cv.wait_for(lock, limit, finished))
    {
        auto it = s.pending.find(delegate);
        if (it != s.pending.end() && it->second == sequence)
        {
            // Not started: withdraw it, since it may refer to the caller's data.
            s.pending.erase(it);
            lock.unlock();
            delete delegate;
            lock.lock();
            return false;
        }
        // Already running on the GUI thread: it may use the caller's data, so wait for it.
        waiter.cv.wait(lock, finished);
    }
    return waiter.state == WaitState::Done;
}

std::size_t MessageDelegateServer::pendingCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->pending.size();
}

namespace detail {
void throwSendDelegateFailure(const std::type_info& callable)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(callable.name(), nullptr, nullptr, &status);
    String name = String::FromUTF8(status == 0 && demangled ? demangled : callable.name());
    std::free(demangled);
    throw SendDelegateFailure(String("SendDelegateFailure: ") + name);
}
} // namespace detail

} // namespace orvo
