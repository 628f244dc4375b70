#pragma once
// The smallest part of the process layer: finding a program on PATH and starting it detached
// with posix_spawn. Arguments go to the program as they are; no shell sees them.

#include <string>
#include <vector>

namespace orvo::platform {

/// The full path of an executable file of that name in a PATH folder, or an empty text.
std::string findProgramOnPath(const std::string& name);

/// Starts the program in a session of its own; a background thread reaps it when it ends.
/// False when it could not be started.
bool spawnDetached(const std::string& program, const std::vector<std::string>& arguments);
/// The same; 0, or the errno value of the failure.
int startDetached(const std::string& program, const std::vector<std::string>& arguments);

} // namespace orvo::platform
