#include "orvo/platform/resources.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace orvo::platform {

namespace {

struct Registry
{
    std::mutex mutex;
    std::map<std::string, std::pair<const std::uint8_t*, std::size_t>, std::less<>> entries;
};

// Built on first use: registrations run from static initialisers in any order.
Registry& resourceRegistry()
{
    static Registry r;
    return r;
}

} // namespace

void registerRawResource(const char* name, const std::uint8_t* data, std::size_t size)
{
    auto& r = resourceRegistry();
    const std::lock_guard lock(r.mutex);
    r.entries[name] = {data, size};
}

bool findRawResource(const char* name, const std::uint8_t*& data, std::size_t& size)
{
    auto& r = resourceRegistry();
    const std::lock_guard lock(r.mutex);
    const auto it = r.entries.find(std::string_view(name));
    if (it == r.entries.end())
        return false;
    data = it->second.first;
    size = it->second.second;
    return true;
}

} // namespace orvo::platform
