#pragma once
// While a thread is inside a NonInteractiveScope (an automation call), the error and warning
// boxes of that thread show nothing: their text becomes the last non-interactive message and
// they answer with the cancel id. Scopes nest per thread; other threads are not affected.

#include <functional>

#include "orvo/orvo_string.h"

namespace orvo::gui::wx::msgbox {

class NonInteractiveScope
{
public:
    /// The outermost scope of a thread empties the last non-interactive message.
    NonInteractiveScope();
    ~NonInteractiveScope();
    NonInteractiveScope(const NonInteractiveScope&) = delete;
    NonInteractiveScope& operator=(const NonInteractiveScope&) = delete;
};

/// The number of scopes alive on the calling thread.
int NonInteractiveDepth();

/// One text for the whole process: what a suppressed box or a refused overwrite recorded.
String LastNonInteractiveMessage();
void SetLastNonInteractiveMessage(const String& text);

/// Automation file option bits that the overwrite check reads.
enum OverwriteOptions : unsigned {
    OverwriteAllow = 0x1,
    OverwriteSilent = 0x2,
};

/// Whether a caller may write the path. Interactive threads and free paths always may; inside a
/// scope the options decide, and when they ask for a question, askYes shows it (true for Yes).
bool CheckOverwriteAllowed(const String& path, unsigned options, const std::function<bool(const String& question)>& askYes);

} // namespace orvo::gui::wx::msgbox
