#pragma once
// The undo history of the application. As a model, row 0 is the base state ("Original State")
// and row n the state after the n-th step. Used on the GUI thread only.

#include <cstdint>
#include <vector>

#include "orvo/orvo_model.h"
#include "orvo/orvo_undohandler.h"

namespace orvo {

class CommandHistory : public Model, public UndoHandler
{
public:
    CommandHistory();
    ~CommandHistory() override;

    /// The process-wide history, created on first use.
    static CommandHistory& instance();

    // UndoHandler
    void addListener(UndoListener* listener) override;
    void removeListener(UndoListener* listener) override;
    void clear() override;
    void undo() override;
    void redo() override;
    void add(Command* command) override;
    void beginMacro(MacroCommand* macro) override;
    void beginMacro(const String& name) override;
    void endMacro(const String& name) override;
    void endMacro() override;
    bool isMacroOpen() const override;
    bool isExecuting() const override;
    bool openPriorUndoMacro() override;
    void setIndex(unsigned index) override;
    unsigned index() const override;
    void truncateRedo() override;
    void combineUndo(unsigned from, const String& name) override;
    std::uint64_t stateId() const override;

    bool canUndo() const
    {
        return m_index != 0;
    }
    bool canRedo() const
    {
        return m_index < m_entries.size();
    }
    /// Moves the history to the row of the selection's first index.
    void goToSelection(const ModelSelection& selection);
    void beginNotifyScope();
    void endNotifyScope();

    void setIgnoreSetIndex(bool ignore)
    {
        m_ignoreSetIndex = ignore;
    }
    /// Misuse during execution throws instead of being ignored.
    void setStrict(bool strict)
    {
        m_strict = strict;
    }

    // Model
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    Variant data(const ModelIndex& index, int role = RoleDisplay) const override;
    std::uint32_t flags(const ModelIndex& index) const override;

    Signal<const ModelSelection&> currentChanged;

private:
    struct Entry
    {
        Command* command;
        std::uint64_t id;
    };
    class Scope;
    class Executing;

    void announce();
    void deleteEntriesFrom(std::size_t first);
    bool refused(const char* message);

    std::vector<Entry> m_entries;
    std::uint64_t m_serial = 0;
    std::uint64_t m_baseId = 0;
    std::vector<MacroCommand*> m_openMacros;
    unsigned m_index = 0;
    bool m_executing = false;
    bool m_ignoreSetIndex = false;
    bool m_strict = false;
    int m_scopeDepth = 0;
    std::vector<UndoListener*> m_listeners;
    int m_walkingListeners = 0;
    String m_baseLabel;
};

} // namespace orvo
