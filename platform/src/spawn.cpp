#include "orvo/platform/spawn.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvo::platform {

std::string findProgramOnPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return std::string();
    const char* path = std::getenv("PATH");
    if (!path)
        return std::string();
    const std::string folders(path);
    std::size_t start = 0;
    while (start <= folders.size()) {
        auto end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry is the current folder, which we never search for an editor.
        if (end > start) {
            const std::string candidate = folders.substr(start, end - start) + "/" + name;
            struct stat st;
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

bool spawnDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    return startDetached(program, arguments) == 0;
}

int startDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    if (const int rc = posix_spawnattr_init(&attr); rc != 0)
        return rc;
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return rc;
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

} // namespace orvo::platform
