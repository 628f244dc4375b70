#include "orvo/orvo_gui_wx_codeeditor.h"

#include <algorithm>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_autocompletehandler.h"
#include "orvo/orvo_gui_wx_calltip.h"
#include "orvo/orvo_gui_wx_destroylater.h"
#include "orvo/orvo_gui_wx_nativetheme.h"
#include "orvo/orvo_gui_wx_transientwindow.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

constexpr int kFoldMargin = 2;
constexpr int kModifierMask = wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT;

CodeEditorColourSettings MakeDefaultColours()
{
    // Index by index: light value, dark value; the first three follow the system colours.
    struct Pair
    {
        const char* light;
        const char* dark;
    };
    static const Pair fixed[] = {
        {"DodgerBlue", "MediumAquamarine"}, {"Green", "#D69D85"}, {"DarkSlateGray", "#9CDCFE"},
        {"Orchid", "#B5CEA8"},              {"Red", "#F14C4C"},   {"SlateGray", "Gold"},
        {"DarkGray", "#6A9955"},            {"Teal", "#DCDCAA"},  {"DarkGoldenRod", "#BEB7FF"},
        {"Orange", "#8CDCFE"},              {"Red", "#F14C4C"},
    };
    CodeEditorColourSettings settings;
    for (CodeEditorColourSettings::Set* set : {&settings.light, &settings.dark})
    {
        (*set)[0] = SmartColour(wxSYS_COLOUR_WINDOW);
        (*set)[1] = SmartColour(wxSYS_COLOUR_BTNFACE);
        (*set)[2] = SmartColour(wxSYS_COLOUR_WINDOWTEXT);
        (*set)[15] = SmartColour("Gray");
    }
    for (int i = 0; i < int(std::size(fixed)); ++i)
    {
        settings.light[3 + i] = SmartColour(fixed[i].light);
        settings.dark[3 + i] = SmartColour(fixed[i].dark);
    }
    settings.light[14] = SmartColour("DarkGray");
    settings.dark[14] = SmartColour(wxSYS_COLOUR_BTNFACE);
    settings.current = settings.light;
    return settings;
}

std::set<std::pair<int, int>> MakeOwnKeys()
{
    std::set<std::pair<int, int>> keys;
    for (const int key : {int('C'), int('X'), int('V'), int('D'), int(WXK_UP), int(WXK_DOWN), int(WXK_LEFT),
                          int(WXK_RIGHT), int(WXK_NUMPAD_ADD), int(WXK_NUMPAD_SUBTRACT), int(WXK_NUMPAD_DIVIDE),
                          int(WXK_F3)})
        keys.emplace(key, wxMOD_CONTROL);
    for (const int key : {int(WXK_LEFT), int(WXK_RIGHT), int(WXK_F3)})
        keys.emplace(key, wxMOD_CONTROL | wxMOD_SHIFT);
    for (const int key : {int(WXK_HOME), int(WXK_END)})
        for (const int modifiers : {int(wxMOD_ALT), int(wxMOD_CONTROL), int(wxMOD_SHIFT), wxMOD_ALT | wxMOD_SHIFT,
                                    wxMOD_ALT | wxMOD_CONTROL, wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT})
            keys.emplace(key, modifiers);
    return keys;
}

wxFont MakeEditorFont(const wxWindow* window)
{
    // In the window's coordinates: GTK's logical pixels already carry the display's scale.
    const wxSize pixels = ScaleSize(window, 7, 12);
    wxFont font(pixels, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Consolas");
    if (!font.IsOk())
        font = wxFont(10, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    return font;
}

} // namespace

const CodeEditorColourSettings& DefaultCodeEditorColourSettings()
{
    static const CodeEditorColourSettings settings = MakeDefaultColours();
    return settings;
}

CodeEditor::CodeEditor(wxWindow* parent)
    : wxStyledTextCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       DarkThemeBorderStyleThemeOnly(wxBORDER_THEME) | wxWANTS_CHARS, "stcwindow"),
      m_ownKeys(MakeOwnKeys()), m_callTip(std::make_unique<CodeEditorCallTip>(this))
{
    const CodeEditorColourSettings& defaults = DefaultCodeEditorColourSettings();
    m_colours.light = defaults.light;
    m_colours.dark = defaults.dark;
    m_colours.current = App::isDarkTheme() ? defaults.dark : defaults.light;
    if (App* app = App::instance())
        app->focusChanged.connect(this, &CodeEditor::onFocusChanged);
    if (App::isThemed())
        Bind(wxEVT_MOUSE_CAPTURE_LOST, &CodeEditor::onMouseCaptureLost, this);

    Bind(wxEVT_CHAR_HOOK, &CodeEditor::onCharHook, this);
    Bind(wxEVT_KEY_DOWN, &CodeEditor::onKeyDown, this);
    Bind(wxEVT_STC_MARGINCLICK, &CodeEditor::onMarginClick, this);
    Bind(wxEVT_UPDATE_UI, &CodeEditor::onUpdateUi, this);
    Bind(wxEVT_STC_CHANGE, &CodeEditor::onTextChange, this);
    Bind(wxEVT_STC_MODIFIED, &CodeEditor::onModified, this);
    Bind(wxEVT_KILL_FOCUS, &CodeEditor::onKillFocus, this);

    m_autoComplete = std::make_unique<AutoCompleteHandler>(this);
    m_callTip->setKeepClear([this] {
        const TransientWindow* list = isCompleting() ? m_autoComplete->popupWindow() : nullptr;
        return list ? list->GetScreenRect() : wxRect();
    });
    // An empty start lists every item; typing narrows the list.
    m_autoComplete->setFilterMode(AutoCompleteHandler::FilterSubstringOrAll);

    SetUseHorizontalScrollBar(true);
    SetWrapMode(wxSTC_WRAP_NONE);
    StyleClearAll();

    const wxFont font = MakeEditorFont(this);
    for (int style = 0; style <= wxSTC_STYLE_DEFAULT; ++style)
        StyleSetFont(style, font);
    StyleSetFont(wxSTC_STYLE_CALLTIP, font);

    applyColours();

    SetMarginType(kFoldMargin, wxSTC_MARGIN_SYMBOL);
    SetMarginMask(kFoldMargin, int(wxSTC_MASK_FOLDERS));
    SetMarginWidth(kFoldMargin, 16);
    SetMarginSensitive(kFoldMargin, true);
    // A white style 2 would stand out as a bright band on the dark background.
    if (!App::isDarkTheme())
        StyleSetBackground(2, *wxWHITE);
    SetProperty("fold", "0");
    SetFoldFlags(wxSTC_FOLDFLAG_LINEBEFORE_CONTRACTED | wxSTC_FOLDFLAG_LINEAFTER_CONTRACTED);

    SetTabWidth(4);
    SetUseTabs(false);
    SetTabIndents(true);
    SetBackSpaceUnIndents(true);
    SetIndent(4);
    SetMarginLeft(0);
    SetMarginRight(0);
    SetMarginWidth(0, 0);
    SetMarginWidth(1, 0);

    struct Marker
    {
        int number;
        int symbol;
        wxColour foreground;
    };
    const Marker markers[] = {
        {wxSTC_MARKNUM_FOLDER, wxSTC_MARK_DOTDOTDOT, *wxBLACK},
        {wxSTC_MARKNUM_FOLDEROPEN, wxSTC_MARK_ARROWDOWN, *wxBLACK},
        {wxSTC_MARKNUM_FOLDERSUB, wxSTC_MARK_EMPTY, *wxBLACK},
        {wxSTC_MARKNUM_FOLDEREND, wxSTC_MARK_DOTDOTDOT, *wxWHITE},
        {wxSTC_MARKNUM_FOLDEROPENMID, wxSTC_MARK_ARROWDOWN, *wxWHITE},
        {wxSTC_MARKNUM_FOLDERMIDTAIL, wxSTC_MARK_EMPTY, *wxBLACK},
        {wxSTC_MARKNUM_FOLDERTAIL, wxSTC_MARK_EMPTY, *wxBLACK},
    };
    for (const Marker& m : markers)
        MarkerDefine(m.number, m.symbol, m.foreground, *wxBLACK);

    SetMouseDwellTime(500);
}

CodeEditor::~CodeEditor()
{
    // The handler's pop-up and the tip are children of the editor: they go with it.
    if (m_autoComplete)
        m_autoComplete->hidePopup();
}

void CodeEditor::setColourSettings(const CodeEditorColourSettings& settings)
{
    m_colours.light = settings.light;
    m_colours.dark = settings.dark;
    m_colours.current = settings.current;
    applyColours();
}

void CodeEditor::applyColours()
{
    const wxColour bg = m_colours.current[0].toWxColour();
    const wxColour fg = m_colours.current[2].toWxColour();
    const wxColour margin = m_colours.current[1].toWxColour();
    for (const int style : {int(wxSTC_STYLE_DEFAULT), int(wxSTC_STYLE_LINENUMBER)})
    {
        StyleSetBackground(style, bg);
        StyleSetForeground(style, fg);
    }
    SetCaretForeground(fg);
    SetFoldMarginColour(true, margin);
    SetFoldMarginHiColour(true, margin);
    SetBackgroundColour(bg);
    StyleSetForeground(wxSTC_STYLE_INDENTGUIDE, m_colours.current[14].toWxColour());
    for (int style = 0; style < wxSTC_STYLE_DEFAULT; ++style)
    {
        StyleSetForeground(style, fg);
        StyleSetBackground(style, bg);
    }
    IndicatorSetForeground(0, m_colours.current[13].toWxColour());
}

void CodeEditor::showCallTip(const String& text, int position, bool atPosition)
{
    TransientWindow* previous = m_tipWindow.get();
    m_callTip->showCallTip(text, position, atPosition);
    m_tipWindow = m_callTip->window();
    // One tip window at a time; the old one may be inside its own dismissal.
    if (previous && previous != m_tipWindow.get())
    {
        previous->Hide();
        DestroyLater(previous);
    }
}

void CodeEditor::hideCallTip()
{
    m_callTip->hideCallTip();
}

bool CodeEditor::isCallTipShown() const
{
    return m_callTip->isCallTipShown();
}

bool CodeEditor::repositionCallTip()
{
    return m_callTip->repositionCallTip();
}

void CodeEditor::callTipKeyDown(wxKeyEvent& event)
{
    m_callTip->callTipKeyDown(event);
}

TransientWindow* CodeEditor::callTipWindow() const
{
    return m_callTip->window();
}

wxRect CodeEditor::caretScreenRect(int position) const
{
    return m_callTip->caretScreenRect(position);
}

void CodeEditor::startCompletion(int start)
{
    const int caret = GetCurrentPos();
    m_autoCompleteStart = std::clamp(start, 0, GetLength());
    m_autoCompleteAnchor = caretScreenRect(caret);
    const String prefix = caret > m_autoCompleteStart ? String(GetTextRange(m_autoCompleteStart, caret)) : String();
    m_autoComplete->showPopup(prefix, m_autoCompleteAnchor, this);
    hideCallTip();
}

void CodeEditor::cancelCompletion()
{
    if (!isCompleting())
        return;
    m_autoComplete->hidePopup();
    completionCancelled.emit();
}

void CodeEditor::acceptCompletion()
{
    if (isCompleting() && !m_autoComplete->current().isRoot())
    {
        GuardedPtr<CodeEditor> self(this);
        const ModelIndex item = m_autoComplete->current();
        m_autoComplete->completionAccepted.emit(item);
        if (!self)
            return;
    }
    cancelCompletion();
}

void CodeEditor::insertCompletion(const String& text)
{
    const int start = std::min(m_autoCompleteStart, GetLength());
    const int caret = GetCurrentPos();
    if (caret > start)
    {
        SetSelection(start, caret);
        ReplaceSelection(text);
    }
    else
        InsertText(start, text);
    // Positions count the bytes of the control's UTF-8 text.
    GotoPos(start + int(text.utf8_str().length()));
}

bool CodeEditor::isCompleting() const
{
    return m_autoComplete && m_autoComplete->isPopupShown();
}

void CodeEditor::updateAutoComplete()
{
    if (!isCompleting())
        return;
    const int caret = GetCurrentPos();
    if (caret < m_autoCompleteStart)
    {
        cancelCompletion();
        return;
    }
    const String prefix(GetTextRange(m_autoCompleteStart, caret));
    m_autoComplete->showPopup(prefix, m_autoCompleteAnchor, this);
}

void CodeEditor::enableBorderHook()
{
    m_borderHook = 1;
}

bool CodeEditor::isOwnKey(int keyCode, int modifiers) const
{
    return m_ownKeys.count({keyCode, modifiers & kModifierMask}) != 0;
}

void CodeEditor::onCharHook(wxKeyEvent& event)
{
    // The hook comes before the accelerators of the windows above: an own key goes straight to
    // the editor's key handling and goes no further.
    if (!isOwnKey(event.GetKeyCode(), event.GetModifiers()))
    {
        event.Skip();
        return;
    }
    wxKeyEvent down(event);
    down.SetEventType(wxEVT_KEY_DOWN);
    down.SetEventObject(this);
    ProcessWindowEvent(down);
}

void CodeEditor::onKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        const bool open = isCompleting() || isCallTipShown();
        cancelCompletion();
        hideCallTip();
        if (!open)
            event.Skip();
        return;
    }
    if (isCompleting())
    {
        m_autoComplete->onKeyDown(event);
        return;
    }
    callTipKeyDown(event);
}

void CodeEditor::onMarginClick(wxStyledTextEvent& event)
{
    if (event.GetMargin() != kFoldMargin)
        return;
    const int line = LineFromPosition(event.GetPosition());
    if (GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG)
        ToggleFold(line);
}

void CodeEditor::onUpdateUi(wxUpdateUIEvent& event)
{
    event.Skip();
    m_callTip->onUpdateUi();
}

void CodeEditor::onTextChange(wxStyledTextEvent& event)
{
    event.Skip();
    GuardedPtr<CodeEditor> self(this);
    textChanged.emit();
    if (self)
        scheduleAutoComplete(true);
}

void CodeEditor::onModified(wxStyledTextEvent& event)
{
    event.Skip();
    if (m_inModified)
        return;
    m_inModified = true;
    scheduleAutoComplete(false);
    m_inModified = false;
}

void CodeEditor::scheduleAutoComplete(bool always)
{
    m_updateAlways = m_updateAlways || always;
    if (m_updatePending)
        return;
    m_updatePending = true;
    GuardedPtr<CodeEditor> self(this);
    CallAfter([self] {
        if (CodeEditor* editor = self.get())
            editor->runScheduledAutoComplete();
    });
}

void CodeEditor::runScheduledAutoComplete()
{
    const bool always = m_updateAlways;
    m_updatePending = false;
    m_updateAlways = false;
    const int caret = GetCurrentPos();
    const bool moved = caret != m_lastModifiedCaret;
    m_lastModifiedCaret = caret;
    if (always || moved)
        updateAutoComplete();
}

void CodeEditor::onKillFocus(wxFocusEvent& event)
{
    focusLost.emit();
    event.Skip();
}

void CodeEditor::onMouseCaptureLost(wxMouseCaptureLostEvent& event)
{
    // GTK draws the editor's scroll bars: no themed bar holds a drag, the control ends its own.
    event.Skip();
}

void CodeEditor::onFocusChanged(wxWindow*, wxWindow*)
{
    if (!m_borderHook)
        return;
    const std::uint8_t focus = HasFocus() ? 1 : 0;
    if (focus == m_lastFocus)
        return;
    m_lastFocus = focus;
    RefreshWindowFrame(this);
}

} // namespace orvo::gui::wx
