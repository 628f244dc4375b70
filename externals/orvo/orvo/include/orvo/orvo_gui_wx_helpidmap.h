#pragma once
// UI text keys: one process-wide registry maps each key ("Dialog/control") to the texts of its
// control (title, tool tip, status text, help) and a context-help id, read from help index
// files. Windows bound to a key answer GetHelpIdEvent with it.

#include <wx/event.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_string.h"

class wxWindow;

namespace orvo {

struct HelpIdData
{
    std::string name;
    String title;
    String tip;
    String status;
    /// May hold HTML markup.
    String help;
    /// -1 when none.
    int contextId = -1;
};

class HelpIdNotFoundException : public Exception
{
public:
    explicit HelpIdNotFoundException(const String& message) : Exception(message) {}
};

/// Asks a window for its key; the window fills in name.
class GetHelpIdEvent : public wxEvent
{
public:
    GetHelpIdEvent();
    wxEvent* Clone() const override
    {
        return new GetHelpIdEvent(*this);
    }
    std::string name;
};

wxDECLARE_EVENT(ORVO_EVT_GET_HELP_ID, GetHelpIdEvent);

/// Sets the window's tool tip and (when not empty) its label and binds the key answer.
void AssignHelpId(const HelpIdData& entry, wxWindow* window);
void AssignHelpId(const std::string& key, wxWindow* window);
/// The key a window answers with; empty when it has none.
String GetWindowHelpId(wxWindow* window);

} // namespace orvo

namespace orvo::gui::wx {

class HelpIdMap
{
public:
    /// The process-wide registry.
    static HelpIdMap& instance();

    HelpIdData* find(const std::string& key);
    /// Non-empty texts of the entry replace the stored ones; a context id of 0 or more too.
    void merge(const HelpIdData& entry);
    /// Merges every item of a help index in document order; entries merged before an error stay.
    void load(const std::string& bytes);
    HelpIdData& registerKey(const std::string& key);
    std::size_t size() const
    {
        return m_entries.size();
    }

private:
    std::map<std::string, HelpIdData> m_entries;
};

/// The entry of the key, inserted with empty texts when it is new; never throws.
HelpIdData& RegisterHelpId(const std::string& key);
/// Throws HelpIdNotFoundException "Help ID not found: %0" for a key nobody registered.
HelpIdData& GetHelpId(const std::string& key);

} // namespace orvo::gui::wx
