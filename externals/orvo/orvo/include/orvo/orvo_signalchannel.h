#pragma once
// The coalescing GUI-thread channel: any thread queues a weak reference to a signal without
// arguments; the GUI thread takes the whole queue at once and emits each signal that still
// exists. A burst of posts costs one delivery pass.

#include <memory>

#include "orvo/orvo_signal.h"

namespace orvo {

class SignalChannel
{
public:
    /// The event id of the channel's notification (the hidden window's message number).
    static constexpr int kSignalMessage = 0x2401;

    /// The process-wide channel, created on first use.
    static SignalChannel& instance();

    SignalChannel();
    SignalChannel(const SignalChannel&) = delete;
    SignalChannel& operator=(const SignalChannel&) = delete;
    /// Notifications still queued are dropped, never delivered.
    ~SignalChannel();

    /// Queues the signal (duplicates allowed); non-zero when the notification was posted.
    int postSignal(const Signal<>& signal);
    /// Queues the signal only when no pending entry refers to it; always posts the notification.
    int postSignalUnique(const Signal<>& signal);

    /// Number of queued entries not yet taken by the GUI thread.
    std::size_t pendingCount() const;

    /// Drops every queued notification and refuses posts (they return 0) until open() is
    /// called. The application base closes the channel before the toolkit goes away, so a
    /// worker that still posts never reaches a destroyed event loop.
    void close();
    /// Accepts posts again (the state after construction).
    void open();
    bool isOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// Emits the signal later on the GUI thread if it still exists then; callable from any thread.
void postDelegate(const Signal<>& signal);

} // namespace orvo
