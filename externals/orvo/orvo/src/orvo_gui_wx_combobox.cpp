#include "orvo/orvo_gui_wx_combobox.h"

#include <wx/dc.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cwctype>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

std::u16string units(const String& text)
{
    std::u16string out;
    out.reserve(text.length());
    for (wxUniChar c : text)
        out.push_back(char16_t(c.GetValue() & 0xFFFF));
    return out;
}

/// The text up to the space that ends its n-th word (whole when it has fewer words).
String firstWords(const String& text, int n)
{
    int words = 0;
    bool inWord = false;
    for (std::size_t i = 0; i < text.length(); ++i)
    {
        const bool space = text[i] == ' ';
        if (!space && !inWord)
        {
            inWord = true;
            ++words;
        }
        else if (space && inWord)
        {
            inWord = false;
            if (words == n)
                return String(text.substr(0, i));
        }
    }
    return text;
}

int wordCount(const String& text)
{
    int words = 0;
    bool inWord = false;
    for (wxUniChar c : text)
    {
        const bool space = c == ' ';
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

int s_wheelAccumulator = 0;

/// Key-down codes of letters are upper case; the buffer of the incremental search wants what
/// was typed.
int TypedCharacter(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key >= 'A' && key <= 'Z' && !event.ShiftDown())
        return key - 'A' + 'a';
    return key;
}

} // namespace

ComboFaceColours ComputeComboFaceColours(const wxColour& background, const wxColour& foreground, bool enabled,
                                         unsigned state)
{
    ComboFaceColours c;
    c.background = background;
    c.text = enabled ? foreground : GetSystemColour(wxSYS_COLOUR_GRAYTEXT);
    c.border = GetSystemColour(wxSYS_COLOUR_BTNSHADOW);
    c.arrow = c.border;
    c.buttonBackground = c.background;
    if (state & kComboFocused)
    {
        c.border = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
        c.arrow = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
    }
    if (state & kComboOpen)
    {
        c.background = c.border;
        c.arrow = GetSystemColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        c.buttonBackground = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
    }
    else if (state & kComboHot)
    {
        c.background = c.border;
        c.arrow = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
    }
    return c;
}

void DrawComboFace(wxDC& dc, const wxSize& client, const ComboFaceColours& colours, const String& value,
                   const String& hint, int buttonWidth, int charWidth, bool border)
{
    dc.SetBackground(wxBrush(colours.background));
    dc.Clear();
    const bool showHint = value.empty();
    const wxString& text = showHint ? static_cast<const wxString&>(hint) : static_cast<const wxString&>(value);
    if (!text.empty())
    {
        dc.SetTextForeground(showHint ? GetSystemColour(wxSYS_COLOUR_GRAYTEXT) : colours.text);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, charWidth, (client.y - extent.y) / 2);
    }
    const wxRect button(client.x - buttonWidth, 0, buttonWidth, client.y);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colours.buttonBackground));
    dc.DrawRectangle(button);
    if (border)
    {
        dc.SetPen(wxPen(colours.border));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(client));
    }
    const int b = buttonWidth / 4;
    if (b > 0)
    {
        const wxPoint arrow[] = {{0, 0}, {2 * b, 0}, {b, b}};
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colours.arrow));
        dc.DrawPolygon(3, arrow, button.x + b, (client.y - b) / 2);
    }
}

int ComboEditDistance(const std::u16string& a, const std::u16string& b)
{
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (std::size_t i = 1; i <= a.size(); ++i)
    {
        int diagonal = row[0];
        row[0] = int(i);
        for (std::size_t j = 1; j <= b.size(); ++j)
        {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

int ComboBestMatch(const std::vector<String>& entries, const String& typed)
{
    const int words = wordCount(typed);
    const std::u16string wanted = units(typed);
    int best = -1, bestDistance = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const int distance = ComboEditDistance(wanted, units(firstWords(entries[i], words)));
        if (best < 0 || distance < bestDistance)
        {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

int ComboFindByInitial(const std::vector<String>& entries, int current, int keyCode)
{
    const int n = int(entries.size());
    const char16_t key = char16_t(keyCode & 0xFFFF);
    for (int k = 1; k <= n; ++k)
    {
        const int i = current < 0 ? k - 1 : (current + k) % n;
        const String& text = entries[i];
        if (!text.empty() && char16_t(text[0].GetValue() & 0xFFFF) == key)
            return i;
    }
    return ComboBestMatch(entries, String(wxString(wxUniChar(key))));
}

int ComboStepIndex(int count, int current, int delta)
{
    if (count < 1)
        return -1;
    return std::clamp(current + delta, 0, count - 1);
}

int ComboWheelSteps(int rotation, int delta)
{
    if (delta <= 0)
        return 0;
    s_wheelAccumulator += rotation;
    if (std::abs(s_wheelAccumulator) < delta)
        return 0;
    const int steps = s_wheelAccumulator / delta;
    s_wheelAccumulator -= steps * delta;
    return -steps;
}

int ComboTypeAhead::onKey(const std::vector<String>& entries, int current, int keyCode, long timeStamp, int typed)
{
    if (typed == 0)
        typed = keyCode;
    if (timeStamp < lastKeyTime)
        lastKeyTime = timeStamp;
    int found = -1;
    if (keyCode >= 0 && keyCode <= 255 && std::iswprint(wint_t(keyCode)))
    {
        if (incremental)
        {
            if (timeStamp - lastKeyTime > kTimeoutMs)
                buffer.clear();
            buffer += wxUniChar(typed);
            found = ComboBestMatch(entries, buffer);
        }
        else
            found = ComboFindByInitial(entries, current, keyCode);
    }
    lastKeyTime = timeStamp;
    return found;
}

// ---------------------------------------------------------------------------------------------

void ListViewComboPopup::Init()
{
    m_current = -1;
    m_second = -1;
    m_hover = -1;
}

bool ListViewComboPopup::Create(wxWindow* parent)
{
    if (!wxListBox::Create(parent, 1, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE, wxDefaultValidator,
                           "listBox"))
        return false;
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    Bind(wxEVT_MOTION, &ListViewComboPopup::onMotion, this);
    Bind(wxEVT_LEFT_DOWN, &ListViewComboPopup::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ListViewComboPopup::onLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &ListViewComboPopup::onKeyDown, this);
    return true;
}

void ListViewComboPopup::setCurrentIndex(int index)
{
    m_current = index;
    if (index < 0)
        SetSelection(wxNOT_FOUND);
    else if (index < int(GetCount()))
        SetSelection(index);
}

void ListViewComboPopup::SetStringValue(const wxString& value)
{
    const int found = FindString(value, true);
    setCurrentIndex(found);
    m_hover = found;
}

wxString ListViewComboPopup::GetStringValue() const
{
    return m_current >= 0 && m_current < int(GetCount()) ? GetString(m_current) : wxString();
}

wxSize ListViewComboPopup::GetAdjustedSize(int minWidth, int, int maxHeight)
{
    const wxSize best = GetBestSize();
    return wxSize(std::max(minWidth, best.x), std::min(best.y, maxHeight));
}

void ListViewComboPopup::onMotion(wxMouseEvent& event)
{
    const int hit = HitTest(event.GetPosition());
    if (hit != wxNOT_FOUND)
    {
        SetSelection(hit);
        m_hover = hit;
    }
    event.Skip();
}

void ListViewComboPopup::onLeftDown(wxMouseEvent& event)
{
    const int hit = HitTest(event.GetPosition());
    if (hit != wxNOT_FOUND)
        m_hover = hit;
    if (m_hover >= 0)
        SetSelection(m_hover);
    event.Skip();
}

void ListViewComboPopup::onLeftUp(wxMouseEvent&)
{
    pick();
}

void ListViewComboPopup::pick()
{
    if (m_hover >= 0 && m_hover < int(GetCount()))
        m_current = m_hover;
    GuardedObject* owner = dynamic_cast<GuardedObject*>(GetComboCtrl());
    GuardedPtr<GuardedObject> alive(owner);
    Dismiss();
    if (owner && !alive)
        return;
    selectionMade.emit();
}

void ListViewComboPopup::onKeyDown(wxKeyEvent& event)
{
    if (event.HasAnyModifiers())
    {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode())
    {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (m_hover >= 0)
            SetSelection(m_hover);
        pick();
        return;
    case WXK_UP:
    case WXK_DOWN: {
        const int target = ComboStepIndex(int(GetCount()), GetSelection(), event.GetKeyCode() == WXK_UP ? -1 : 1);
        if (target >= 0)
        {
            SetSelection(target);
            m_hover = target;
        }
        return;
    }
    default:
        event.Skip();
    }
}

// ---------------------------------------------------------------------------------------------

/// The combo control pushes input handlers of its own that answer the keys; this one sits on
/// top of them so the library's key rules come first.
class ComboBox::KeyFilter : public wxEvtHandler
{
public:
    explicit KeyFilter(ComboBox* combo) : m_combo(combo)
    {
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { m_combo->onKeyDown(event); });
    }

private:
    ComboBox* m_combo;
};

ComboBox::ComboBox(wxWindow* parent, long style)
{
    wxComboCtrl::Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                        DarkThemeBorderStyle(style) | wxTE_PROCESS_ENTER, wxDefaultValidator, "comboBox");
    m_popup = new ListViewComboPopup();
    SetPopupControl(m_popup);
    m_popup->SetBackgroundColour(GetBackgroundColour());
    m_popup->SetForegroundColour(GetForegroundColour());
    m_popup->selectionMade.connect(this, &ComboBox::synchroniseSelection);
    if (App::isDarkTheme())
    {
        SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
        if (wxTextCtrl* text = GetTextCtrl())
        {
            text->SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
            text->SetForegroundColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
        }
        else
        {
            SetBackgroundStyle(wxBG_STYLE_PAINT);
            Bind(wxEVT_PAINT, &ComboBox::onPaintFace, this);
        }
    }
    else
        SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    m_keyFilter = new KeyFilter(this);
    PushEventHandler(m_keyFilter);
    Bind(wxEVT_MOUSEWHEEL, &ComboBox::onWheel, this);
    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        synchroniseSelection();
        event.Skip();
    });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        Refresh();
        postRepaint();
        event.Skip();
    });
    if (wxTextCtrl* text = GetTextCtrl())
    {
        text->Bind(wxEVT_TEXT_ENTER, &ComboBox::onEnter, this);
        text->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
            postRepaint();
            event.Skip();
        });
    }
    else
        Bind(wxEVT_TEXT_ENTER, &ComboBox::onEnter, this);
    m_repaint.connect([this] {
        Refresh();
        Update();
    });
    postRepaint();
}

ComboBox::ComboBox(wxWindow* parent, long style, const String& value, const wxArrayString& items)
    : ComboBox(parent, style)
{
    append(items);
    setValue(value);
}

ComboBox::~ComboBox()
{
    if (m_keyFilter)
    {
        RemoveEventHandler(m_keyFilter);
        delete m_keyFilter;
    }
}

std::vector<String> ComboBox::entries() const
{
    std::vector<String> out;
    for (unsigned i = 0; i < m_popup->GetCount(); ++i)
        out.emplace_back(m_popup->GetString(i));
    return out;
}

int ComboBox::getCount() const
{
    return int(m_popup->GetCount());
}

String ComboBox::getString(int index) const
{
    return index >= 0 && index < getCount() ? String(m_popup->GetString(index)) : String();
}

void* ComboBox::getClientData(int index) const
{
    if (index < 0 || index >= getCount() || !m_popup->HasClientUntypedData())
        return nullptr;
    return m_popup->GetClientData(index);
}

void ComboBox::setClientData(int index, void* data)
{
    if (index >= 0 && index < getCount())
        m_popup->SetClientData(index, data);
}

void ComboBox::append(const wxArrayString& items)
{
    for (const wxString& item : items)
        append(String(item), nullptr);
}

void ComboBox::append(const String& item, void* data)
{
    m_popup->Append(item, data);
}

int ComboBox::getSelection() const
{
    return m_popup->currentIndex();
}

void ComboBox::setSelection(int index)
{
    if (index == m_popup->currentIndex() && index == m_lastSelection)
        return;
    if (index >= getCount())
        return;
    if (index < 0)
    {
        m_popup->setCurrentIndex(-1);
        SetText(wxString());
    }
    else
    {
        m_popup->setCurrentIndex(index);
        SetText(m_popup->GetString(index));
    }
    synchroniseSelection();
}

bool ComboBox::setSelectionByData(void* value)
{
    const int current = getSelection();
    if (current >= 0 && getClientData(current) == value)
        return true;
    for (int i = 0; i < getCount(); ++i)
        if (getClientData(i) == value)
        {
            setSelection(i);
            return true;
        }
    return false;
}

void ComboBox::setValue(const String& text)
{
    const String previous = getValue();
    m_popup->SetStringValue(text);
    if (HasFlag(wxCB_READONLY))
    {
        SetText(m_popup->GetStringValue());
        if (m_popup->currentIndex() != m_lastSelection)
        {
            m_lastSelection = m_popup->currentIndex();
            onSelected(m_lastSelection);
        }
        return;
    }
    if (wxTextCtrl* entry = GetTextCtrl())
        entry->ChangeValue(text);
    else
        SetText(text);
    if (m_popup->currentIndex() < 0)
        m_lastSelection = -1;
    else
        m_lastSelection = m_popup->currentIndex();
    if (text != previous)
        onSelected(m_lastSelection);
}

void ComboBox::clear()
{
    m_popup->Clear();
    m_popup->setCurrentIndex(-1);
    m_lastSelection = -1;
    if (wxTextCtrl* entry = GetTextCtrl())
        entry->ChangeValue(wxString());
    else
        SetText(wxString());
}

String ComboBox::getValue() const
{
    return String(GetValue());
}

void ComboBox::setHint(const String& hint)
{
    m_hint = hint;
    SetHint(hint);
    Refresh();
}

wxSize ComboBox::itemFittingSize() const
{
    int widest = 0;
    for (const String& text : entries())
        widest = std::max(widest, GetTextExtent(text).x);
    const int arrow = wxSystemSettings::GetMetric(wxSYS_VSCROLL_ARROW_X, this);
    wxClientDC dc(const_cast<ComboBox*>(this));
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return wxSize(widest + std::max(arrow, 0) + 8, dc.GetCharHeight() + 8);
}

void ComboBox::fitMinSizeToItems()
{
    SetMinSize(itemFittingSize());
}

void ComboBox::fitInitialSizeToItems()
{
    SetInitialSize(itemFittingSize());
}

void ComboBox::enableDoubleClickCycling()
{
    if (m_doubleClickBound)
        return;
    m_doubleClickBound = true;
    wxWindow* target = GetTextCtrl() ? static_cast<wxWindow*>(GetTextCtrl()) : this;
    target->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { selectNextWrapping(); });
}

void ComboBox::selectNextWrapping()
{
    const int n = getCount();
    if (n < 1)
        return;
    if (getSelection() == n - 1)
        setSelection(0);
    else
        moveSelection(1);
}

void ComboBox::moveSelection(int delta)
{
    const int target = ComboStepIndex(getCount(), getSelection(), delta);
    if (target >= 0)
        setSelection(target);
}

unsigned ComboBox::drawState() const
{
    unsigned state = 0;
    const wxPoint mouse = ScreenToClient(wxGetMousePosition());
    if (wxRect(GetClientSize()).Contains(mouse))
        state |= kComboHot;
    if (IsPopupShown())
        state |= kComboOpen;
    for (wxWindow* focus = FindFocus(); focus; focus = focus->GetParent())
        if (focus == this)
        {
            state |= kComboFocused;
            break;
        }
    return state;
}

bool ComboBox::Show(bool show)
{
    if (!wxComboCtrl::Show(show))
        return false;
    if (show)
        postRepaint();
    return true;
}

void ComboBox::onSelected(int index)
{
    GuardedPtr<ComboBox> self(this);
    selectionChanged.emit(index);
    if (!self)
        return;
    textSelected.emit(getValue());
    if (!self)
        return;
    itemSelected.emit(getValue(), getClientData(getSelection()));
}

void ComboBox::synchroniseSelection()
{
    const int selection = m_popup->currentIndex();
    if (selection == m_lastSelection)
        return;
    m_lastSelection = selection;
    if (selection >= 0 && GetValue() != m_popup->GetString(selection))
        SetText(m_popup->GetString(selection));
    onSelected(selection);
}

void ComboBox::onEnter(wxCommandEvent&)
{
    if (enterPressed.hasSlots())
    {
        enterPressed.emit();
        return;
    }
    Navigate(wxNavigationKeyEvent::IsForward);
}

void ComboBox::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (HasFlag(wxCB_READONLY))
    {
        const int found = m_typeAhead.onKey(entries(), getSelection(), key, event.GetTimestamp(), TypedCharacter(event));
        if (found >= 0)
        {
            setSelection(found);
            return;
        }
    }
    switch (key)
    {
    case WXK_TAB:
        if (event.GetModifiers() != wxMOD_NONE && event.GetModifiers() != wxMOD_SHIFT)
            return;
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (GetTextCtrl() && !IsPopupShown())
        {
            // The text part's own Enter rule (emit, or move on like Tab) runs on text-enter.
            event.Skip();
            return;
        }
        if (m_popup->currentIndex() >= 0)
            m_popup->SetSelection(m_popup->currentIndex());
        if (IsPopupShown())
            return;
        enterPressed.emit();
        return;
    case WXK_UP:
        moveSelection(-1);
        return;
    case WXK_DOWN:
        if (event.GetModifiers() == wxMOD_ALT)
            Popup();
        else
            moveSelection(1);
        return;
    default:
        event.Skip();
    }
}

void ComboBox::onWheel(wxMouseEvent& event)
{
    const int steps = ComboWheelSteps(event.GetWheelRotation(), event.GetWheelDelta());
    if (steps != 0)
        moveSelection(steps);
}

void ComboBox::onPaintFace(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetFont(GetFont());
    const ComboFaceColours colours =
        ComputeComboFaceColours(GetBackgroundColour(), GetForegroundColour(), IsEnabled(), drawState());
    DrawComboFace(dc, GetClientSize(), colours, getValue(), m_hint, GetButtonSize().x, GetCharWidth(),
                  GetBorder() != wxBORDER_NONE);
}

void ComboBox::postRepaint()
{
    App::postDelegate(m_repaint);
}

// ---------------------------------------------------------------------------------------------

ComboBoxNative::ComboBoxNative(wxWindow* parent, long style)
{
    wxComboBox::Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr, style,
                       wxDefaultValidator, "comboBox");
    setup();
}

ComboBoxNative::ComboBoxNative(wxWindow* parent, long style, const String& value, const wxArrayString& items)
{
    wxComboBox::Create(parent, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, items, style, wxDefaultValidator,
                       "comboBox");
    setup();
}

void ComboBoxNative::setup()
{
    if (App::isDarkTheme())
    {
        SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
    }
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
        synchroniseSelection();
        event.Skip();
    });
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        if (enterPressed.hasSlots())
            enterPressed.emit();
        else
            Navigate(wxNavigationKeyEvent::IsForward);
    });
    Bind(wxEVT_KEY_DOWN, &ComboBoxNative::onKeyDown, this);
}

std::vector<String> ComboBoxNative::entries() const
{
    std::vector<String> out;
    for (unsigned i = 0; i < GetCount(); ++i)
        out.emplace_back(GetString(i));
    return out;
}

int ComboBoxNative::getCount() const
{
    return int(GetCount());
}

String ComboBoxNative::getString(int index) const
{
    return index >= 0 && index < getCount() ? String(GetString(index)) : String();
}

void* ComboBoxNative::getClientData(int index) const
{
    if (index < 0 || index >= getCount() || !HasClientUntypedData())
        return nullptr;
    return GetClientData(index);
}

void ComboBoxNative::setClientData(int index, void* data)
{
    if (index >= 0 && index < getCount())
        SetClientData(index, data);
}

void ComboBoxNative::append(const String& item, void* data)
{
    Append(item, data);
}

void ComboBoxNative::setSelection(int index)
{
    if (index >= getCount())
        return;
    if (index == GetSelection() && index == m_lastSelection)
        return;
    SetSelection(index < 0 ? wxNOT_FOUND : index);
    if (index < 0)
        ChangeValue(wxString());
    synchroniseSelection();
}

bool ComboBoxNative::setSelectionByData(void* value)
{
    const int current = GetSelection();
    if (current >= 0 && getClientData(current) == value)
        return true;
    for (int i = 0; i < getCount(); ++i)
        if (getClientData(i) == value)
        {
            setSelection(i);
            return true;
        }
    return false;
}

void ComboBoxNative::setHint(const String& hint)
{
    m_hint = hint;
    SetHint(hint);
    Refresh();
}

void ComboBoxNative::enableDoubleClickCycling()
{
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) {
        const int n = getCount();
        if (n < 1)
            return;
        if (GetSelection() == n - 1)
            setSelection(0);
        else
            moveSelection(1);
    });
}

void ComboBoxNative::moveSelection(int delta)
{
    const int target = ComboStepIndex(getCount(), GetSelection(), delta);
    if (target >= 0)
        setSelection(target);
}

void ComboBoxNative::onSelected(int index)
{
    GuardedPtr<ComboBoxNative> self(this);
    selectionChanged.emit(index);
    if (!self)
        return;
    textSelected.emit(String(GetValue()));
    if (!self)
        return;
    itemSelected.emit(String(GetValue()), getClientData(GetSelection()));
}

void ComboBoxNative::synchroniseSelection()
{
    const int selection = GetSelection();
    if (selection == m_lastSelection)
        return;
    m_lastSelection = selection;
    onSelected(selection);
}

void ComboBoxNative::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (HasFlag(wxCB_READONLY))
    {
        const int found = m_typeAhead.onKey(entries(), GetSelection(), key, event.GetTimestamp(), TypedCharacter(event));
        if (found >= 0)
        {
            setSelection(found);
            return;
        }
    }
    switch (key)
    {
    case WXK_TAB:
        if (event.GetModifiers() != wxMOD_NONE && event.GetModifiers() != wxMOD_SHIFT)
            return;
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        enterPressed.emit();
        return;
    case WXK_UP:
        moveSelection(-1);
        return;
    default:
        event.Skip();
    }
}

} // namespace orvo::gui::wx
