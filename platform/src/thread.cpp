#include "orvo/platform/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

namespace orvo::platform {

namespace {
// gettid is a system call and the locks ask on every enter, so each thread keeps its id; a
// forked child's thread has a new one.
thread_local std::uint32_t t_threadId = 0;
const int s_forkHook = pthread_atfork(nullptr, nullptr, [] { t_threadId = 0; });
} // namespace

std::uint32_t currentThreadId()
{
    (void)s_forkHook;
    if (t_threadId == 0)
        t_threadId = std::uint32_t(gettid());
    return t_threadId;
}

void setCurrentThreadName(const char* name)
{
    char shortName[16] = {};
    std::strncpy(shortName, name ? name : "", sizeof shortName - 1);
    pthread_setname_np(pthread_self(), shortName);
}

} // namespace orvo::platform
