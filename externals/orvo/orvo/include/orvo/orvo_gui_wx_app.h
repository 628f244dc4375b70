#pragma once
// The class library's application base. So far it owns the application's single runnable
// thread and gives the GUI-thread channels to library code.

#include <wx/app.h>

#include <memory>

#include "orvo/orvo_signal.h"

namespace orvo {
class RunnableThread;
class SignalChannel;
class MessageDelegateServer;
} // namespace orvo

namespace orvo::gui::wx {

class App : public wxApp
{
public:
    App();
    /// Stops and deletes the runnable thread.
    ~App() override;

    /// The one App, or null before its construction and after its destruction.
    static App* instance();

    /// The application's single runnable thread, created and started on first use.
    RunnableThread* runnableThread();
    /// Asks the runnable thread to stop without waiting for it; the destructor joins it.
    void stopRunnableThread();

    /// Emits the signal later on the GUI thread if it still exists then; any thread.
    static void postDelegate(const Signal<>& signal);
    static int postSignal(const Signal<>& signal);
    static int postSignalUnique(const Signal<>& signal);
    static SignalChannel& signalChannel();
    static MessageDelegateServer& messageDelegateServer();

private:
    std::unique_ptr<RunnableThread> m_runnableThread;
};

} // namespace orvo::gui::wx
