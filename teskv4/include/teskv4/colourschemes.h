#pragma once
// Where colour schemes (".orvcs" files) are found: the pre-installed ones in the all-users
// program folder, the user's own in the per-user one, both in "colour_schemes".

#include <vector>

#include "orvo/orvo_string.h"

/// Appends the paths of the folder's "*.orvcs" files in the order of the listing; a missing
/// folder adds nothing.
void collectColourSchemeFiles(const orvo::String& folder, std::vector<orvo::String>& paths);

/// Not created: the program never writes into the all-users folder.
orvo::String preinstalledColourSchemesFolder();
/// The per-user program folder is created when missing.
orvo::String userColourSchemesFolder();

/// Every scheme file, the pre-installed ones first.
std::vector<orvo::String> listColourSchemes();

/// The file name without its extension and its dot.
orvo::String colourSchemeName(const orvo::String& path);
