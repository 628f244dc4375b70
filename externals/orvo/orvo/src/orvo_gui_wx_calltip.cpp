#include "orvo/orvo_gui_wx_calltip.h"

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

CallTipPanel::CallTipPanel(wxWindow* parent, const String& text) : Panel(parent, wxBORDER_NONE), m_text(text)
{
    const bool dark = App::isDarkTheme();
    const wxColour border = dark ? wxColour(77, 77, 80) : wxColour(100, 100, 100);
    const wxColour background = dark ? wxColour(66, 66, 69) : wxColour(255, 255, 225);
    const wxColour foreground = dark ? wxColour(241, 241, 241) : *wxBLACK;
    // GTK's logical pixels already carry the display's scale: only the DPI beyond it counts.
    const double percent = WindowScalePercent(this);
    const auto scaled = [percent](int pixels) { return std::max(1, int(pixels * percent / 100 + 0.5)); };

    setBackground(SmartColour(border));
    auto* inner = new Panel(this, wxBORDER_NONE);
    inner->setBackground(SmartColour(background));
    auto* label = new Label(inner, text);
    label->SetBackgroundColour(background);
    label->SetForegroundColour(foreground);
    label->Wrap(scaled(400));
    auto* innerSizer = new wxBoxSizer(wxVERTICAL);
    innerSizer->Add(label, 1, wxEXPAND | wxALL, scaled(10));
    inner->SetSizer(innerSizer);
    // The outer panel shows around the inner one as a frame.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(inner, 1, wxEXPAND | wxALL, scaled(1));
    SetSizerAndFit(sizer);
}

CallTipPanel::~CallTipPanel() = default;

CodeEditorCallTip::CodeEditorCallTip(wxStyledTextCtrl* editor) : m_editor(editor)
{
}

CodeEditorCallTip::~CodeEditorCallTip() = default;

int CodeEditorCallTip::lineBottom(int line) const
{
    const wxPoint end = m_editor->PointFromPosition(m_editor->GetLineEndPosition(line));
    return end.y + m_editor->TextHeight(line);
}

void CodeEditorCallTip::showCallTip(const String& text, int position, bool useGivenLine)
{
    // The old window stays as it is: only the reference moves on.
    auto* tip = new TransientWindow(m_editor);
    m_tip = tip;
    auto* panel = new CallTipPanel(tip, text);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND | wxALL, DefaultMargin());
    tip->SetSizerAndFit(sizer);
    tip->onDismiss = [] {};
    const int x = m_editor->PointFromPosition(position).x;
    const int line = m_editor->LineFromPosition(useGivenLine ? position : m_editor->GetCurrentPos());
    tip->Move(placeFor(*tip, x, line));
    tip->popup();
}

void CodeEditorCallTip::setKeepClear(std::function<wxRect()> area)
{
    m_keepClear = std::move(area);
}

wxPoint CodeEditorCallTip::placeFor(const wxWindow& tip, int x, int line) const
{
    const wxSize size = tip.GetSize();
    const wxPoint below = m_editor->ClientToScreen(wxPoint(x, lineBottom(line)));
    const wxRect clear = m_keepClear ? m_keepClear() : wxRect();
    if (clear.IsEmpty() || !wxRect(below, size).Intersects(clear))
        return below;
    const int top = m_editor->ClientToScreen(m_editor->PointFromPosition(m_editor->PositionFromLine(line))).y;
    const int display = wxDisplay::GetFromWindow(m_editor);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetGeometry();
    // Above the line, else under or over the list, wherever the whole tip stays on the screen.
    for (const int y : {top - size.y, clear.GetBottom() + 1, clear.y - size.y})
    {
        const wxRect candidate(wxPoint(below.x, y), size);
        if (!candidate.Intersects(clear) && screen.Contains(candidate))
            return candidate.GetPosition();
    }
    return below;
}

void CodeEditorCallTip::hideCallTip()
{
    if (TransientWindow* tip = m_tip.get())
    {
        tip->dismiss();
        m_tip = nullptr;
    }
}

bool CodeEditorCallTip::isCallTipShown() const
{
    const TransientWindow* tip = m_tip.get();
    return tip && tip->IsShown();
}

bool CodeEditorCallTip::repositionCallTip()
{
    if (!isCallTipShown())
        return false;
    TransientWindow* tip = m_tip.get();
    const int line = m_editor->LineFromPosition(m_editor->GetCurrentPos());
    const int x = m_editor->ScreenToClient(tip->GetPosition()).x;
    tip->Move(tip->GetPosition().x, placeFor(*tip, x, line).y);
    return true;
}

bool CodeEditorCallTip::callTipKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (isCallTipShown() && (key == WXK_ESCAPE || key == WXK_CANCEL))
    {
        hideCallTip();
        return true;
    }
    event.Skip();
    return false;
}

void CodeEditorCallTip::onUpdateUi()
{
    const int caret = m_editor->GetCurrentPos();
    if (caret == m_lastUpdateCaret)
        return;
    m_lastUpdateCaret = caret;
    repositionCallTip();
}

wxRect CodeEditorCallTip::caretScreenRect(int position) const
{
    const wxPoint p = m_editor->ClientToScreen(m_editor->PointFromPosition(position));
    const int h = m_editor->TextHeight(m_editor->LineFromPosition(m_editor->GetCurrentPos()));
    return wxRect(p, wxPoint(p.x + 16, p.y + h));
}

} // namespace orvo::gui::wx
