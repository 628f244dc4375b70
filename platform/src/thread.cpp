#include "orvo/platform/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

namespace orvo::platform {

std::uint32_t currentThreadId()
{
    return std::uint32_t(gettid());
}

void setCurrentThreadName(const char* name)
{
    char shortName[16] = {};
    std::strncpy(shortName, name ? name : "", sizeof shortName - 1);
    pthread_setname_np(pthread_self(), shortName);
}

} // namespace orvo::platform
