#include "orvo/orvo_gui_wx_helpidmap.h"

#include "orvo/orvo_dom.h"
#include "orvo/orvo_stringarg.h"

#include <wx/window.h>

#include <cwctype>
#include <vector>

namespace orvo {

namespace {

const DomElement* findResources(const DomNode& root)
{
    std::vector<const DomNode*> stack{&root};
    while (!stack.empty())
    {
        const DomNode* node = stack.back();
        stack.pop_back();
        if (const DomElement* e = node->asElement(); e && e->name() == L"resources")
            return e;
        if (const DomComposite* c = node->asComposite())
            for (auto it = c->children().rbegin(); it != c->children().rend(); ++it)
                stack.push_back(it->get());
    }
    return nullptr;
}

// The plain text of an element and everything below it; "br" gives a line break.
String plainText(const DomElement& element, bool translateTexts)
{
    String out;
    std::vector<const DomNode*> stack;
    for (auto it = element.children().rbegin(); it != element.children().rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty())
    {
        const DomNode* node = stack.back();
        stack.pop_back();
        if (const DomElement* e = node->asElement())
        {
            if (e->name() == L"br")
            {
                out += L"\n";
                continue;
            }
            for (auto it = e->children().rbegin(); it != e->children().rend(); ++it)
                stack.push_back(it->get());
        }
        else if (node->asText() || node->asCDATA())
        {
            // Only the texts directly inside the item's child are translated.
            const bool direct = node->parent() == &element;
            out += translateTexts && direct ? translate(node->text()) : node->text();
        }
    }
    return out;
}

int contextNumber(const String& text)
{
    int value = 0;
    bool negative = false;
    std::size_t i = 0;
    while (i < text.length() && std::iswspace(text[i]))
        ++i;
    if (i < text.length() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    for (; i < text.length() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    {
        if (value > 100000000)
            break;
        value = value * 10 + int(text[i] - L'0');
    }
    return negative ? -value : value;
}

HelpIdData readItem(const DomElement& item, bool translateTexts)
{
    bool found = false;
    const String id = item.attribute(L"id", found);
    if (!found)
        throw Exception(translate(L"Help system parse error: <item> is missing id attibute"));
    HelpIdData entry;
    entry.name = ToUtf8(id);
    for (const auto& child : item.children())
    {
        const DomElement* e = child->asElement();
        if (!e)
            continue;
        if (e->name() == L"title")
            entry.title = plainText(*e, translateTexts);
        else if (e->name() == L"tip")
            entry.tip = plainText(*e, translateTexts);
        else if (e->name() == L"status")
            entry.status = plainText(*e, translateTexts);
        else if (e->name() == L"help")
            entry.help = innerXml(*e);
        else if (e->name() == L"context")
            entry.contextId = contextNumber(plainText(*e, false));
    }
    return entry;
}

bool boolText(const String& text)
{
    const String t = ToLower(String(text).Trim(true).Trim(false));
    return !(t == L"false" || t == L"0" || t == L"no");
}

} // namespace

wxDEFINE_EVENT(ORVO_EVT_GET_HELP_ID, GetHelpIdEvent);

GetHelpIdEvent::GetHelpIdEvent() : wxEvent(0, ORVO_EVT_GET_HELP_ID)
{
}

void AssignHelpId(const HelpIdData& entry, wxWindow* window)
{
    if (!window)
        return;
    window->SetToolTip(entry.tip);
    if (!entry.title.empty())
        window->SetLabel(entry.title);
    const std::string name = entry.name;
    window->Bind(ORVO_EVT_GET_HELP_ID, [name](GetHelpIdEvent& event) { event.name = name; });
}

void AssignHelpId(const std::string& key, wxWindow* window)
{
    AssignHelpId(gui::wx::GetHelpId(key), window);
}

String GetWindowHelpId(wxWindow* window)
{
    if (!window)
        return String();
    GetHelpIdEvent event;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEventLocally(event);
    return FromUtf8(event.name);
}

} // namespace orvo

namespace orvo::gui::wx {

HelpIdMap& HelpIdMap::instance()
{
    static HelpIdMap map;
    return map;
}

HelpIdData* HelpIdMap::find(const std::string& key)
{
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

void HelpIdMap::merge(const HelpIdData& entry)
{
    HelpIdData* existing = find(entry.name);
    if (!existing)
    {
        m_entries.emplace(entry.name, entry);
        return;
    }
    if (!entry.title.empty())
        existing->title = entry.title;
    if (!entry.tip.empty())
        existing->tip = entry.tip;
    if (!entry.status.empty())
        existing->status = entry.status;
    if (!entry.help.empty())
        existing->help = entry.help;
    if (entry.contextId >= 0)
        existing->contextId = entry.contextId;
}

void HelpIdMap::load(const std::string& bytes)
{
    Dom dom;
    const DomParseResult parsed = dom.parse(FromUtf8(bytes));
    if (!parsed.ok)
        throw Exception(translate(L"Failed to parse help xml line %0 col %1").arg(parsed.line).arg(parsed.column).str());
    const DomElement* resources = findResources(dom.document());
    if (!resources)
        throw Exception(translate(L"Failed to parse help xml: resources section not found"));
    bool found = false;
    const String translateAttr = resources->attribute(L"translate", found);
    const bool translateTexts = !found || boolText(translateAttr);
    for (const auto& child : resources->children())
    {
        const DomElement* item = child->asElement();
        if (item && item->name() == L"item")
            merge(readItem(*item, translateTexts));
    }
}

HelpIdData& HelpIdMap::registerKey(const std::string& key)
{
    HelpIdData& entry = m_entries[key];
    if (entry.name.empty())
        entry.name = key;
    return entry;
}

HelpIdData& RegisterHelpId(const std::string& key)
{
    return HelpIdMap::instance().registerKey(key);
}

HelpIdData& GetHelpId(const std::string& key)
{
    HelpIdData* entry = HelpIdMap::instance().find(key);
    if (!entry)
        throw HelpIdNotFoundException(translate(L"Help ID not found: %0").arg(FromUtf8(key)).str());
    return *entry;
}

} // namespace orvo::gui::wx
