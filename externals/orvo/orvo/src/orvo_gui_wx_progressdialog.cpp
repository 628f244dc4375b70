#include "orvo/orvo_gui_wx_progressdialog.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cstdint>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_boxsizer.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_labeldivider.h"
#include "orvo/orvo_gui_wx_layoutbuilder.h"
#include "orvo/orvo_gui_wx_progressbar.h"
#include "orvo/orvo_gui_wx_richtextedit.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

wxColour themed(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    if (App::isDarkTheme())
        InvertPixelLightness(r, g, b);
    return wxColour(r, g, b);
}

} // namespace

ProgressDialog::ProgressDialog(wxWindow* parent, const String& title, int flags, wxWindowID id, const Icon& abortIcon)
    : Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, id, String())
{
    const int margin = DefaultMargin();
    LabelDivider* heading = (flags & NoHeading) ? nullptr : new LabelDivider(this, translate(L"Progress"));
    if (flags & WithLog)
    {
        m_log = new RichTextEdit(this, String(), wxTE_READONLY | wxTE_MULTILINE);
        m_log->SetMinSize(ScaleSize(this, 200, 64));
    }
    else
        m_message = new Label(this, String());
    m_status = new Label(this, String());
    m_gauge = new ProgressBar(this, wxID_ANY, 100, wxGA_HORIZONTAL);
    m_gauge->SetValue(m_lastValue);
    auto* separator = new LabelDivider(this, String());
    m_abortButton = abortIcon.isEmpty() ? new Button(this, translate(L"&Abort"), 0, wxID_ANY)
                                        : new Button(this, abortIcon, translate(L"&Abort"), 0, wxID_ANY);

    auto* upper = new wxBoxSizer(wxVERTICAL);
    if (heading)
        upper->Add(heading, 0, wxEXPAND | wxALL, margin);
    if (m_log)
        upper->Add(m_log, 1, wxEXPAND | wxALL, margin);
    else
        upper->Add(m_message, 0, wxEXPAND | wxALL, margin);
    upper->Add(m_status, 0, wxEXPAND | wxALL, margin);
    upper->Add(m_gauge, 0, wxEXPAND | wxALL, margin);

    if (flags & WithExtraSizer)
        m_extraSizer = new wxBoxSizer(wxVERTICAL);
    m_lowerSizer = new wxBoxSizer(wxVERTICAL);
    m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_buttonRow->AddStretchSpacer(1);
    m_buttonRow->Add(m_abortButton, 0, wxEXPAND);

    auto* stack = new BoxSizer(wxVERTICAL, margin);
    if (m_extraSizer)
        stack->Add(m_extraSizer, 0, wxEXPAND);
    stack->Add(upper, m_log ? 1 : 0, wxEXPAND);
    stack->Add(m_lowerSizer, m_log ? 0 : 1, wxEXPAND);
    stack->Add(separator, 0, wxEXPAND);
    auto* strip = new BoxSizer(wxHORIZONTAL, margin);
    strip->AddSpacer(margin);
    strip->Add(m_buttonRow, 1, wxEXPAND);
    strip->AddSpacer(margin);
    stack->Add(strip, 0, wxEXPAND);
    stack->AddSpacer(margin);
    WrapInSizer(this, margin, stack);

    m_abortButton->clicked.connect([this] { onButton(); });
    // The button's own event stops here: the dialog's standard handling must not see it.
    m_abortButton->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {});

    Fit();
    wxSize size = GetSize();
    size.IncTo(ScaleSize(this, 400, 180));
    SetSize(size);
    SetMinSize(size);
    CentreOnParent(wxBOTH);

    if (m_log)
        m_defaultStyle = m_log->GetDefaultStyle();
    m_errorStyle = m_defaultStyle;
    m_errorStyle.SetTextColour(themed(170, 0, 0));
    m_warningStyle = m_defaultStyle;
    m_warningStyle.SetTextColour(themed(170, 170, 0));
}

void ProgressDialog::addMessage(const String& text, int level, bool updateNow)
{
    if (!m_log)
    {
        m_message->SetLabel(text);
        if (updateNow)
        {
            m_message->Refresh();
            m_message->Update();
        }
        return;
    }
    if (level == 1)
        appendStyled(text, m_errorStyle);
    else if (level == 2)
        appendStyled(text, m_warningStyle);
    else
    {
        const bool atEnd = m_log->isAtEnd();
        m_log->SetDefaultStyle(m_defaultStyle);
        // GTK's text view ends lines with a line feed alone.
        m_log->AppendText(text + L"\n");
        if (atEnd)
            m_log->scrollToEnd();
    }
    if (updateNow)
    {
        m_log->Refresh();
        m_log->Update();
    }
}

void ProgressDialog::appendStyled(const String& text, const wxTextAttr& style)
{
    if (!m_log)
    {
        addMessage(text, 3, true);
        return;
    }
    const bool atEnd = m_log->isAtEnd();
    const long start = m_log->GetLastPosition();
    m_log->AppendText(text + L"\n");
    m_log->SetStyle(start, m_log->GetLastPosition(), style);
    if (atEnd)
        m_log->scrollToEnd();
}

wxTextAttr ProgressDialog::logDefaultStyle() const
{
    return m_log ? m_log->GetDefaultStyle() : wxTextAttr();
}

void ProgressDialog::setProgress(double fraction)
{
    if (fraction < 0)
    {
        m_lastValue = -1;
        m_gauge->Pulse();
        return;
    }
    const double value = std::min(fraction, 1.0) * m_gauge->GetRange();
    setValue(static_cast<int>(value));
}

void ProgressDialog::setValue(int value)
{
    if (value == m_lastValue)
        return;
    m_lastValue = value;
    // The gauge refuses values outside its range.
    m_gauge->SetValue(std::clamp(value, 0, std::max(m_gauge->GetRange(), 0)));
}

void ProgressDialog::setRange(int range)
{
    m_gauge->SetRange(std::max(range, 1));
}

void ProgressDialog::abortIfRunning()
{
    if (!m_finished)
        onAbort();
}

void ProgressDialog::finish()
{
    m_finished = true;
    m_abortButton->SetLabel(translate(L"&OK"));
    setProgress(1.0);
}

void ProgressDialog::onAbort()
{
    GuardedPtr<ProgressDialog> self(this);
    aborted.emit();
    if (self)
        cancel();
}

bool ProgressDialog::Show(bool show)
{
    const bool result = Dialog::Show(show);
    if (show)
    {
        Refresh();
        Update();
    }
    return result;
}

void ProgressDialog::onButton()
{
    if (!m_finished)
    {
        onAbort();
        return;
    }
    if (IsModal())
        accept();
    else
        Destroy();
}

} // namespace orvo::gui::wx
