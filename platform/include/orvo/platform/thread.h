#pragma once
// Thread identity: the 32-bit thread id (GetCurrentThreadId) and the name a debugger shows.

#include <cstdint>

namespace orvo::platform {

/// Kernel id of the calling thread; never 0.
std::uint32_t currentThreadId();

/// Names the calling thread for debuggers and process lists. Linux keeps at most 15 bytes;
/// longer names are cut.
void setCurrentThreadName(const char* name);

} // namespace orvo::platform
