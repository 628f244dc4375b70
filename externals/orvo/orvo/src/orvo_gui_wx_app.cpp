#include "orvo/orvo_gui_wx_app.h"

#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_runnablethread.h"
#include "orvo/orvo_signalchannel.h"

namespace orvo::gui::wx {

namespace {
App* g_instance = nullptr;
}

App::App()
{
    g_instance = this;
    // Property policies of the non-GUI libraries make their text edits through this.
    installTextEdit();
}

App::~App()
{
    if (g_instance == this)
        g_instance = nullptr;
    stopRunnableThread();
    if (m_runnableThread)
        m_runnableThread->stop();
    m_runnableThread.reset();
}

App* App::instance()
{
    return g_instance;
}

RunnableThread* App::runnableThread()
{
    if (!m_runnableThread)
    {
        m_runnableThread = std::make_unique<RunnableThread>();
        m_runnableThread->start();
    }
    return m_runnableThread.get();
}

void App::stopRunnableThread()
{
    if (m_runnableThread)
        static_cast<Thread&>(*m_runnableThread).requestStop();
}

void App::postDelegate(const Signal<>& signal)
{
    SignalChannel::instance().postSignal(signal);
}

int App::postSignal(const Signal<>& signal)
{
    return SignalChannel::instance().postSignal(signal);
}

int App::postSignalUnique(const Signal<>& signal)
{
    return SignalChannel::instance().postSignalUnique(signal);
}

SignalChannel& App::signalChannel()
{
    return SignalChannel::instance();
}

MessageDelegateServer& App::messageDelegateServer()
{
    return MessageDelegateServer::instance();
}

} // namespace orvo::gui::wx
