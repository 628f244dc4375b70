#include "orvo/orvo_process.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_processmonitorthread.h"
#include "orvo/orvo_signalchannel.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/event.h"
#include "orvo/platform/spawn.h"
#include "orvo/platform/winerror.h"

#include <utility>

namespace orvo {

namespace {

bool isCrashCode(std::uint32_t code)
{
    return code >= 0x80000000u && code <= 0xCFFFFFFFu;
}

} // namespace

Process::Process() = default;

Process::~Process()
{
    if (m_monitor) {
        {
            CriticalSection::Scope scope(m_lock);
            m_child.terminate(kKillExitCode);
        }
        // The monitor ends on the child's end and reaps it; what it posts finds no signal.
        m_monitor->join();
        m_monitor.reset();
    }
    m_child.close();
}

Process& Process::start(const String& commandLine)
{
    if (m_child.isHeld()) {
        const ProcessStatus s = m_status.load();
        // A child asked to close may ignore it; waiting for it here could wait for ever.
        const bool stillClosing = s == ProcessStatus::Closing && !platform::isReadable(m_child.processFd());
        if (s == ProcessStatus::Starting || s == ProcessStatus::Running || stillClosing)
            throw Exception(translate(String("Process already running")));
        if (m_monitor) {
            m_monitor->join();
            endRun();
        }
    }

    m_status = ProcessStatus::Starting;
    try {
        releaseHandles();
        m_commandLine = commandLine;
        platform::ChildProcess::Step step = platform::ChildProcess::Step::None;
        const std::uint32_t code =
            m_child.start(platform::splitCommandLine(ToUtf8(commandLine)), mergeErrorOutput, step);
        if (code != 0)
            throw WinApiException(String(step == platform::ChildProcess::Step::Pipe ? "CreateNamedPipe" : "CreateProcess"),
                                  code);
        m_processId = m_child.pid();
        {
            CriticalSection::Scope scope(m_lock);
            outputReader.m_fd = m_child.outputFd();
            outputReader.m_buffer.resize(kReadBufferSize);
            errorReader.m_fd = m_child.errorFd();
            if (!mergeErrorOutput)
                errorReader.m_buffer.resize(kReadBufferSize);
        }
        auto monitor = std::make_unique<ProcessMonitorThread>(this);
        monitor->finished.connect(this, &Process::endRun);
        m_monitor = std::move(monitor);
        m_monitor->start();
        m_status = ProcessStatus::Running;
    } catch (...) {
        m_status = ProcessStatus::FailedToStart;
        throw;
    }
    return *this;
}

bool Process::isRunning() const
{
    const int s = int(m_status.load());
    return s >= int(ProcessStatus::Starting) && s <= int(ProcessStatus::Killing);
}

void Process::close()
{
    if (!m_child.isHeld())
        return;
    m_status = ProcessStatus::Closing;
    m_child.requestClose();
}

void Process::kill()
{
    if (!m_child.isHeld())
        return;
    m_status = ProcessStatus::Killing;
    CriticalSection::Scope scope(m_lock);
    m_child.terminate(kKillExitCode);
}

std::string Process::takeOutput()
{
    std::string text;
    CriticalSection::Scope scope(m_lock);
    // Bounded by one buffer, so a child that writes without pause cannot hold us here.
    std::size_t taken = 0;
    while (taken < kReadBufferSize && outputReader.m_fd >= 0 && platform::isReadable(outputReader.m_fd)) {
        const std::size_t n = processCompletion(outputReader);
        if (n == 0)
            break;
        taken += n;
    }
    text.swap(outputReader.m_collected);
    return text;
}

std::size_t Process::processCompletion(ProcessOutputReader& reader)
{
    bool wasEmpty = false;
    std::ptrdiff_t n = 0;
    {
        CriticalSection::Scope scope(m_lock);
        if (reader.m_fd < 0 || reader.m_buffer.empty())
            return 0;
        n = platform::readAvailable(reader.m_fd, reader.m_buffer.data(), reader.m_buffer.size());
        if (n > 0) {
            wasEmpty = reader.m_collected.empty();
            reader.m_collected.append(reader.m_buffer.data(), std::size_t(n));
        } else if (n == 0) {
            reader.m_fd = -1; // the child closed its end; the run still ends on the child's end
        }
    }
    if (wasEmpty)
        postDelegate(reader.dataAvailable);
    return n > 0 ? std::size_t(n) : 0;
}

void Process::waitHandles(int (&fds)[3])
{
    CriticalSection::Scope scope(m_lock);
    fds[0] = outputReader.m_fd;
    fds[1] = errorReader.m_fd;
    fds[2] = m_child.processFd();
}

void Process::collectExit()
{
    CriticalSection::Scope scope(m_lock);
    m_child.reap();
}

void Process::endRun()
{
    const ProcessStatus status = m_status.load();
    if (int(status) > int(ProcessStatus::Killing))
        return;
    const GuardedPtr<Process> self(this);
    std::uint32_t code = 0;
    {
        CriticalSection::Scope scope(m_lock);
        m_child.reap();
        code = m_child.exitCode();
    }
    ProcessStatus next = ProcessStatus::Exited;
    if (status == ProcessStatus::Closing)
        next = ProcessStatus::Closed;
    else if (status == ProcessStatus::Killing)
        next = ProcessStatus::Killed;
    else if (isCrashCode(code))
        next = ProcessStatus::Crashed;
    m_exitCode = code;
    m_status = next;
    if (self.isAlive() && m_monitor) {
        m_monitor->stop();
        m_monitor.reset();
        releaseHandles();
    }
    finished.emit(int(code), next);
}

void Process::releaseHandles()
{
    CriticalSection::Scope scope(m_lock);
    outputReader.m_fd = -1;
    errorReader.m_fd = -1;
    m_child.close();
}

void LaunchProcess(const String& commandLine)
{
    const std::vector<std::string> argv = platform::splitCommandLine(ToUtf8(commandLine));
    if (argv.empty() || argv[0].empty())
        throw WinApiException(String("CreateProcess"), platform::ERROR_INVALID_PARAMETER);
    const std::string program = platform::resolveProgram(argv[0]);
    if (program.empty())
        throw WinApiException(String("CreateProcess"), platform::ERROR_FILE_NOT_FOUND);
    const int err = platform::startDetached(program, std::vector<std::string>(argv.begin() + 1, argv.end()));
    if (err != 0)
        throw WinApiException(String("CreateProcess"), platform::winErrorFromErrno(err));
}

bool RunElevated(const String& file, const String& parameters)
{
    logging::logWarning(String(translate(String("\"%0\" was not started: starting programs with administrator rights "
                                       "(\"runas\") is not available on this system."))
                          .arg(file)));
    return false;
}

} // namespace orvo
