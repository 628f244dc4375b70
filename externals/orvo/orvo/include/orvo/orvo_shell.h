#pragma once
// Display names, type names, icons and parsing of shell locations (see orvo/platform/shell.h
// for the namespace itself and the flag values).

#include <cstdint>
#include <memory>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_shellidlist.h"
#include "orvo/orvo_string.h"
#include "orvo/platform/shell.h"

namespace orvo {

using ShellFolderPtr = std::shared_ptr<platform::shell::Folder>;
using ShellResult = platform::shell::HResult;

/// A walk up the namespace that does not end; the message names the walk.
ORVO_DECLARE_EXCEPTION(ShellException, Exception);

ShellFolderPtr GetShellDesktopFolder();

/// False (out unchanged) when the folder cannot name the item.
bool GetShellDisplayName(const ShellFolderPtr& folder, const ItemIdList* relative, std::uint32_t flags, String& out);
/// A new list from the desktop, or null.
ItemIdList* GetShellAbsoluteIdList(const ShellFolderPtr& folder, const ItemIdList* relative);
String GetShellTypeName(const ItemIdList* absolute);
/// Icon theme names of the location, most specific first (the toolkit loads the icon; the flags
/// of the shell call have no meaning here).
std::vector<String> GetShellIcon(const ItemIdList* absolute, std::uint32_t flags = 0);
/// An empty text gives a null list and true; otherwise out is a new list or the result is false.
bool ParseShellPath(const String& text, ItemIdList*& out);

} // namespace orvo
