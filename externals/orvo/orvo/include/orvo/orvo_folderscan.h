#pragma once
// Folder scans for files matching wildcard patterns, names that do not exist yet, and
// temporary files.

#include <atomic>
#include <functional>
#include <list>

#include "orvo/orvo_string.h"

namespace orvo {

struct ScanOptions
{
    /// Also every subfolder, depth first; the files of a folder come before its subfolders'.
    bool recursive = false;
    /// Owned by the caller, may be cleared from another thread; while false the scan stops
    /// and fails.
    const std::atomic<bool>* keepRunning = nullptr;
    String folder;
    std::function<void(const String&)> errorReporter;
    /// Called for every entry handled and before each subfolder is entered.
    std::function<void()> tick;
};

/// Appends the full paths of the matching files (patterns separated by ';') to the result;
/// false, with the result unchanged, when the scan was stopped or the folder was not found.
bool ScanFolder(ScanOptions options, const String& patterns, std::list<String>& result);

/// log.txt -> log000.txt, log005.txt -> log006.txt: the first that does not exist.
String MakeUniqueFileName(const String& path);
/// layout.x -> layout (1).x, layout (3).x -> layout (4).x: the first that does not exist.
String MakeUniqueCopyName(const String& path);

/// The temporary folder, with its trailing separator.
String GetTempFolder();
/// Creates a new empty file in the folder (the temporary folder when empty); throws
/// WinApiException when it cannot.
String GenerateTemporaryFileName(const String& prefix, const String& folder = String());
/// The same in an existing subfolder of the temporary folder.
String GenerateTemporaryFileNameSubDir(const String& prefix, const String& subfolder);

} // namespace orvo
