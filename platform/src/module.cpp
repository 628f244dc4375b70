#include "orvo/platform/module.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace orvo::platform {

namespace {

std::vector<std::string> candidates(const std::string& name)
{
    std::vector<std::string> out{name};
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0) {
        const std::string stem = name.substr(0, name.size() - 4);
        out.push_back(stem + ".so");
        const std::size_t slash = stem.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : stem.substr(0, slash + 1);
        const std::string file = slash == std::string::npos ? stem : stem.substr(slash + 1);
        out.push_back(folder + "lib" + file + ".so");
    }
    return out;
}

} // namespace

ModuleHandle loadModule(const std::string& utf8Name, std::string* error)
{
    if (utf8Name.empty()) {
        if (error)
            *error = "no library name";
        return nullptr;
    }
    std::string last;
    for (const std::string& candidate : candidates(utf8Name)) {
        if (void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        if (const char* message = ::dlerror())
            last = message;
    }
    if (error)
        *error = last;
    return nullptr;
}

void* moduleSymbol(ModuleHandle module, const char* name)
{
    if (!module || !name)
        return nullptr;
    ::dlerror();
    return ::dlsym(module, name);
}

bool freeModule(ModuleHandle module)
{
    return !module || ::dlclose(module) == 0;
}

} // namespace orvo::platform
