#pragma once
// The interface of an undo history, and the listener told when a group of changes begins and ends.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvo {

class Command;
class MacroCommand;

class UndoListener
{
public:
    virtual ~UndoListener();
    virtual void scopeOpened() = 0;
    virtual void scopeClosed() = 0;
};

class UndoHandler
{
public:
    virtual ~UndoHandler();
    virtual void addListener(UndoListener* listener) = 0;
    virtual void removeListener(UndoListener* listener) = 0;
    virtual void clear() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void add(Command* command) = 0;
    virtual void beginMacro(MacroCommand* macro) = 0;
    virtual void beginMacro(const String& name) = 0;
    virtual void endMacro(const String& name) = 0;
    virtual void endMacro() = 0;
    virtual bool isMacroOpen() const = 0;
    virtual bool isExecuting() const = 0;
    virtual bool openPriorUndoMacro();
    virtual void setIndex(unsigned index);
    virtual unsigned index() const;
    virtual void truncateRedo() = 0;
    virtual void combineUndo(unsigned from, const String& name);
    virtual std::uint64_t stateId() const = 0;
};

} // namespace orvo
