#include "orvo/orvo_gui_wx_textedit.h"

#include <dlfcn.h>

#include <wx/clipbrd.h>
#include <wx/menu.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_destroylater.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

namespace {

orvo::ITextEditor* makeTextEdit(wxWindow* parent, const String& text, int id)
{
    auto* edit = new TextEdit(parent, text);
    if (id != wxID_ANY)
        edit->SetId(id);
    return edit;
}

/// The process's masking character, read once from the first masked entry.
wchar_t g_maskCharacter = L'\u25CF';
bool g_maskCharacterRead = false;

using VisibilitySetter = void (*)(void* entry, int visible);
using InvisibleCharGetter = unsigned (*)(void* entry);
using InvisibleCharSetter = void (*)(void* entry, unsigned ch);

template <class F>
F gtkFunction(const char* name)
{
    // The toolkit has loaded GTK already; its functions are looked up there.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

void postSignal(const Signal<>& signal)
{
    std::weak_ptr<Signal<>::Impl> weak = signal.weak();
    MessageDelegateServer::instance().post(makeMessageDelegate([weak] {
        if (auto impl = weak.lock())
            impl->emit();
    }));
}

} // namespace

TextEdit::TextEdit(wxWindow* parent, const String& value, long style) : m_lastAccepted(value), m_committed(value)
{
    wxTextCtrl::Create(parent, wxID_ANY, value, wxDefaultPosition, wxDefaultSize,
                       DarkThemeBorderStyle(style) | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    SetInsertionPointEnd();
    m_cursorCheck.connect(this, &TextEdit::checkCursorAndSelection);
    m_textStart.connect(this, &TextEdit::showTextStart);
    postSignal(m_textStart);
    if (App::isDarkTheme()) {
        SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
        SetForegroundColour(GetSystemColour(wxSYS_COLOUR_WINDOWTEXT));
    }
    Bind(wxEVT_TEXT, &TextEdit::onText, this);
    Bind(wxEVT_TEXT_ENTER, &TextEdit::onTextEnter, this);
    Bind(wxEVT_KILL_FOCUS, &TextEdit::onKillFocus, this);
    Bind(wxEVT_SET_FOCUS, &TextEdit::onSetFocus, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
          wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK,
          wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK, wxEVT_MOTION, wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,
          wxEVT_MOUSEWHEEL, wxEVT_MAGNIFY})
        Bind(type, &TextEdit::onMouse, this);
    Bind(wxEVT_KEY_DOWN, &TextEdit::onKeyDown, this);
    Bind(wxEVT_CLOSE_WINDOW, &TextEdit::onClose, this);
}

TextEdit::~TextEdit() = default;

// ---- text ------------------------------------------------------------------------------------

void TextEdit::setText(const String& text)
{
    SetValue(text);
}

void TextEdit::getText(String& out) const
{
    out = String(GetValue());
}

String TextEdit::text() const
{
    return String(GetValue());
}

void TextEdit::clear(int)
{
    if (!GetValue().empty()) {
        m_programmatic = true;
        DoSetValue(wxString(), SetValue_SendEvent);
    }
    SetHint(wxString());
}

void TextEdit::setMultiple()
{
    if (!GetValue().empty()) {
        m_programmatic = true;
        DoSetValue(wxString(), SetValue_SendEvent);
    } else if (!m_committed.empty()) {
        // No text event comes for an edit that shows nothing already; the committed text
        // still leaves.
        GuardedPtr<TextEdit> self(this);
        committedTextChanged.emit(String());
        if (!self)
            return;
    }
    SetHint(translate(String("{Multiple}")));
}

void TextEdit::SetValue(const wxString& value)
{
    if (value == GetValue())
        return;
    if (!m_validator) {
        m_committed = String(value);
        m_programmatic = true;
        DoSetValue(value, SetValue_SendEvent);
        return;
    }
    String t(value);
    if (m_validator->validate(t, 0) != Validator::Acceptable) {
        m_validator->fixup(t);
        if (m_validator->validate(t, 0) != Validator::Acceptable)
            t = m_committed;
    }
    if (t == String(GetValue()))
        return;
    m_committed = t;
    m_programmatic = true;
    DoSetValue(t, SetValue_SendEvent);
}

void TextEdit::revalidate(bool final)
{
    if (!m_validator)
        return;
    String text(GetValue());
    const long position = GetInsertionPoint();
    const Validator::State state = m_validator->validate(text, int(position));
    if (!final) {
        if (state == Validator::Invalid)
            text = m_lastAccepted;
    } else if (state != Validator::Acceptable) {
        m_validator->fixup(text);
        if (m_validator->validate(text, int(position)) != Validator::Acceptable)
            text = m_committed;
    }
    setText(text);
    SetInsertionPoint(std::min(position, GetLastPosition()));
}

void TextEdit::setValidator(const RCPtr<Validator>& validator)
{
    m_validator = validator;
    revalidate(true);
}

Validator::State TextEdit::validationState() const
{
    if (!m_validator)
        return Validator::Acceptable;
    return m_validator->validate(String(GetValue()), int(GetInsertionPoint()));
}

bool TextEdit::isValid() const
{
    return validationState() == Validator::Acceptable;
}

void TextEdit::emitCommitted(const String& text)
{
    if (IsEditable())
        committed.emit(text);
}

void TextEdit::discardEdit()
{
    setText(m_committed);
    m_edited = false;
}

void TextEdit::commit()
{
    GuardedPtr<TextEdit> self(this);
    revalidate(true);
    if (!self)
        return;
    const String text(GetValue());
    const bool changed = text != m_committed;
    m_committed = text;
    m_lastAccepted = text;
    if (!m_edited)
        return;
    m_edited = false;
    if (!changed)
        return;
    editingFinished.emit(text);
    if (!self)
        return;
    emitCommitted(text);
    if (!self)
        return;
    committedTextChanged.emit(text);
}

void TextEdit::processEnter()
{
    GuardedPtr<TextEdit> self(this);
    m_edited = false;
    revalidate(true);
    if (!self)
        return;
    const String text(GetValue());
    const bool changed = text != m_committed;
    m_committed = text;
    focusParent();
    if (!self)
        return;
    enterPressed.emit(text);
    if (!self)
        return;
    editingFinished.emit(text);
    if (!self)
        return;
    emitCommitted(text);
    if (!self || !changed)
        return;
    committedTextChanged.emit(text);
}

void TextEdit::focusParent()
{
    if (wxWindow* parent = GetParent()) {
        parent->SetFocus();
        return;
    }
    if (wxTheApp)
        if (wxWindow* top = wxTheApp->GetTopWindow())
            top->SetFocus();
}

// ---- events ----------------------------------------------------------------------------------

void TextEdit::onText(wxCommandEvent& event)
{
    GuardedPtr<TextEdit> self(this);
    if (!m_programmatic) {
        revalidate(false);
        if (!self)
            return;
    }
    const String text(GetValue());
    m_lastAccepted = text;
    textChanged.emit(text);
    if (!self)
        return;
    const bool changed = text != m_committed;
    if (m_programmatic) {
        m_programmatic = false;
        if (changed)
            committedTextChanged.emit(text);
    } else {
        m_edited = true;
        textEdited.emit(text);
    }
    if (self)
        event.Skip();
}

void TextEdit::onTextEnter(wxCommandEvent&)
{
    processEnter();
}

void TextEdit::onKillFocus(wxFocusEvent& event)
{
    event.Skip();
    GuardedPtr<TextEdit> self(this);
    commit();
    if (self)
        focusLost.emit();
}

void TextEdit::onSetFocus(wxFocusEvent& event)
{
    event.Skip();
    focusGained.emit();
}

void TextEdit::onClose(wxCloseEvent& event)
{
    event.Skip();
    GuardedPtr<TextEdit> self(this);
    commit();
    if (self)
        DestroyLater(this);
}

void TextEdit::onMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_MOUSEWHEEL && (GetWindowStyleFlag() & wxTE_MULTILINE) &&
        event.GetWheelDelta() > 0) {
        m_wheel += event.GetWheelRotation();
        const int lines = m_wheel / event.GetWheelDelta();
        if (lines != 0) {
            m_wheel %= event.GetWheelDelta();
            ScrollLines(-lines);
        }
        return;
    }
    event.Skip();
    scheduleCursorCheck();
}

void TextEdit::deletePreviousWord()
{
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    if (from != to) {
        Remove(from, to);
        return;
    }
    const long caret = GetInsertionPoint();
    const String value(GetValue());
    long start = std::min<long>(caret, long(value.length()));
    auto isSpace = [&](long i) { return wxIsspace(value[std::size_t(i)]); };
    while (start > 0 && isSpace(start - 1))
        --start;
    while (start > 0 && !isSpace(start - 1))
        --start;
    if (start < caret)
        Remove(start, caret);
}

void TextEdit::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        GuardedPtr<TextEdit> self(this);
        setText(m_committed);
        m_edited = false;
        focusParent();
        if (!self)
            return;
        escapePressed.emit();
        if (self)
            event.Skip();
        return;
    }
    if (key == WXK_BACK && event.GetModifiers() == wxMOD_CONTROL) {
        // The previous word goes, as Ctrl+Shift+Left, Delete would take it.
        deletePreviousWord();
        return;
    }
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER)
        scheduleCursorCheck();
    event.Skip();
}

void TextEdit::onEraseBackground(wxEraseEvent&)
{
}

void TextEdit::scheduleCursorCheck()
{
    if (m_cursorCheckPending)
        return;
    m_cursorCheckPending = true;
    postSignal(m_cursorCheck);
}

void TextEdit::checkCursorAndSelection()
{
    m_cursorCheckPending = false;
    long start = -1;
    long end = -1;
    GetSelection(&start, &end);
    if (start == end) {
        start = -1;
        end = -1;
    }
    GuardedPtr<TextEdit> self(this);
    if (start != m_lastSelectionStart || end != m_lastSelectionEnd) {
        m_lastSelectionStart = start;
        m_lastSelectionEnd = end;
        selectionChanged.emit();
        if (!self)
            return;
    }
    const long last = GetLastPosition();
    if (last != m_lastPosition) {
        const long previous = m_lastPosition;
        m_lastPosition = last;
        lastPositionChanged.emit(int(previous), int(last));
    }
}

void TextEdit::showTextStart()
{
    const long caret = GetInsertionPoint();
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    SetInsertionPoint(0);
    SetInsertionPoint(caret);
    if (from != to)
        SetSelection(from, to);
}

// ---- toolkit operations ----------------------------------------------------------------------

bool TextEdit::Destroy()
{
    GuardedPtr<TextEdit> self(this);
    commit();
    if (!self)
        return true;
    return wxTextCtrl::Destroy();
}

bool TextEdit::AcceptsFocus() const
{
    return m_focusable;
}

bool TextEdit::AcceptsFocusFromKeyboard() const
{
    return m_focusable && wxTextCtrl::AcceptsFocusFromKeyboard();
}

bool TextEdit::TransferDataFromWindow()
{
    GuardedPtr<TextEdit> self(this);
    commit();
    if (!self)
        return true;
    return wxTextCtrl::TransferDataFromWindow();
}

void TextEdit::setReadOnly()
{
    SetEditable(false);
}

bool TextEdit::isReadOnly() const
{
    return !IsEditable();
}

// ---- margins, alignment and masking ----------------------------------------------------------

wxRect TextEdit::textAreaFor(const wxRect& client, int left, int top, int right, int bottom, int alignment,
                             int lineHeight)
{
    const int x = client.x + std::min(client.width, left);
    int width = std::max(client.width - left, 0);
    width = width < right ? 0 : width - right;
    const int y = client.y + std::min(client.height, top);
    int height = std::max(client.height - top, 0);
    height = height < bottom ? 0 : height - bottom;
    int offset = 0;
    if (alignment == wxALIGN_CENTRE_VERTICAL)
        offset = (height - lineHeight) / 2;
    else if (alignment == wxALIGN_BOTTOM)
        offset = height - lineHeight - 1;
    return wxRect(x, y + offset, width, height - offset);
}

wxRect TextEdit::textArea() const
{
    return textAreaFor(wxRect(GetClientSize()), m_margins[0], m_margins[1], m_margins[2], m_margins[3],
                       m_verticalAlignment, GetCharHeight());
}

void TextEdit::setTextMargins(int left, int top, int right, int bottom)
{
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
    // GTK takes the left margin of a one-line entry; the rest is its own layout.
    if (!(GetWindowStyleFlag() & wxTE_MULTILINE))
        SetMargins(std::max(left, 0), -1);
    Refresh();
}

void TextEdit::updateMarginsForBorder()
{
    if ((GetWindowStyleFlag() & wxBORDER_MASK) == wxBORDER_NONE)
        setTextMargins(-3, 2, 0, 0);
    else
        setTextMargins(0, 0, 0, 0);
}

void TextEdit::setVerticalAlignment(int alignment)
{
    m_verticalAlignment = alignment == wxALIGN_CENTRE_VERTICAL || alignment == wxALIGN_BOTTOM ? alignment : 0;
    Refresh();
}

void TextEdit::setPasswordMasked(bool masked)
{
    void* entry = (GetWindowStyleFlag() & wxTE_MULTILINE) ? nullptr : static_cast<void*>(GetHandle());
    if (!g_maskCharacterRead && (GetWindowStyleFlag() & wxTE_PASSWORD) && entry) {
        if (auto get = gtkFunction<InvisibleCharGetter>("gtk_entry_get_invisible_char"))
            if (const unsigned ch = get(entry))
                g_maskCharacter = wchar_t(ch);
        g_maskCharacterRead = true;
    }
    if (entry) {
        if (auto setChar = gtkFunction<InvisibleCharSetter>("gtk_entry_set_invisible_char"); setChar && masked)
            setChar(entry, unsigned(g_maskCharacter));
        if (auto setVisible = gtkFunction<VisibilitySetter>("gtk_entry_set_visibility"))
            setVisible(entry, masked ? 0 : 1);
    }
    m_masked = masked;
    ChangeWindowStyleBits(this, masked ? 0 : wxTE_PASSWORD, masked ? wxTE_PASSWORD : 0);
    Refresh();
}

// ---- LabelSelectable -------------------------------------------------------------------------

LabelSelectable::LabelSelectable(wxWindow* parent) : TextEdit(parent, String(), wxBORDER_NONE | wxTE_READONLY)
{
    if (parent)
        SetBackgroundColour(parent->GetBackgroundColour());
    Bind(wxEVT_CONTEXT_MENU, &LabelSelectable::onContextMenu, this);
}

void LabelSelectable::onContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    menu.Append(wxID_COPY, translate(String("Copy\tCtrl-C")), translate(String("Copy selected text")));
    const int copyAll = wxWindow::NewControlId();
    menu.Append(copyAll, translate(String("Copy All")), translate(String("Copy all text")));
    GuardedPtr<LabelSelectable> self(this);
    menu.Bind(wxEVT_MENU, [self](wxCommandEvent&) {
        if (LabelSelectable* label = self.get()) {
            const wxString selected = label->GetStringSelection();
            CopyTextToClipboard(String(selected.empty() ? label->GetValue() : selected));
        }
    }, wxID_COPY);
    menu.Bind(wxEVT_MENU, [self](wxCommandEvent&) {
        if (LabelSelectable* label = self.get())
            CopyTextToClipboard(String(label->GetValue()));
    }, copyAll);
    PopupMenu(&menu);
}

void CopyTextToClipboard(const String& text)
{
    if (!wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxTextDataObject(text));
    CloseClipboard();
}

void ChangeWindowStyleBits(wxWindow* window, long clear, long set)
{
    if (window)
        window->SetWindowStyleFlag((window->GetWindowStyleFlag() & ~clear) | set);
}

void installTextEdit()
{
    orvo::setTextEditorMaker(makeTextEdit);
}

} // namespace orvo::gui::wx
