#pragma once
// The thread that watches one running child: it takes the child's output as it arrives and
// reports the child's end on the GUI thread.

#include "orvo/orvo_signal.h"
#include "orvo/orvo_thread.h"
#include "orvo/platform/event.h"

namespace orvo {

class Process;

class ProcessMonitorThread : public Thread
{
public:
    explicit ProcessMonitorThread(Process* process);
    ~ProcessMonitorThread() override;

    /// Resets the stop event, then starts.
    void start() override;
    void requestStop() override;

    /// On the GUI thread, after the child has ended and its output was taken once more.
    Signal<> finished;

protected:
    void run() override;

private:
    Process* m_process;
    platform::Event m_stop;
};

} // namespace orvo
