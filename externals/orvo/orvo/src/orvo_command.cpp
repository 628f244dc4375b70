#include "orvo/orvo_command.h"

#include <algorithm>

namespace orvo {

Command::~Command() = default;

bool Command::mergeWith(Command*)
{
    return false;
}

MacroCommand::MacroCommand(const String& name) : m_name(name)
{
}

MacroCommand::~MacroCommand()
{
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it)
        delete *it;
}

void MacroCommand::redo()
{
    for (Command* c : m_commands)
        c->redo();
}

void MacroCommand::undo()
{
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it)
        (*it)->undo();
}

bool MacroCommand::mergeWith(Command* previous)
{
    if (!previous || typeid(*previous) != typeid(MacroCommand))
        return false;
    auto* prev = static_cast<MacroCommand*>(previous);
    m_commands.insert(m_commands.begin(), prev->m_commands.begin(), prev->m_commands.end());
    prev->m_commands.clear();
    return true;
}

void MacroCommand::description(String& out) const
{
    if (!m_name.empty() || m_commands.empty()) {
        out = m_name;
        return;
    }
    m_commands[0]->description(out);
    if (m_commands.size() >= 2) {
        String second;
        m_commands[1]->description(second);
        out.append(L", ");
        out.append(second);
    }
    if (m_commands.size() >= 3)
        out.append(L", ...");
}

void MacroCommand::add(Command* command)
{
    m_commands.push_back(command);
}

void MacroCommand::remove(Command* command)
{
    const auto n = std::count(m_commands.begin(), m_commands.end(), command);
    m_commands.erase(std::remove(m_commands.begin(), m_commands.end(), command), m_commands.end());
    if (n)
        delete command;
}

std::vector<Command*> MacroCommand::takeCommands()
{
    std::vector<Command*> out;
    out.swap(m_commands);
    return out;
}

void MacroCommand::compact()
{
    for (;;) {
        if (m_commands.empty())
            return;
        const bool nested = std::any_of(m_commands.begin(), m_commands.end(),
                                        [](Command* c) { return dynamic_cast<MacroCommand*>(c) != nullptr; });
        if (nested) {
            std::vector<Command*> flat;
            for (Command* c : m_commands) {
                if (m_name.empty()) {
                    String d;
                    c->description(d);
                    if (!d.empty())
                        m_name = d;
                }
                if (auto* m = dynamic_cast<MacroCommand*>(c)) {
                    m->compact();
                    for (Command* inner : m->takeCommands())
                        flat.push_back(inner);
                    delete m;
                } else {
                    flat.push_back(c);
                }
            }
            m_commands.swap(flat);
        }
        if (m_commands.size() <= 1)
            return;
        bool merged = false;
        std::size_t r = m_commands.size() - 1;
        for (std::size_t q = m_commands.size() - 1; q-- > 0;) {
            if (m_commands[r]->mergeWith(m_commands[q])) {
                delete m_commands[q];
                m_commands[q] = nullptr;
                merged = true;
            } else {
                r = q;
            }
        }
        m_commands.erase(std::remove(m_commands.begin(), m_commands.end(), nullptr), m_commands.end());
        if (!merged)
            return;
    }
}

} // namespace orvo
