#include "orvo/platform/process.h"

#include "orvo/platform/spawn.h"
#include "orvo/platform/winerror.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

extern char** environ;

namespace orvo::platform {

namespace {

// Called through syscall: the C library's declarations of these lack C linkage in this release.
int pidfdOpen(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

int pidfdSignal(int pidfd, int sig)
{
    return int(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

constexpr std::uint32_t kBadExeFormat = 193; // ERROR_BAD_EXE_FORMAT

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The three pipes of a start; whatever start does not hand over is closed here.
struct Pipes
{
    int fds[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    ~Pipes()
    {
        for (auto& pair : fds)
            for (int& fd : pair)
                closeFd(fd);
    }
};

} // namespace

std::vector<std::string> splitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = commandLine.size();
    while (i < n && isBlank(commandLine[i]))
        ++i;
    if (i == n)
        return words;

    // The program name knows no escapes: quotes only switch blanks on and off.
    std::string program;
    bool quotedName = false;
    for (; i < n && (quotedName || !isBlank(commandLine[i])); ++i) {
        if (commandLine[i] == '"')
            quotedName = !quotedName;
        else
            program += commandLine[i];
    }
    words.push_back(program);

    for (;;) {
        while (i < n && isBlank(commandLine[i]))
            ++i;
        if (i == n)
            break;
        std::string word;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(commandLine[i]))) {
            std::size_t slashes = 0;
            while (i < n && commandLine[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < n && commandLine[i] == '"') {
                word.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    word += '"';
                    ++i;
                } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    word += '"'; // "" inside quotes is one quote, still quoted
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                word.append(slashes, '\\');
                if (i < n && (quoted || !isBlank(commandLine[i])))
                    word += commandLine[i++];
            }
        }
        words.push_back(word);
    }
    return words;
}

std::string resolveProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    return findProgramOnPath(name);
}

ChildProcess::~ChildProcess()
{
    close();
}

std::uint32_t ChildProcess::start(const std::vector<std::string>& argv, bool mergeErrorOutput, Step& failedStep)
{
    close();
    failedStep = Step::Spawn;
    if (argv.empty() || argv[0].empty())
        return ERROR_INVALID_PARAMETER;
    const std::string program = resolveProgram(argv[0]);
    if (program.empty())
        return ERROR_FILE_NOT_FOUND;

    // Every end is close-on-exec; the child gets its three through dup2, which clears it.
    Pipes pipes;
    for (int p = 0; p < (mergeErrorOutput ? 2 : 3); ++p) {
        if (::pipe2(pipes.fds[p], O_CLOEXEC) != 0) {
            failedStep = Step::Pipe;
            return winErrorFromErrno(errno);
        }
    }
    for (int p = 1; p < 3; ++p)
        if (pipes.fds[p][0] >= 0)
            ::fcntl(pipes.fds[p][0], F_SETFL, O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, pipes.fds[0][0], 0);
    posix_spawn_file_actions_adddup2(&actions, pipes.fds[1][1], 1);
    posix_spawn_file_actions_adddup2(&actions, mergeErrorOutput ? pipes.fds[1][1] : pipes.fds[2][1], 2);
    // The child starts with nothing blocked and a broken pipe ending it, whatever we do here.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return rc == ENOEXEC ? kBadExeFormat : winErrorFromErrno(rc);

    // Nobody else reaps our children, so the pid stays ours until we do.
    const int pidfd = pidfdOpen(pid);
    if (pidfd < 0) {
        const int err = errno;
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return winErrorFromErrno(err);
    }
    m_pid = pid;
    m_pidfd = pidfd;
    m_input = std::exchange(pipes.fds[0][1], -1);
    m_output = std::exchange(pipes.fds[1][0], -1);
    m_error = std::exchange(pipes.fds[2][0], -1);
    m_reaped = false;
    m_terminated = false;
    m_exitCode = 0;
    failedStep = Step::None;
    return 0;
}

bool ChildProcess::requestClose()
{
    return m_pidfd >= 0 && pidfdSignal(m_pidfd, SIGTERM) == 0;
}

bool ChildProcess::terminate(std::uint32_t exitCode)
{
    if (m_pidfd < 0 || m_reaped)
        return false;
    m_terminateCode = exitCode;
    m_terminated = pidfdSignal(m_pidfd, SIGKILL) == 0;
    return m_terminated;
}

bool ChildProcess::reap()
{
    if (m_reaped)
        return true;
    if (m_pid <= 0)
        return false;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0)
        return false;
    m_reaped = true;
    if (r < 0)
        m_exitCode = 0xC0000000u; // someone else reaped it: no code to tell
    else if (WIFEXITED(status))
        m_exitCode = std::uint32_t(WEXITSTATUS(status));
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && m_terminated)
        m_exitCode = m_terminateCode;
    else if (WIFSIGNALED(status))
        m_exitCode = 0xC0000000u + std::uint32_t(WTERMSIG(status));
    return true;
}

void ChildProcess::close()
{
    if (m_pid > 0 && !m_reaped) {
        if (m_pidfd >= 0)
            pidfdSignal(m_pidfd, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = 0;
    m_reaped = false;
    closeFd(m_pidfd);
    closeFd(m_input);
    closeFd(m_output);
    closeFd(m_error);
}

std::ptrdiff_t readAvailable(int fd, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : 0;
    }
}

} // namespace orvo::platform
