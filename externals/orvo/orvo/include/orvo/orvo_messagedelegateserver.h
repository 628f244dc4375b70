#pragma once
// Runs message delegates on the GUI thread from the toolkit's event loop. post queues and
// returns; send queues and waits (at most 30 seconds); both may be called from any thread, and
// send on the GUI thread runs the delegate at once.

#include <chrono>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_signal.h"

namespace orvo {

class MessageDelegateServer
{
public:
    static constexpr std::chrono::milliseconds kSendTimeLimit{30000};

    /// The process-wide server, created on first use.
    static MessageDelegateServer& instance();
    /// True on the toolkit's main thread, and on every thread while it has recorded none.
    static bool isGuiThread();

    MessageDelegateServer();
    MessageDelegateServer(const MessageDelegateServer&) = delete;
    MessageDelegateServer& operator=(const MessageDelegateServer&) = delete;
    /// Deletes the delegates still pending without running them.
    ~MessageDelegateServer();

    /// Takes ownership; throws MessageDelegateServerCorruptedException if already pending.
    bool post(MessageDelegate* delegate);
    /// Takes ownership; false when the delegate had not started within the limit (it is then
    /// withdrawn and deleted unrun) or when its invoke threw.
    bool send(MessageDelegate* delegate, std::chrono::milliseconds limit = kSendTimeLimit);

    std::size_t pendingCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

namespace detail {
[[noreturn]] void throwSendDelegateFailure(const std::type_info& callable);
}

/// Sends the callable to the GUI thread; throws SendDelegateFailure when the send fails.
template <class F>
void sendDelegate(F callable, std::chrono::milliseconds limit = MessageDelegateServer::kSendTimeLimit)
{
    if (!MessageDelegateServer::instance().send(new MessageDelegate0<F>(std::move(callable)), limit))
        detail::throwSendDelegateFailure(typeid(F));
}

/// Emits the signal on the GUI thread with copies of the arguments, if it still exists then.
template <class... SArgs, class... A>
bool postSignal(const Signal<SArgs...>& signal, A&&... args)
{
    return MessageDelegateServer::instance().post(
        makeMessageDelegate(makeSignalProxy(signal), std::decay_t<A>(std::forward<A>(args))...));
}

} // namespace orvo
