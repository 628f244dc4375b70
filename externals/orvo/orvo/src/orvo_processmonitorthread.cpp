#include "orvo/orvo_processmonitorthread.h"

#include "orvo/orvo_process.h"
#include "orvo/orvo_signalchannel.h"

namespace orvo {

ProcessMonitorThread::ProcessMonitorThread(Process* process) : m_process(process)
{
}

ProcessMonitorThread::~ProcessMonitorThread()
{
    stop();
}

void ProcessMonitorThread::start()
{
    m_stop.reset();
    Thread::start();
}

void ProcessMonitorThread::requestStop()
{
    m_stop.set();
}

void ProcessMonitorThread::run()
{
    setThreadName(String("ProcessMonitor"));
    for (;;) {
        int fds[4] = {-1, -1, -1, m_stop.fd()};
        int handles[3];
        m_process->waitHandles(handles);
        fds[0] = handles[0];
        fds[1] = handles[1];
        fds[2] = handles[2];
        switch (platform::waitForAny(fds, 4)) {
        case 0:
            m_process->processCompletion(m_process->outputReader);
            break;
        case 1:
            m_process->processCompletion(m_process->errorReader);
            break;
        case 2:
            // What the child wrote before it ended is in the pipe now; one read takes it all.
            m_process->processCompletion(m_process->outputReader);
            m_process->processCompletion(m_process->errorReader);
            m_process->collectExit();
            postDelegate(finished);
            return;
        default:
            return;
        }
    }
}

} // namespace orvo
