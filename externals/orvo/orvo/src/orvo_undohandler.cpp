#include "orvo/orvo_undohandler.h"

#include "orvo/orvo_exception.h"

namespace orvo {

UndoListener::~UndoListener() = default;
UndoHandler::~UndoHandler() = default;

bool UndoHandler::openPriorUndoMacro()
{
    return false;
}

void UndoHandler::setIndex(unsigned)
{
    throw InternalException(String("UndoHandler: Unsupported operation"));
}

unsigned UndoHandler::index() const
{
    return 0;
}

void UndoHandler::combineUndo(unsigned, const String&)
{
    throw InternalException(String("UndoHandler: Unsupported operation"));
}

} // namespace orvo
