#pragma once
// Undoable document changes. A command is applied by its user first and then handed to the
// undo history, which never runs it on add.

#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

class Command
{
public:
    virtual ~Command();
    virtual void redo() = 0;
    virtual void undo() = 0;
    /// True when this command absorbed `previous`, which the caller then deletes.
    virtual bool mergeWith(Command* previous);
    virtual void description(String& out) const = 0;
};

/// Many changes as one undo step.
class MacroCommand : public Command
{
public:
    explicit MacroCommand(const String& name = String());
    ~MacroCommand() override;
    MacroCommand(const MacroCommand&) = delete;
    MacroCommand& operator=(const MacroCommand&) = delete;

    void redo() override;
    void undo() override;
    /// Takes the commands of a previous macro in front of its own.
    bool mergeWith(Command* previous) override;
    void description(String& out) const override;

    virtual void add(Command* command);
    /// Removes and deletes every entry equal to the pointer.
    virtual void remove(Command* command);

    const String& name() const
    {
        return m_name;
    }
    void setName(const String& name)
    {
        m_name = name;
    }
    const std::vector<Command*>& commands() const
    {
        return m_commands;
    }
    /// Flattens nested macros and merges neighbours until nothing merges.
    void compact();
    /// Hands the commands over to the caller, leaving the macro empty.
    std::vector<Command*> takeCommands();

private:
    std::vector<Command*> m_commands;
    String m_name;
};

} // namespace orvo
