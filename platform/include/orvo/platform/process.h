#pragma once
// Child processes in place of CreateProcess, the named pipes to a child's standard streams,
// TerminateProcess and GetExitCodeProcess: posix_spawn with anonymous pipes (they have no
// name, so no other process can open them) and a pidfd that turns readable when the child
// ends. A command line is split into an argument vector by the Windows rules and no shell
// sees it. Closing a child (WM_CLOSE to its windows and main thread) becomes SIGTERM. A child
// ended by a signal reports 0xC0000000 plus the signal number, in the range of the Windows
// exception codes; ended by terminate(), it reports the code given there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvo::platform {

/// The words of a command line as the Windows C runtime splits it for main's argv.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

/// The program an argument vector names: as given when it holds a '/', else found on PATH
/// (empty when it is not there).
std::string resolveProgram(const std::string& name);

class ChildProcess
{
public:
    enum class Step
    {
        None,
        Pipe,  ///< creating a pipe failed (CreateNamedPipe)
        Spawn, ///< starting the program failed (CreateProcess)
    };

    ChildProcess() = default;
    /// A child still held is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Starts argv[0] with standard input, output and error on pipes (error into the output
    /// pipe when merged), the caller's environment and folder. Returns 0, or a Windows error
    /// code with the failed step; nothing is held after a failure.
    std::uint32_t start(const std::vector<std::string>& argv, bool mergeErrorOutput, Step& failedStep);

    bool isHeld() const
    {
        return m_pid > 0;
    }
    pid_t pid() const
    {
        return m_pid;
    }
    /// Our ends: the write end of the child's standard input (never written, open while
    /// held), the non-blocking read ends of its output and error (-1 when merged).
    int inputFd() const
    {
        return m_input;
    }
    int outputFd() const
    {
        return m_output;
    }
    int errorFd() const
    {
        return m_error;
    }
    /// Readable once the child has ended.
    int processFd() const
    {
        return m_pidfd;
    }

    /// Asks the child to close (SIGTERM); false when it has ended already.
    bool requestClose();
    /// Kills the child (SIGKILL); its end then reports `exitCode`. False when it has ended.
    bool terminate(std::uint32_t exitCode);
    /// Collects the status of an ended child, never waiting; false while it runs.
    bool reap();
    bool isReaped() const
    {
        return m_reaped;
    }
    /// The exit code once reaped.
    std::uint32_t exitCode() const
    {
        return m_exitCode;
    }
    /// Closes every descriptor; a child not yet reaped is killed and reaped first.
    void close();

private:
    pid_t m_pid = 0;
    int m_pidfd = -1;
    int m_input = -1;
    int m_output = -1;
    int m_error = -1;
    bool m_reaped = false;
    bool m_terminated = false;
    std::uint32_t m_terminateCode = 0;
    std::uint32_t m_exitCode = 0;
};

/// Reads what a non-blocking descriptor holds now: the number of bytes, 0 at its end or on an
/// error, -1 when nothing is there yet.
std::ptrdiff_t readAvailable(int fd, char* buffer, std::size_t size);

} // namespace orvo::platform
