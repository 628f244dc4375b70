#include "orvo/orvo_gui_wx_calltip.h"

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
    const double percent = DpiScalePercent(this) / std::max(1.0, GetContentScaleFactor());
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
    tip->Move(m_editor->ClientToScreen(wxPoint(x, lineBottom(line))));
    tip->popup();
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
    const int x = m_editor->PointFromPosition(m_editor->GetLineEndPosition(line)).x;
    const wxPoint screen = m_editor->ClientToScreen(wxPoint(x, lineBottom(line)));
    tip->Move(tip->GetPosition().x, screen.y);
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
