#pragma once
// Moving dropped files into a folder, and the path tests that decide whether a drop moves
// anything. A move never replaces an item that already exists in the target folder.

#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

/// Both name the same existing item (links followed), or, when either is missing, the same
/// normalised text.
bool ArePathsEquivalent(const String& a, const String& b);
/// The path is the ancestor itself or lies below it.
bool IsPathOrAncestor(const String& ancestor, const String& path);
/// Whether dropping the files onto the folder moves them: not when the folder is empty, when the
/// first file already lies in the folder, or when it is the folder or one of its parents.
bool DropMovesIntoFolder(const std::vector<String>& files, const String& folder);
/// Moves each file or folder into the folder under its own name (across file systems by copy
/// and removal). An item whose name is taken in the folder stays where it is. True when every
/// item was moved.
bool MoveFilesToFolder(const std::vector<String>& files, const String& folder);

} // namespace orvo
