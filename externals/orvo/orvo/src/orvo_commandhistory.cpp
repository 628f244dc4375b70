#include "orvo/orvo_commandhistory.h"

#include <algorithm>
#include <stdexcept>

#include "orvo/orvo_command.h"
#include "orvo/orvo_exception.h"

namespace orvo {

class CommandHistory::Scope
{
public:
    explicit Scope(CommandHistory& h) : m_h(h)
    {
        m_h.beginNotifyScope();
    }
    ~Scope()
    {
        m_h.endNotifyScope();
    }

private:
    CommandHistory& m_h;
};

class CommandHistory::Executing
{
public:
    explicit Executing(CommandHistory& h) : m_h(h)
    {
        m_h.m_executing = true;
    }
    ~Executing()
    {
        m_h.m_executing = false;
    }

private:
    CommandHistory& m_h;
};

CommandHistory::CommandHistory() : m_baseLabel(translate(String("Original State")))
{
}

CommandHistory::~CommandHistory()
{
    clear();
    for (auto it = m_openMacros.rbegin(); it != m_openMacros.rend(); ++it)
        delete *it;
}

CommandHistory& CommandHistory::instance()
{
    static CommandHistory* history = [] {
        auto* h = new CommandHistory;
        h->addRef(); // the process keeps it
        return h;
    }();
    return *history;
}

void CommandHistory::announce()
{
    notifyChanged();
    ModelSelection current(createIndex(int(m_index), -1, ModelIndex::invalid()));
    currentChanged.emit(current);
}

bool CommandHistory::refused(const char* message)
{
    if (!m_executing)
        return false;
    if (m_strict)
        throw std::domain_error(message);
    return true;
}

void CommandHistory::beginNotifyScope()
{
    if (m_scopeDepth++ == 0) {
        ++m_walkingListeners;
        for (std::size_t i = 0; i < m_listeners.size(); ++i)
            if (m_listeners[i])
                m_listeners[i]->scopeOpened();
        if (--m_walkingListeners == 0)
            m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
    }
}

void CommandHistory::endNotifyScope()
{
    if (m_scopeDepth == 0)
        throw InternalException(String("Mismatched orvo::CommandHistory beginNotifyScope/endNotifyScope"));
    if (--m_scopeDepth == 0) {
        ++m_walkingListeners;
        for (std::size_t i = 0; i < m_listeners.size(); ++i)
            if (m_listeners[i])
                m_listeners[i]->scopeClosed();
        if (--m_walkingListeners == 0)
            m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
    }
}

void CommandHistory::addListener(UndoListener* listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CommandHistory::removeListener(UndoListener* listener)
{
    if (m_walkingListeners) {
        std::replace(m_listeners.begin(), m_listeners.end(), listener, static_cast<UndoListener*>(nullptr));
        return;
    }
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void CommandHistory::deleteEntriesFrom(std::size_t first)
{
    while (m_entries.size() > first) {
        delete m_entries.back().command;
        m_entries.pop_back();
    }
}

void CommandHistory::clear()
{
    Scope scope(*this);
    deleteEntriesFrom(0);
    m_index = 0;
    m_baseId = m_serial;
    announce();
}

void CommandHistory::undo()
{
    if (isMacroOpen() || m_index == 0)
        return;
    Scope scope(*this);
    --m_index;
    {
        Executing running(*this);
        m_entries[m_index].command->undo();
    }
    announce();
}

void CommandHistory::redo()
{
    if (isMacroOpen() || m_index >= m_entries.size())
        return;
    Scope scope(*this);
    ++m_index;
    {
        Executing running(*this);
        m_entries[m_index - 1].command->redo();
    }
    announce();
}

void CommandHistory::add(Command* command)
{
    if (m_executing) {
        delete command;
        refused("Cannot add undo command whilst executing commands");
        return;
    }
    if (!m_openMacros.empty()) {
        m_openMacros.back()->add(command);
        return;
    }
    if (m_index > 0 && !m_entries[m_index - 1].command) {
        m_entries[m_index - 1].command = command;
        return;
    }
    truncateRedo();
    m_entries.push_back({command, ++m_serial});
    ++m_index;
    announce();
}

void CommandHistory::beginMacro(MacroCommand* macro)
{
    if (refused("Cannot begin undo macro whilst executing commands"))
        return;
    if (std::find(m_openMacros.begin(), m_openMacros.end(), macro) != m_openMacros.end())
        throw std::domain_error("Macro is already in macros vector");
    m_openMacros.push_back(macro);
}

void CommandHistory::beginMacro(const String& name)
{
    auto* macro = new MacroCommand(name);
    const auto before = m_openMacros.size();
    try {
        beginMacro(macro);
    } catch (...) {
        delete macro;
        throw;
    }
    if (m_openMacros.size() == before)
        delete macro;
}

void CommandHistory::endMacro(const String& name)
{
    if (m_executing)
        return;
    if (!m_openMacros.empty())
        m_openMacros.back()->setName(name);
    endMacro();
}

void CommandHistory::endMacro()
{
    if (refused("Cannot end undo macro whilst executing commands"))
        return;
    if (!m_openMacros.empty()) {
        MacroCommand* macro = m_openMacros.back();
        m_openMacros.pop_back();
        if (macro->commands().empty()) {
            delete macro;
        } else {
            macro->compact();
            if (m_openMacros.empty()) {
                add(macro);
            } else {
                if (std::find(m_openMacros.begin(), m_openMacros.end(), macro) != m_openMacros.end())
                    throw std::domain_error("Macro is already in macros vector (2)");
                m_openMacros.back()->add(macro);
            }
        }
    }
    notifyChanged();
}

bool CommandHistory::isMacroOpen() const
{
    return !m_openMacros.empty();
}

bool CommandHistory::isExecuting() const
{
    return m_executing;
}

bool CommandHistory::openPriorUndoMacro()
{
    if (refused("Cannot openPriorUndoMacro whilst executing commands"))
        return false;
    if (!m_openMacros.empty() || m_index == 0)
        return false;
    auto* macro = dynamic_cast<MacroCommand*>(m_entries[m_index - 1].command);
    if (!macro)
        return false;
    m_entries[m_index - 1].command = nullptr;
    m_openMacros.push_back(macro);
    return true;
}

void CommandHistory::setIndex(unsigned target)
{
    if (m_ignoreSetIndex || target == m_index)
        return;
    if (!m_openMacros.empty()) {
        String d;
        m_openMacros.back()->description(d);
        throw Exception(String(translate(String("Undo Macro not closed: %1"))).arg(d));
    }
    Scope scope(*this);
    const unsigned limit = unsigned(m_entries.size());
    while (m_index < target && m_index < limit)
        redo();
    while (m_index > target)
        undo();
}

unsigned CommandHistory::index() const
{
    return m_index;
}

void CommandHistory::truncateRedo()
{
    Scope scope(*this);
    deleteEntriesFrom(m_index);
}

void CommandHistory::combineUndo(unsigned from, const String& name)
{
    if (from >= m_index)
        throw InternalException(String("CommandHistory::combineUndo: invalid index"));
    {
        Scope scope(*this);
        truncateRedo();
        auto* macro = new MacroCommand(name);
        for (unsigned i = from; i < m_index; ++i) {
            if (m_entries[i].command)
                macro->add(m_entries[i].command);
            m_entries[i].command = nullptr;
        }
        m_entries[from].command = macro;
        m_entries.resize(from + 1);
        m_index = from + 1;
        macro->compact();
    }
    announce();
}

std::uint64_t CommandHistory::stateId() const
{
    return m_index == 0 ? m_baseId : m_entries[m_index - 1].id;
}

void CommandHistory::goToSelection(const ModelSelection& selection)
{
    if (!selection.empty())
        setIndex(unsigned(std::max(0, selection.first().row())));
}

int CommandHistory::rowCount(const ModelIndex&) const
{
    return int(m_entries.size()) + 1;
}

String CommandHistory::text(const ModelIndex& index, int role) const
{
    if (role != RoleDisplay && role != RoleEdit)
        return String();
    const int row = index.row();
    if (row == 0)
        return m_baseLabel;
    if (row >= 1 && row <= int(m_entries.size()) && m_entries[row - 1].command) {
        String d;
        m_entries[row - 1].command->description(d);
        return d;
    }
    return String();
}

Variant CommandHistory::data(const ModelIndex& index, int role) const
{
    if (role == RoleDisplay || role == RoleEdit)
        return Variant(text(index, role));
    return Variant();
}

std::uint32_t CommandHistory::flags(const ModelIndex&) const
{
    return 5;
}

} // namespace orvo
