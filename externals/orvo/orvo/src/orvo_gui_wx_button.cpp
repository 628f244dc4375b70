#include "orvo/orvo_gui_wx_button.h"

#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/tglbtn.h>
#include <wx/dcgraph.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

wxIMPLEMENT_ABSTRACT_CLASS(ButtonBase, wxControl);

bool ButtonBase::s_hideKeyboardCues = false;
bool ButtonBase::s_showKeyboardCues = false;

CustomButtonImageData::~CustomButtonImageData() = default;

wxODButtonImageData::wxODButtonImageData(const wxWindow* button, const wxBitmap& normal)
{
    m_bitmaps[kNormal] = normal;
    const auto* base = dynamic_cast<const ButtonBase*>(button);
    if (button && (base ? base->shouldShowLabel() : !button->GetLabel().empty()))
        m_margins = wxSize(button->GetCharWidth(), button->GetCharHeight() / 2);
}

wxBitmap wxODButtonImageData::bitmap(int state) const
{
    return state >= 0 && state < kStateCount ? m_bitmaps[state] : wxBitmap();
}

void wxODButtonImageData::setBitmap(const wxBitmap& bitmap, int state)
{
    if (state >= 0 && state < kStateCount)
        m_bitmaps[state] = bitmap;
}

wxSize wxODButtonImageData::margins() const
{
    return m_margins;
}

void wxODButtonImageData::setMargins(int x, int y)
{
    m_margins = wxSize(x, y);
}

int wxODButtonImageData::position() const
{
    return m_position;
}

void wxODButtonImageData::setPosition(int direction)
{
    m_position = direction;
}

int ButtonDrawState(const ButtonItemState& state)
{
    if (state.disabled)
        return wxODButtonImageData::kDisabled;
    if (state.selected)
        return wxODButtonImageData::kPressed;
    if (state.hot)
        return wxODButtonImageData::kHot;
    if (state.focused)
        return wxODButtonImageData::kFocused;
    return wxODButtonImageData::kNormal;
}

ButtonPaintColours ChooseButtonColours(const ButtonColours& c, bool disabled, bool hot, bool pushed, bool dark)
{
    ButtonPaintColours out{c.background.toWxColour(), c.foreground.toWxColour()};
    if (disabled)
    {
        if (c.disabledBackground.isValid())
            out.background = c.disabledBackground.toWxColour();
        out.text = c.disabledForeground.isValid() ? c.disabledForeground.toWxColour() : GetSystemColour(wxSYS_COLOUR_GRAYTEXT);
    }
    else if (hot)
    {
        if (dark)
            out.background = GetSystemColour(wxSYS_COLOUR_BTNSHADOW);
        if (pushed)
        {
            if (c.hotPressedBackground.isValid())
                out.background = c.hotPressedBackground.toWxColour();
            else if (c.hotBackground.isValid())
                out.background = c.hotBackground.toWxColour();
            if (c.hotPressedForeground.isValid())
                out.text = c.hotPressedForeground.toWxColour();
            else if (c.hotForeground.isValid())
                out.text = c.hotForeground.toWxColour();
        }
        else
        {
            if (c.hotBackground.isValid())
                out.background = c.hotBackground.toWxColour();
            if (c.hotForeground.isValid())
                out.text = c.hotForeground.toWxColour();
        }
    }
    else if (pushed)
    {
        if (c.pressedBackground.isValid())
            out.background = c.pressedBackground.toWxColour();
        if (c.pressedForeground.isValid())
            out.text = c.pressedForeground.toWxColour();
    }
    return out;
}

ButtonContentLayout LayoutButtonContent(const wxRect& content, const wxSize& bitmap, const wxSize& label, int gap,
                                        int position, const wxSize& margins, bool showLabel)
{
    ButtonContentLayout out;
    out.bitmapOrigin = wxPoint(content.x + (content.width - bitmap.x) / 2, content.y + (content.height - bitmap.y) / 2);
    if (!showLabel)
    {
        out.labelRect = content;
        return out;
    }
    switch (position)
    {
    case wxRIGHT: {
        const int blockWidth = bitmap.x + gap + label.x;
        const int left = content.x + (content.width - blockWidth) / 2;
        out.labelRect = wxRect(left, content.y + 1, label.x, content.height);
        out.bitmapOrigin = wxPoint(left + label.x + gap, content.y + (content.height - bitmap.y) / 2);
        break;
    }
    case wxTOP:
        out.bitmapOrigin.y = content.y + margins.y;
        out.labelRect = content;
        out.labelRect.y += bitmap.y + 2 * margins.y;
        out.labelRect.height -= bitmap.y + 2 * margins.y;
        break;
    case wxBOTTOM:
        out.bitmapOrigin.y = content.GetBottom() + 1 - bitmap.y - margins.y - 1;
        out.labelRect = content;
        out.labelRect.height -= bitmap.y + 2 * margins.y;
        break;
    default: {
        wxASSERT_MSG(position == wxLEFT, "invalid direction");
        const int blockWidth = bitmap.x + gap + label.x;
        const int left = content.x + (content.width - blockWidth) / 2;
        out.bitmapOrigin = wxPoint(left, content.y + (content.height - bitmap.y) / 2);
        out.labelRect = wxRect(left + bitmap.x + gap, content.y + 1, label.x, content.height);
        break;
    }
    }
    return out;
}

ButtonBase::ButtonBase(wxWindow* parent, wxWindowID id, const String& label, const Icon& icon, long style)
{
    m_flat = (style & wxBORDER_MASK) == wxBORDER_NONE;
    m_colours.background = SmartColour(wxSYS_COLOUR_BTNFACE);
    m_colours.foreground = SmartColour(wxSYS_COLOUR_BTNTEXT);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize, style | wxBORDER_NONE, wxDefaultValidator, "button");
    wxString text = label;
    if (text.empty() && wxIsStockID(id))
    {
        const bool plain = id == wxID_CLOSE || id == wxID_OK || id == wxID_CANCEL;
        text = wxGetStockLabel(id, plain ? wxSTOCK_NOFLAGS : wxSTOCK_WITH_MNEMONIC);
    }
    wxControl::SetLabel(text);
    for (SmartColour* colour : {&m_colours.background, &m_colours.foreground, &m_colours.hotBackground,
                                &m_colours.pressedBackground, &m_colours.hotPressedBackground,
                                &m_colours.disabledBackground, &m_colours.hotForeground, &m_colours.pressedForeground,
                                &m_colours.hotPressedForeground, &m_colours.disabledForeground})
        colour->addObserver(this);
    Bind(wxEVT_PAINT, &ButtonBase::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &ButtonBase::onMouse, this);
    Bind(wxEVT_LEFT_UP, &ButtonBase::onMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &ButtonBase::onMouse, this);
    Bind(wxEVT_MOTION, &ButtonBase::onMouse, this);
    Bind(wxEVT_ENTER_WINDOW, &ButtonBase::onMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &ButtonBase::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ButtonBase::onCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &ButtonBase::onKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &ButtonBase::onFocus, this);
    Bind(wxEVT_KILL_FOCUS, &ButtonBase::onFocus, this);
    if (!icon.isEmpty())
        setIcon(icon);
    SetInitialSize();
}

ButtonBase::~ButtonBase()
{
    if (HasCapture())
        ReleaseMouse();
    if (auto* top = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow))
        if (top->GetTmpDefaultItem() == this)
            top->SetTmpDefaultItem(nullptr);
    for (SmartColour* colour : {&m_colours.background, &m_colours.foreground, &m_colours.hotBackground,
                                &m_colours.pressedBackground, &m_colours.hotPressedBackground,
                                &m_colours.disabledBackground, &m_colours.hotForeground, &m_colours.pressedForeground,
                                &m_colours.hotPressedForeground, &m_colours.disabledForeground})
        colour->removeObserver(this);
}

void ButtonBase::SetLabel(const wxString& label)
{
    if (label == GetLabel())
        return;
    wxControl::SetLabel(label);
    InvalidateBestSize();
    Refresh();
}

bool ButtonBase::AcceptsFocus() const
{
    return m_focusable && IsShown() && IsEnabled();
}

bool ButtonBase::AcceptsFocusFromKeyboard() const
{
    return m_focusable && wxControl::AcceptsFocusFromKeyboard();
}

bool ButtonBase::Enable(bool enable)
{
    if (!wxControl::Enable(enable))
        return false;
    Refresh();
    return true;
}

void ButtonBase::SetDefault()
{
    auto* top = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow);
    wxCHECK_RET(top, "button without top level window?");
    wxWindow* previous = top->SetDefaultItem(this);
    if (previous && previous != this)
        previous->Refresh();
    Refresh();
}

bool ButtonBase::isDefault() const
{
    auto* top = wxDynamicCast(wxGetTopLevelParent(const_cast<ButtonBase*>(this)), wxTopLevelWindow);
    return top && top->GetDefaultItem() == this;
}

void ButtonBase::setIcon(const Icon& icon)
{
    m_icon = icon;
    if (icon.source())
    {
        setBitmap(icon.getBitmap(this));
        if (m_customImageData)
            m_customImageData->setPosition(wxLEFT);
    }
    else
        setBitmap(wxBitmap());
}

void ButtonBase::setColour(SmartColour& member, const SmartColour& colour)
{
    if (&member == &colour)
        return;
    member = colour;
    Refresh();
}

void ButtonBase::setBackground(const SmartColour& colour)
{
    setColour(m_colours.background, colour);
}
void ButtonBase::setForeground(const SmartColour& colour)
{
    setColour(m_colours.foreground, colour);
}
void ButtonBase::setHotBackground(const SmartColour& colour)
{
    setColour(m_colours.hotBackground, colour);
}
void ButtonBase::setPressedBackground(const SmartColour& colour)
{
    setColour(m_colours.pressedBackground, colour);
}
void ButtonBase::setHotPressedBackground(const SmartColour& colour)
{
    setColour(m_colours.hotPressedBackground, colour);
}
void ButtonBase::setDisabledBackground(const SmartColour& colour)
{
    setColour(m_colours.disabledBackground, colour);
}
void ButtonBase::setHotForeground(const SmartColour& colour)
{
    setColour(m_colours.hotForeground, colour);
}
void ButtonBase::setPressedForeground(const SmartColour& colour)
{
    setColour(m_colours.pressedForeground, colour);
}
void ButtonBase::setHotPressedForeground(const SmartColour& colour)
{
    setColour(m_colours.hotPressedForeground, colour);
}
void ButtonBase::setDisabledForeground(const SmartColour& colour)
{
    setColour(m_colours.disabledForeground, colour);
}

void ButtonBase::onColourChanged(IColourSource*)
{
    Refresh();
}

void ButtonBase::setBitmap(const wxBitmap& bitmap, int state)
{
    if (bitmap.IsOk())
    {
        if (m_customImageData)
            m_customImageData->setBitmap(bitmap, state);
        else
        {
            m_customImageData = std::make_unique<wxODButtonImageData>(this, bitmap);
            InvalidateBestSize();
        }
    }
    else if (m_customImageData)
    {
        // An invalid image of any state removes them all.
        m_customImageData.reset();
        InvalidateBestSize();
    }
    Refresh();
}

wxBitmap ButtonBase::bitmap(int state) const
{
    return m_customImageData ? m_customImageData->bitmap(state) : wxBitmap();
}

void ButtonBase::setBitmapMargins(int x, int y)
{
    wxCHECK_RET(m_customImageData, "SetBitmap() must be called first");
    m_customImageData->setMargins(x, y);
    InvalidateBestSize();
}

wxSize ButtonBase::bitmapMargins() const
{
    return m_customImageData ? m_customImageData->margins() : wxSize(0, 0);
}

void ButtonBase::setBitmapPosition(int direction)
{
    wxCHECK_RET(m_customImageData, "SetBitmap() must be called first");
    m_customImageData->setPosition(direction);
    InvalidateBestSize();
    Refresh();
}

int ButtonBase::bitmapPosition() const
{
    return m_customImageData ? m_customImageData->position() : wxLEFT;
}

bool ButtonBase::shouldShowLabel() const
{
    return !GetLabel().empty() && !HasFlag(wxBU_NOTEXT);
}

ButtonItemState ButtonBase::itemState() const
{
    ButtonItemState state;
    state.disabled = !IsEnabled();
    state.selected = m_pressed && m_hot;
    state.hot = m_hot || HasCapture();
    state.focused = HasFocus();
    return state;
}

bool ButtonBase::isPushed() const
{
    return m_pressed && m_hot;
}

wxSize ButtonBase::standardButtonSize()
{
    static const wxSize size = [] {
        wxScreenDC dc;
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        const int average = dc.GetCharWidth();
        const int height = dc.GetCharHeight();
        return wxSize((average + 1) * 50 / 4, (height * 14 + 2) / 8);
    }();
    return size;
}

void ButtonBase::click()
{
    if (!IsEnabled())
        return;
    onClicked();
}

void ButtonBase::onClicked()
{
    if (clicked.hasSlots())
    {
        clicked.emit();
        return;
    }
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    HandleWindowEvent(event);
}

void ButtonBase::onStateChanged()
{
    Refresh();
}

wxSize ButtonBase::DoGetBestClientSize() const
{
    int width = 0, height = 0;
    if (shouldShowLabel())
    {
        wxClientDC dc(const_cast<ButtonBase*>(this));
        dc.SetFont(GetFont());
        wxCoord w = 0, h = 0;
        dc.GetMultiLineTextExtent(GetLabelText(), &w, &h);
        width = w + 3 * GetCharWidth();
        height = (h + 8) * 11 / 10;
        if (!HasFlag(wxBU_EXACTFIT))
        {
            const wxSize standard = FromDIP(standardButtonSize());
            width = std::max(width, standard.x);
            height = std::max(height, standard.y);
        }
    }
    if (m_customImageData)
    {
        const wxBitmap normal = m_customImageData->bitmap(wxODButtonImageData::kNormal);
        const wxSize bmp(normal.GetLogicalWidth(), normal.GetLogicalHeight());
        const int position = m_customImageData->position();
        if (position == wxTOP || position == wxBOTTOM)
        {
            height += bmp.y;
            width = std::max(width, bmp.x);
        }
        else
        {
            width += bmp.x;
            height = std::max(height, bmp.y);
        }
        const wxSize margins = m_customImageData->margins();
        width += 2 * margins.x;
        height += 2 * margins.y;
        if (!m_flat)
        {
            width += 4;
            height += 4;
        }
    }
    return wxSize(width, height);
}

void ButtonBase::paintButton(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const ButtonItemState state = itemState();
    const bool pushed = isPushed();
    const bool dark = App::isDarkTheme();
    const ButtonPaintColours colours = ChooseButtonColours(m_colours, state.disabled, m_hot, pushed, dark);
    const int scale = WindowScalePercent(this);

    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : colours.background));
    dc.Clear();
    wxRect rect(size);
    const bool noBorder = m_flat;
    if (noBorder)
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(colours.background));
        dc.DrawRectangle(rect);
    }
    else
    {
        const wxColour highlight = GetSystemColour(wxSYS_COLOUR_HIGHLIGHT);
        wxColour fill = colours.background;
        wxColour border;
        int penWidth = 1;
        if (dark)
            border = pushed ? highlight : (isDefault() || HasFocus()) ? GetSystemColour(wxSYS_COLOUR_BTNHIGHLIGHT)
                                                                      : GetSystemColour(wxSYS_COLOUR_BTNSHADOW);
        else
        {
            // The light face: hot and pushed looks tint the face towards the highlight unless
            // the caller chose colours of its own for them.
            const bool ownColour = pushed ? (m_colours.pressedBackground.isValid() || m_colours.hotPressedBackground.isValid())
                                          : m_colours.hotBackground.isValid();
            if (!state.disabled && !ownColour && pushed)
                fill = BlendColours(fill, highlight, 0.35);
            else if (!state.disabled && !ownColour && m_hot)
                fill = BlendColours(fill, highlight, 0.15);
            border = GetSystemColour(wxSYS_COLOUR_BTNSHADOW);
            if (!state.disabled && (HasFocus() || isDefault()))
                border = highlight;
            penWidth = HasFocus() ? 2 : 1;
        }
        dc.SetPen(wxPen(border, penWidth));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRoundedRectangle(1, 1, size.x - 2, size.y - 2, dark ? 0 : ScaleByPercent(scale, 3));
        rect.Deflate(4);
    }
    const bool cues = !s_hideKeyboardCues && !s_showKeyboardCues;
    if (state.focused && cues && !dark && !noBorder)
    {
        // The border above already marks focus; the dotted rectangle stays for the dark look.
    }
    else if (state.focused && cues)
    {
        dc.SetPen(wxPen(colours.text, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
    }

    wxBitmap bitmap;
    if (m_customImageData)
    {
        bitmap = m_customImageData->bitmap(pushed ? int(wxODButtonImageData::kPressed) : ButtonDrawState(state));
        if (!bitmap.IsOk())
            bitmap = m_customImageData->bitmap(wxODButtonImageData::kNormal);
        if (state.disabled && bitmap.IsOk() && !m_customImageData->bitmap(wxODButtonImageData::kDisabled).IsOk())
            bitmap = Icon(bitmap).disabled().bitmap(100);
        if (const auto* button = dynamic_cast<const Button*>(this); button && button->iconColour().isValid() && bitmap.IsOk())
            bitmap = TintBitmap(bitmap, button->iconColour().toWxColour());
    }
    const bool showLabel = shouldShowLabel();
    wxString text;
    int accel = wxControl::FindAccelIndex(GetLabel(), &text);
    if (s_hideKeyboardCues)
        accel = -1;
    dc.SetFont(GetFont());
    wxCoord lw = 0, lh = 0;
    if (showLabel)
        dc.GetMultiLineTextExtent(text, &lw, &lh);
    const bool hasBitmap = bitmap.IsOk();
    const wxSize bmpSize = hasBitmap ? wxSize(bitmap.GetLogicalWidth(), bitmap.GetLogicalHeight()) : wxSize(1, 1);
    const int gap = hasBitmap ? GetCharWidth() * 2 / 3 : -1;
    const ButtonContentLayout layout =
        LayoutButtonContent(rect, bmpSize, wxSize(lw, lh), gap, hasBitmap ? bitmapPosition() : int(wxLEFT),
                            hasBitmap ? bitmapMargins() : wxSize(), showLabel);
    if (hasBitmap)
        dc.DrawBitmap(bitmap, layout.bitmapOrigin, true);
    if (showLabel)
    {
        dc.SetTextForeground(colours.text);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawLabel(text, layout.labelRect, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL, accel);
    }
}

void ButtonBase::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxGCDC gdc(dc);
    paintButton(gdc);
}

void ButtonBase::onMouse(wxMouseEvent& event)
{
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    const bool hot = m_hot, pressed = m_pressed;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW)
        m_hot = true;
    else if (type == wxEVT_LEAVE_WINDOW)
        m_hot = HasCapture() && inside;
    else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
    {
        if (IsEnabled())
        {
            if (!HasCapture())
                CaptureMouse();
            m_pressed = true;
            if (AcceptsFocus())
                SetFocus();
        }
    }
    else if (type == wxEVT_MOTION)
    {
        m_hot = inside;
        if (HasCapture())
            m_pressed = inside;
    }
    else if (type == wxEVT_LEFT_UP)
    {
        const bool wasPressed = m_pressed;
        m_pressed = false;
        if (HasCapture())
            ReleaseMouse();
        if (hot != m_hot || pressed != m_pressed)
            onStateChanged();
        if (wasPressed && inside)
            click();
        event.Skip();
        return;
    }
    if (hot != m_hot || pressed != m_pressed)
        onStateChanged();
    event.Skip();
}

void ButtonBase::onCaptureLost(wxMouseCaptureLostEvent&)
{
    m_pressed = false;
    onStateChanged();
}

void ButtonBase::onKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (!event.HasAnyModifiers())
        {
            click();
            return;
        }
        break;
    default:
        break;
    }
    event.Skip();
}

void ButtonBase::onFocus(wxFocusEvent& event)
{
    onStateChanged();
    event.Skip();
}

Button::Button(wxWindow* parent, const String& label, long style, wxWindowID id)
    : ButtonBase(parent, id, label, Icon(), label.empty() && !wxIsStockID(id) ? style | wxBU_NOTEXT : style)
{
    themedSetup();
}

Button::Button(wxWindow* parent, const Icon& icon, const String& label, long style, wxWindowID id)
    : ButtonBase(parent, id, label, icon, label.empty() && !wxIsStockID(id) ? style | wxBU_NOTEXT : style)
{
    if (!icon.isEmpty())
        setBitmap(icon.colourized(GetSystemColour(wxSYS_COLOUR_GRAYTEXT)).getBitmap(this), wxODButtonImageData::kDisabled);
    themedSetup();
}

void Button::themedSetup()
{
    if (hasImage() && shouldShowLabel())
        setBitmapMargins(-3, -3);
    if (App::isDarkTheme())
    {
        m_foreground = SmartColour(wxSYS_COLOUR_BTNTEXT);
        m_background = SmartColour(wxSYS_COLOUR_BTNFACE);
    }
    InvalidateBestSize();
    SetInitialSize();
}

void Button::setIconColour(const SmartColour& colour)
{
    m_iconColour = colour;
    Refresh();
}

void Button::paintButton(wxDC& dc)
{
    ButtonBase::paintButton(dc);
}

ToggleButton::ToggleButton(wxWindow* parent, const String& label) : Button(parent, label, 0, wxID_ANY) {}

ToggleButton::ToggleButton(wxWindow* parent, const Icon& icon, const String& label)
    : Button(parent, icon, label, 0, wxID_ANY)
{
}

void ToggleButton::SetValue(bool value)
{
    if (value != m_value)
    {
        m_value = value;
        GuardedPtr<ToggleButton> self(this);
        valueChanged.emit(value);
        if (!self)
            return;
    }
    Refresh();
}

bool ToggleButton::isPushed() const
{
    return m_value || ButtonBase::isPushed();
}

void ToggleButton::onClicked()
{
    GuardedPtr<ToggleButton> self(this);
    m_value = !m_value;
    valueChanged.emit(m_value);
    if (!self)
        return;
    Refresh();
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, GetId());
    event.SetEventObject(this);
    event.SetInt(m_value ? 1 : 0);
    HandleWindowEvent(event);
    if (!self)
        return;
    toggled.emit(m_value);
}

void ToggleButton::UpdateWindowUI(long flags)
{
    wxControl::UpdateWindowUI(flags);
    if (!IsShown())
        return;
    const wxWindow* top = wxGetTopLevelParent(this);
    if (!top || top->IsBeingDeleted())
        return;
    wxUpdateUIEvent event(GetId());
    event.SetEventObject(this);
    if (HandleWindowEvent(event) && event.GetSetChecked())
        SetValue(event.GetChecked());
}

BitmapButton::BitmapButton(wxWindow* parent, const Icon& icon, long style)
    : ButtonBase(parent, wxID_ANY, String(), Icon(), style | wxBU_NOTEXT), m_normalIcon(icon)
{
    m_background = SmartColour(wxSYS_COLOUR_BTNFACE);
    m_foreground = SmartColour(wxSYS_COLOUR_BTNTEXT);
    refreshBitmaps();
}

void BitmapButton::setIcon(const Icon& icon)
{
    m_normalIcon = icon;
    ButtonBase::setIcon(icon);
    SetInitialSize();
}

void BitmapButton::setHoverIcon(const Icon& icon)
{
    m_hoverIcon = icon;
    if (!icon.isEmpty() && hasImage())
        setBitmap(icon.getBitmap(this), wxODButtonImageData::kHot);
}

void BitmapButton::setDisabledIcon(const Icon& icon)
{
    m_disabledIcon = icon;
    if (!icon.isEmpty() && hasImage())
        setBitmap(icon.getBitmap(this), wxODButtonImageData::kDisabled);
}

void BitmapButton::refreshBitmaps()
{
    ButtonBase::setIcon(m_normalIcon);
    if (!hasImage())
        return;
    setBitmapPosition(wxLEFT);
    for (const Icon* hover : {&m_hoverIcon, &m_secondHoverIcon})
        if (!hover->isEmpty())
            setBitmap(hover->getBitmap(this), wxODButtonImageData::kHot);
    if (!m_disabledIcon.isEmpty())
        setBitmap(m_disabledIcon.getBitmap(this), wxODButtonImageData::kDisabled);
    SetInitialSize();
}

BitmapToggleButton::BitmapToggleButton(wxWindow* parent) : BitmapButton(parent, Icon(), wxBORDER_NONE) {}

void BitmapToggleButton::addItem(int value, const Icon& normal, const Icon& hover, const Icon& pressed)
{
    auto item = std::make_shared<Item>();
    item->value = value;
    item->normal = normal;
    item->hover = hover;
    item->pressed = pressed;
    if (item->hover.isEmpty() && normal.source())
    {
        const int edge = std::max(1, ScaleByPercent(DpiScalePercent(this), 1));
        item->hover = Icon(std::make_shared<IconSourceBackground>(normal.source(), SmartColour("#E2E5EE"),
                                                                  SmartColour("#335EA8"), edge));
    }
    const bool first = m_items.empty();
    m_items.push_back(std::move(item));
    if (first)
    {
        m_index = 0;
        applyItem();
    }
}

void BitmapToggleButton::setValue(int value)
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->value == value)
        {
            m_index = int(i);
            applyItem();
            return;
        }
}

int BitmapToggleButton::value() const
{
    return m_index >= 0 && std::size_t(m_index) < m_items.size() ? m_items[m_index]->value : -1;
}

void BitmapToggleButton::applyItem()
{
    if (m_index < 0 || std::size_t(m_index) >= m_items.size())
        return;
    const Item& item = *m_items[m_index];
    ButtonBase::setIcon(item.normal);
    if (hasImage())
    {
        if (!item.hover.isEmpty())
            setBitmap(item.hover.getBitmap(this), wxODButtonImageData::kHot);
        if (!item.pressed.isEmpty())
            setBitmap(item.pressed.getBitmap(this), wxODButtonImageData::kPressed);
    }
    SetInitialSize();
}

void BitmapToggleButton::refreshBitmaps()
{
    if (!m_items.empty())
        applyItem();
}

void BitmapToggleButton::onClicked()
{
    if (!m_items.empty())
    {
        m_index = (m_index + 1) % int(m_items.size());
        applyItem();
        GuardedPtr<BitmapToggleButton> self(this);
        valueChanged.emit(value());
        if (!self)
            return;
    }
    BitmapButton::onClicked();
}

Icon& DefaultOkButtonIcon()
{
    static Icon icon;
    return icon;
}

Icon& DefaultCancelButtonIcon()
{
    static Icon icon;
    return icon;
}

wxBitmap& DefaultOkButtonBitmap()
{
    static wxBitmap bitmap;
    return bitmap;
}

wxBitmap& DefaultCancelButtonBitmap()
{
    static wxBitmap bitmap;
    return bitmap;
}

namespace {

Icon standardIcon(const Icon& icon, const wxBitmap& fallback)
{
    if (!icon.isEmpty())
        return icon;
    if (fallback.IsOk())
        return Icon(fallback);
    return Icon();
}

} // namespace

Button* CreateOkButton(wxWindow* parent, const String& label)
{
    return new Button(parent, standardIcon(DefaultOkButtonIcon(), DefaultOkButtonBitmap()), label, 0, wxID_OK);
}

Button* CreateCancelButton(wxWindow* parent, const String& label)
{
    return new Button(parent, standardIcon(DefaultCancelButtonIcon(), DefaultCancelButtonBitmap()), label, 0, wxID_CANCEL);
}

Button* CreateOkButton(wxWindow* parent)
{
    return CreateOkButton(parent, translate(L"&Ok"));
}

Button* CreateCancelButton(wxWindow* parent)
{
    return CreateCancelButton(parent, translate(L"&Cancel"));
}

} // namespace orvo::gui::wx
