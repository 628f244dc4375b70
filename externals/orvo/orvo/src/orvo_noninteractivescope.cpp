#include "orvo/orvo_noninteractivescope.h"

#include <mutex>

#include "orvo/orvo_filesystem.h"

namespace orvo::gui::wx::msgbox {

namespace {

thread_local int t_depth = 0;

// Written on the GUI thread by the boxes, but the outermost scope of any thread empties it.
std::mutex& messageMutex()
{
    static std::mutex mutex;
    return mutex;
}

String& message()
{
    static String text;
    return text;
}

} // namespace

NonInteractiveScope::NonInteractiveScope()
{
    if (t_depth == 0)
        SetLastNonInteractiveMessage(String());
    ++t_depth;
}

NonInteractiveScope::~NonInteractiveScope()
{
    --t_depth;
}

int NonInteractiveDepth()
{
    return t_depth;
}

String LastNonInteractiveMessage()
{
    std::lock_guard lock(messageMutex());
    return message();
}

void SetLastNonInteractiveMessage(const String& text)
{
    std::lock_guard lock(messageMutex());
    message() = text;
}

bool CheckOverwriteAllowed(const String& path, unsigned options, const std::function<bool(const String& question)>& askYes)
{
    if (NonInteractiveDepth() == 0 || !PathExists(path))
        return true;
    if (!(options & OverwriteAllow))
    {
        SetLastNonInteractiveMessage(translate(L"File already exists and overwrites are not allowed by the file options "
                                               L"(OverwriteAllow == false).\n") +
                                     path);
        return false;
    }
    if (options & OverwriteSilent)
        return true;
    const String question = String(translate(L"Save Project: Overwrite file?\n%0")).arg(path).str();
    if (askYes && askYes(question))
        return true;
    if (LastNonInteractiveMessage().empty())
        SetLastNonInteractiveMessage(translate(L"User did not allow file overwrite."));
    return false;
}

} // namespace orvo::gui::wx::msgbox
