#pragma once
// Stands in for LoadLibraryW, GetProcAddress and FreeLibrary: shared objects through dlopen.
// A name ending in ".dll" (any case) is looked for as given, then as "<name>.so" and
// "lib<name>.so" with ".dll" cut, so callers keep the Windows names of the libraries they load.
// The search follows the dynamic loader's paths; unlike Windows, the current folder is not one.

#include <string>

namespace orvo::platform {

using ModuleHandle = void*;

/// Null when no candidate loads; the loader's last message goes to error when given.
ModuleHandle loadModule(const std::string& utf8Name, std::string* error = nullptr);
/// Null when the module has no such symbol.
void* moduleSymbol(ModuleHandle module, const char* name);
/// False when the loader refuses; a null module is nothing to free.
bool freeModule(ModuleHandle module);

} // namespace orvo::platform
