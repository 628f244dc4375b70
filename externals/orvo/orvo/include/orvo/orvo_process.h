#pragma once
// Child processes whose standard streams come to us through pipes and whose end a monitor
// thread watches; detached starts; elevated starts (refused on this system). Output and the
// end of a run are reported on the GUI thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_criticalsection.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/platform/process.h"

namespace orvo {

enum class ProcessStatus : int
{
    NotStarted = 0,
    Starting = 1,
    Running = 2,
    Closing = 3,
    Killing = 4,
    FailedToStart = 6,
    Closed = 7,
    Killed = 8,
    /// Ended on its own with an exit code from 0x80000000 to 0xCFFFFFFF.
    Crashed = 9,
    Exited = 10,
};

class Process;
class ProcessMonitorThread;

/// One output stream of a child: our end of its pipe and the bytes collected from it.
class ProcessOutputReader
{
public:
    /// On the GUI thread, when output arrives while the collected text is empty.
    Signal<> dataAvailable;

private:
    friend class Process;
    int m_fd = -1; // held by the child process record; -1 once the stream has ended
    std::vector<char> m_buffer;
    std::string m_collected;
};

class Process : public RefCountedGuardedObject
{
public:
    static constexpr std::uint32_t kKillExitCode = 0xFACE;
    static constexpr std::size_t kReadBufferSize = 1048576;

    Process();
    /// A child still watched is killed and reaped; no finished is emitted.
    ~Process() override;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    /// Set before start: standard error goes into the standard-output pipe.
    bool mergeErrorOutput = false;
    ProcessOutputReader outputReader;
    ProcessOutputReader errorReader;
    /// Exit code and final status, on the GUI thread, once per run.
    Signal<int, ProcessStatus> finished;

    /// Runs the command line split into an argument vector (Windows quoting rules; no shell).
    /// Throws Exception "Process already running", or WinApiException "CreateNamedPipe" or
    /// "CreateProcess" with the error code.
    Process& start(const String& commandLine);
    /// Starting, running, closing or killing.
    bool isRunning() const;
    /// Asks the child to close (SIGTERM) and returns at once.
    void close();
    /// Kills the child with exit code 0xFACE and returns at once.
    void kill();
    /// Everything written to standard output since the last call, as raw bytes.
    std::string takeOutput();

    ProcessStatus status() const
    {
        return m_status.load();
    }
    /// The exit code of the last handled run.
    std::uint32_t exitCode() const
    {
        return m_exitCode;
    }
    int processId() const
    {
        return m_processId;
    }
    const String& commandLine() const
    {
        return m_commandLine;
    }

private:
    friend class ProcessMonitorThread;

    /// Takes what one read gives from the reader's pipe; the number of bytes.
    std::size_t processCompletion(ProcessOutputReader& reader);
    /// The descriptors the monitor waits on: output, error, the child's end.
    void waitHandles(int (&fds)[3]);
    /// On the monitor thread, once the child has ended.
    void collectExit();
    /// On the GUI thread, when the monitor reports the end (and from start).
    void endRun();
    void releaseHandles();

    CriticalSection m_lock;
    String m_commandLine;
    platform::ChildProcess m_child;
    int m_processId = 0;
    std::atomic<ProcessStatus> m_status{ProcessStatus::NotStarted};
    std::unique_ptr<ProcessMonitorThread> m_monitor;
    std::uint32_t m_exitCode = 0;
};

/// Starts a program detached and forgets it. Throws WinApiException "CreateProcess".
void LaunchProcess(const String& commandLine);

/// Starting with raised rights has no counterpart here: logs why and returns false.
bool RunElevated(const String& file, const String& parameters);

} // namespace orvo
