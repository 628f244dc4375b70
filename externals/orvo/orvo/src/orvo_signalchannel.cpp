#include "orvo/orvo_signalchannel.h"

#include <wx/event.h>

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

namespace orvo {

namespace {
wxDEFINE_EVENT(ORVO_EVT_SIGNAL_CHANNEL, wxThreadEvent);

constexpr std::size_t kNodeRefill = 64;
} // namespace

struct SignalChannel::Impl : wxEvtHandler
{
    using List = std::list<std::weak_ptr<SignalImpl<>>>;

    Impl()
    {
        freeNodes.resize(kNodeRefill);
        Bind(ORVO_EVT_SIGNAL_CHANNEL, &Impl::deliver, this);
    }
    ~Impl() override
    {
        DeletePendingEvents();
    }

    int post(const Signal<>& signal, bool unique)
    {
        // Counted for the whole post, queueing of the toolkit event included: close() waits
        // for posts under way, and later ones see the channel closed. (A reader-writer lock
        // would let a flood of posts starve the closing thread.)
        activePosts.fetch_add(1);
        struct Leave
        {
            std::atomic<int>& count;
            ~Leave()
            {
                count.fetch_sub(1);
            }
        } leave{activePosts};
        if (!isOpen.load())
            return 0;
        {
            std::lock_guard lock(queueLock);
            bool queue = true;
            if (unique)
            {
                const SignalImpl<>* target = signal.impl().get();
                for (const auto& entry : pendingNodes)
                    if (entry.lock().get() == target)
                    {
                        queue = false;
                        break;
                    }
            }
            if (queue)
            {
                if (freeNodes.empty())
                    freeNodes.resize(kNodeRefill);
                pendingNodes.splice(pendingNodes.end(), freeNodes, freeNodes.begin());
                pendingNodes.back() = signal.weak();
                signalPending.exchange(1);
            }
        }
        QueueEvent(new wxThreadEvent(ORVO_EVT_SIGNAL_CHANNEL, kSignalMessage));
        return 1;
    }

    void deliver(wxThreadEvent&)
    {
        if (signalPending.load() == 0)
            return;
        {
            std::lock_guard lock(queueLock);
            signalPending.exchange(0);
            workNodes.splice(workNodes.end(), pendingNodes);
        }
        // Only the GUI thread touches workNodes; an emission that throws leaves the rest queued.
        while (!workNodes.empty())
        {
            List node;
            node.splice(node.end(), workNodes, workNodes.begin());
            std::weak_ptr<SignalImpl<>> weak = std::move(node.front());
            node.front().reset();
            {
                std::lock_guard lock(queueLock);
                freeNodes.splice(freeNodes.end(), node);
            }
            if (auto signal = weak.lock())
                signal->emit();
        }
    }

    void drop()
    {
        isOpen.store(false);
        while (activePosts.load() != 0)
            std::this_thread::yield();
        std::lock_guard lock(queueLock);
        signalPending.exchange(0);
        for (auto& entry : pendingNodes)
            entry.reset();
        for (auto& entry : workNodes)
            entry.reset();
        freeNodes.splice(freeNodes.end(), pendingNodes);
        freeNodes.splice(freeNodes.end(), workNodes);
    }

    std::atomic<int> activePosts{0};
    std::atomic<bool> isOpen{true};
    mutable std::mutex queueLock;
    List freeNodes;
    List pendingNodes;
    List workNodes;
    std::atomic<int> signalPending{0};
};

SignalChannel& SignalChannel::instance()
{
    static SignalChannel channel;
    return channel;
}

SignalChannel::SignalChannel() : m_impl(std::make_unique<Impl>())
{
}

SignalChannel::~SignalChannel() = default;

int SignalChannel::postSignal(const Signal<>& signal)
{
    return m_impl->post(signal, false);
}

int SignalChannel::postSignalUnique(const Signal<>& signal)
{
    return m_impl->post(signal, true);
}

std::size_t SignalChannel::pendingCount() const
{
    std::lock_guard lock(m_impl->queueLock);
    return m_impl->pendingNodes.size();
}

void SignalChannel::close()
{
    m_impl->drop();
}

void SignalChannel::open()
{
    m_impl->isOpen.store(true);
}

bool SignalChannel::isOpen() const
{
    return m_impl->isOpen.load();
}

void postDelegate(const Signal<>& signal)
{
    SignalChannel::instance().postSignal(signal);
}

} // namespace orvo
