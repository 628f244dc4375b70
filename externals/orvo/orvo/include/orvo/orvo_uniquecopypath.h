#pragma once
// A free name for a copy of a file next to it: "report.tar.gz" becomes "report (1).tar.gz",
// "report (4).txt" becomes "report (5).txt", counting on until nothing exists at the path.

#include "orvo/orvo_string.h"

namespace orvo {

String UniqueCopyPath(const String& path);

} // namespace orvo
