#include "orvo/platform/folders.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace orvo::platform {

namespace {

std::string absoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string homeFolder()
{
    std::string home = absoluteEnv("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    return withoutTrailingSlash(home.empty() ? std::string("/") : home);
}

std::string configHome()
{
    const std::string v = absoluteEnv("XDG_CONFIG_HOME");
    return withoutTrailingSlash(v.empty() ? homeFolder() + "/.config" : v);
}

std::string firstConfigDir()
{
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (dirs) {
        std::string all(dirs);
        std::string first = all.substr(0, all.find(':'));
        if (!first.empty() && first[0] == '/')
            return withoutTrailingSlash(first);
    }
    return "/etc/xdg";
}

std::string dataHome()
{
    const std::string v = absoluteEnv("XDG_DATA_HOME");
    return withoutTrailingSlash(v.empty() ? homeFolder() + "/.local/share" : v);
}

std::string userDir(const std::string& name, const std::string& fallback)
{
    // Lines look like XDG_DOCUMENTS_DIR="$HOME/Documents"; only $HOME is expanded.
    std::ifstream in(configHome() + "/user-dirs.dirs");
    const std::string key = "XDG_" + name + "_DIR=\"";
    std::string line, found;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = homeFolder() + value.substr(5);
        if (!value.empty() && value[0] == '/')
            found = withoutTrailingSlash(value);
    }
    return found.empty() ? homeFolder() + "/" + fallback : found;
}

std::string tempFolder()
{
    std::string v = absoluteEnv("TMPDIR");
    if (v.empty())
        v = "/tmp";
    v = withoutTrailingSlash(v);
    return v == "/" ? v : v + "/";
}

std::string modulePath()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

} // namespace orvo::platform
