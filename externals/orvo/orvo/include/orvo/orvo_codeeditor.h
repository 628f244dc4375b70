#pragma once
// The external code editor: on Linux the "code" command on PATH.

#include "orvo/orvo_string.h"

namespace orvo {

/// The editor's program path, or an empty text when there is none.
String FindCodeEditor();

/// Opens the file at the line (a negative line for none); false when there is no editor or
/// it could not be started.
bool OpenInCodeEditor(const String& path, int line = -1);

} // namespace orvo
