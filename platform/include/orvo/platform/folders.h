#pragma once
// Where Windows' special folders live here: the XDG base directories and user folders.

#include <string>

namespace orvo::platform {

/// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
std::string configHome();
/// The first entry of $XDG_CONFIG_DIRS, or /etc/xdg.
std::string firstConfigDir();
/// $XDG_DATA_HOME, or ~/.local/share.
std::string dataHome();
/// A user folder as `xdg-user-dir` reports it (read from user-dirs.dirs in configHome()),
/// or ~/<fallback> when the file does not name it. name is e.g. "DOCUMENTS" or "DOWNLOAD".
std::string userDir(const std::string& name, const std::string& fallback);
/// $TMPDIR, or /tmp, always with a trailing '/'.
std::string tempFolder();
/// The running program's executable; empty when it cannot be read.
std::string modulePath();
std::string homeFolder();

} // namespace orvo::platform
