#include "orvo/orvo_gui_wx_spinctrlgeneric.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvo::gui::wx {

// ---- the text part -------------------------------------------------------------------------

SpinCtrlTextGeneric::SpinCtrlTextGeneric(SpinCtrlGenericBase* spin, const String& value)
    : TextEdit(spin->GetParent(), value, wxTE_PROCESS_ENTER | wxTE_NOHIDESEL), m_spin(spin)
{
    SetSizeHints(wxDefaultSize);
    // Bound after the edit's own handlers, so these run first and pass the events on.
    Bind(wxEVT_TEXT_ENTER, &SpinCtrlTextGeneric::onEnter, this);
    Bind(wxEVT_CHAR, &SpinCtrlTextGeneric::onChar, this);
    Bind(wxEVT_KILL_FOCUS, &SpinCtrlTextGeneric::onFocusLost, this);
}

SpinCtrlTextGeneric::~SpinCtrlTextGeneric()
{
    if (m_spin)
        m_spin->m_text = nullptr;
}

void SpinCtrlTextGeneric::onEnter(wxCommandEvent& event)
{
    if (!m_spin)
        return;
    m_spin->syncFromText();
    m_spin->notifyValueChanged();
    event.Skip();
}

void SpinCtrlTextGeneric::onChar(wxKeyEvent& event)
{
    if (m_spin)
        m_spin->stepOnKey(event);
    else
        event.Skip();
}

void SpinCtrlTextGeneric::onFocusLost(wxFocusEvent& event)
{
    if (m_spin)
    {
        m_spin->syncFromText();
        m_spin->notifyValueChanged();
    }
    event.Skip();
}

// ---- the arrow part ------------------------------------------------------------------------

SpinCtrlButtonGeneric::SpinCtrlButtonGeneric(SpinCtrlGenericBase* spin)
    : wxSpinButton(spin->GetParent(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL, "wxSpinButton"),
      m_spin(spin)
{
    SetRange(-32000, 32000);
    SetSizeHints(wxDefaultSize);
    Bind(wxEVT_SPIN_UP, &SpinCtrlButtonGeneric::onSpin, this);
    Bind(wxEVT_SPIN_DOWN, &SpinCtrlButtonGeneric::onSpin, this);
}

SpinCtrlButtonGeneric::~SpinCtrlButtonGeneric()
{
    // The parent may destroy the parts before the control.
    if (m_spin)
        m_spin->m_arrows = nullptr;
}

void SpinCtrlButtonGeneric::onSpin(wxSpinEvent& event)
{
    if (m_spin)
        m_spin->spinArrow(event.GetEventType() == wxEVT_SPIN_UP, event.GetPosition());
    event.Skip();
}

// ---- the control ---------------------------------------------------------------------------

bool SpinCtrlGenericBase::Create(wxWindow* parent, const String& text, double minimum, double maximum,
                                 double initial, double increment, const String& name)
{
    if (!wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator,
                           name))
        return false;
    m_value = initial;
    m_minimum = minimum;
    m_maximum = maximum;
    m_increment = increment;
    m_text = new SpinCtrlTextGeneric(this, text);
    m_arrows = new SpinCtrlButtonGeneric(this);
    m_lastSpinPosition = m_arrows->GetValue();
    double parsed = 0.0;
    if (!text.empty() && parseText(text, parsed))
    {
        m_value = parsed;
        const String shown = formatValue(parsed);
        m_text->ChangeValue(shown);
        m_text->setCommittedText(shown);
    }
    SetInitialSize(wxDefaultSize);
    Move(wxDefaultPosition);
    // The window only stands for its parts: it never shows nor takes input itself.
    wxControl::Enable(false);
    wxControl::Show(false);
    m_enabledState = true;
    m_shownState = true;
    return true;
}

SpinCtrlGenericBase::~SpinCtrlGenericBase()
{
    if (m_text)
    {
        m_text->detachSpin();
        SpinCtrlTextGeneric* text = m_text;
        m_text = nullptr;
        delete text;
    }
    if (m_arrows)
    {
        m_arrows->m_spin = nullptr;
        SpinCtrlButtonGeneric* arrows = m_arrows;
        m_arrows = nullptr;
        delete arrows;
    }
}

String SpinCtrlGenericBase::formatValue(double value) const
{
    return String(wxString::Format(wxString(m_format), value));
}

bool SpinCtrlGenericBase::parseText(const String& text, double& value) const
{
    return wxString(text).ToDouble(&value);
}

bool SpinCtrlGenericBase::DoSetValue(double value)
{
    if (!m_text)
    {
        wxFAIL_COND_MSG("\"m_textCtrl\"", "invalid call to wxSpinCtrl::SetValue");
        return false;
    }
    if (value < m_minimum || value > m_maximum)
        return false;
    if (m_snapToTicks && m_increment != 0.0)
    {
        const double q = value / m_increment;
        if (std::isfinite(q))
        {
            const double down = std::floor(q);
            const double up = std::ceil(q);
            value = (q - down < up - q ? down : up) * m_increment;
        }
    }
    const String shown = formatValue(value);
    const bool changed = value != m_value || shown != String(m_text->GetValue());
    if (!changed)
        return false;
    m_value = value;
    double reread = 0.0;
    if (parseText(shown, reread))
        m_value = reread;
    m_text->ChangeValue(shown);
    m_text->setCommittedText(shown);
    m_text->SetInsertionPointEnd();
    return true;
}

void SpinCtrlGenericBase::SetValue(const wxString& text)
{
    if (!m_text)
    {
        wxFAIL_COND_MSG("\"m_textCtrl\"", "invalid call to wxSpinCtrl::SetValue");
        return;
    }
    double parsed = 0.0;
    if (parseText(String(text), parsed) && parsed >= m_minimum && parsed <= m_maximum)
    {
        DoSetValue(parsed);
        return;
    }
    m_text->ChangeValue(text);
    m_text->SetSelection(-1, -1);
}

void SpinCtrlGenericBase::SetSnapToTicks(bool snap)
{
    m_snapToTicks = snap;
    DoSetValue(m_value);
}

void SpinCtrlGenericBase::SetSelection(long from, long to)
{
    if (!m_text)
    {
        wxFAIL_COND_MSG("\"m_textCtrl\"", "invalid call to wxSpinCtrl::SetSelection");
        return;
    }
    m_text->SetSelection(from, to);
}

void SpinCtrlGenericBase::syncFromText()
{
    if (!m_text)
        return;
    double parsed = 0.0;
    if (parseText(String(m_text->GetValue()), parsed))
    {
        if (parsed > m_maximum)
            parsed = m_maximum;
        else if (parsed < m_minimum)
            parsed = m_minimum;
        if (parsed != m_value)
            DoSetValue(parsed);
        return;
    }
    DoSetValue(m_value);
}

double SpinCtrlGenericBase::fitToInterval(double value) const
{
    const bool wrap = HasFlag(wxSP_WRAP);
    if (value < m_minimum)
        return wrap ? m_maximum : m_minimum;
    if (value > m_maximum)
        return wrap ? m_minimum : m_maximum;
    return value;
}

void SpinCtrlGenericBase::stepOnKey(wxKeyEvent& event)
{
    if (!HasFlag(wxSP_ARROW_KEYS))
    {
        event.Skip();
        return;
    }
    double steps = 0.0;
    switch (event.GetKeyCode())
    {
    case WXK_UP:
        steps = 1;
        break;
    case WXK_DOWN:
        steps = -1;
        break;
    case WXK_PAGEUP:
        steps = 10;
        break;
    case WXK_PAGEDOWN:
        steps = -10;
        break;
    default:
        event.Skip();
        return;
    }
    const double result = fitToInterval(m_value + steps * m_increment);
    if (m_text && m_text->isEdited())
        syncFromText();
    if (DoSetValue(result))
        notifyValueChanged();
}

void SpinCtrlGenericBase::spinArrow(bool up, int position)
{
    if (m_text && m_text->isEdited())
        syncFromText();
    const int last = m_lastSpinPosition;
    const int direction = up ? 1 : -1;
    const int distance = std::abs(position - last);
    // Same sign: the native button accelerated by that many steps; otherwise it wrapped.
    const int steps = (position >= 0 && last >= 0) || (position <= 0 && last <= 0) ? direction * distance : direction;
    const double result = fitToInterval(m_value + steps * m_increment);
    m_lastSpinPosition = position;
    if (distance > 32000)
        return;
    if (DoSetValue(result))
        notifyValueChanged();
}

bool SpinCtrlGenericBase::Show(bool show)
{
    if (show == m_shownState)
        return false;
    m_shownState = show;
    if (m_arrows)
        m_arrows->Show(show);
    if (m_text)
        m_text->Show(show);
    return true;
}

bool SpinCtrlGenericBase::Enable(bool enable)
{
    if (enable == m_enabledState)
        return false;
    m_enabledState = enable;
    if (m_arrows)
        m_arrows->Enable(enable);
    if (m_text)
        m_text->Enable(enable);
    return true;
}

bool SpinCtrlGenericBase::Reparent(wxWindowBase* parent)
{
    if (m_arrows)
    {
        m_arrows->Reparent(parent);
        if (m_text)
            m_text->Reparent(parent);
    }
    return true;
}

wxSize SpinCtrlGenericBase::DoGetBestSize() const
{
    if (!m_text || !m_arrows)
        return wxControl::DoGetBestSize();
    const wxSize arrows = m_arrows->GetBestSize();
    const wxSize text = m_text->GetBestSize();
    // The native arrows of this toolkit are taller than a text line and must not be squeezed.
    return wxSize(arrows.x + text.x + 2, std::max(text.y, arrows.y));
}

void SpinCtrlGenericBase::DoMoveWindow(int x, int y, int width, int height)
{
    wxControl::DoMoveWindow(x, y, width, height);
    if (!m_text || !m_arrows)
        return;
    const int arrowWidth = m_arrows->GetBestSize().x;
    const int textWidth = width - arrowWidth;
    m_text->SetSize(x, y, textWidth, height);
    m_arrows->SetSize(x + textWidth + 2, y, -1, height);
}

} // namespace orvo::gui::wx
