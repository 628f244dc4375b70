#include "orvo/orvo_gui_wx_customdialog.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stockitem.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_boxsizer.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_imagewidget.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_taskdialog.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_messageboxstyle.h"

namespace orvo::gui::wx {

namespace {

constexpr long kCustomDialogStyle = wxCAPTION | wxTAB_TRAVERSAL | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER;
constexpr int kGroupFlags = int(wxEXPAND) | int(wxTOP) | int(wxBOTTOM);

} // namespace

CustomDialog::CustomDialog(wxWindow* parent, const String& caption, const String& message)
    : Dialog(parent, caption, kCustomDialogStyle, wxID_ANY, String())
{
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_mainSizer);
    m_contentSizer = new wxBoxSizer(wxVERTICAL);
    m_mainSizer->Add(m_contentSizer, 1, wxEXPAND | wxALL, 5);
    m_buttonPanel = new Panel(this, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_buttonPanel->setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    m_mainSizer->Add(m_buttonPanel, 0, wxEXPAND | wxALL, 0);

    m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_leftGroup = new wxBoxSizer(wxHORIZONTAL);
    m_centreGroup = new wxBoxSizer(wxHORIZONTAL);
    m_rightGroup = new wxBoxSizer(wxHORIZONTAL);
    m_buttonRow->AddSpacer(10);
    m_buttonRow->Add(m_leftGroup, 0, kGroupFlags, 12);
    m_buttonRow->AddStretchSpacer(1);
    m_buttonRow->Add(m_centreGroup, 0, kGroupFlags, 12);
    m_buttonRow->AddStretchSpacer(1);
    m_buttonRow->Add(m_rightGroup, 0, kGroupFlags, 12);
    m_buttonPanel->SetSizer(m_buttonRow);

    const int percent = WindowScalePercent(this);
    const int wrapWidth = ScaleByPercent(percent, 400);
    if (message.empty())
        return;
    String heading, body;
    const bool hasHeading = msgbox::SplitHeading(message, heading, body);
    m_body = new Label(this, body);
    m_body->Wrap(wrapWidth);
    if (!hasHeading)
    {
        currentRow()->Add(m_body, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
        return;
    }
    m_heading = new Label(this, heading);
    m_heading->SetFont(MainInstructionFont(this, GetFont()));
    m_heading->SetForegroundColour(MainInstructionColour());
    m_heading->Wrap(wrapWidth);
    auto* stack = new BoxSizer(wxVERTICAL, DefaultMargin());
    stack->Add(m_heading, 0, wxEXPAND);
    stack->Add(m_body, 1, wxEXPAND);
    currentRow()->Add(stack, 1, wxALL, 5);
}

void CustomDialog::useMessageBoxLook()
{
    m_messageBoxLook = true;
    if (!IsWindowsVersionAtLeast(6))
        return;
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_WINDOW));
    m_buttonPanel->setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    if (wxSizerItem* item = m_mainSizer->GetItem(m_contentSizer))
        item->SetBorder(20);
}

void CustomDialog::setIcon(const Icon& icon)
{
    auto* image = new ImageWidget(this, icon);
    image->setTransparent();
    currentRow()->Insert(0, image, 0, wxALL, 5);
}

void CustomDialog::beginRow(int proportion, int flags)
{
    m_currentRow = new wxBoxSizer(m_orientation);
    m_contentSizer->Add(m_currentRow, proportion, flags, 0);
}

wxBoxSizer* CustomDialog::currentRow()
{
    if (!m_currentRow)
        beginRow(0, wxEXPAND | wxALL);
    return m_currentRow;
}

wxWindow* CustomDialog::addWindow(wxWindow* window, int proportion, int flags, int border)
{
    currentRow()->Add(window, proportion, flags, border);
    return window;
}

void CustomDialog::addStretchSpacer()
{
    currentRow()->AddStretchSpacer(1);
}

void CustomDialog::addButtons(const ButtonSpecList& buttons)
{
    for (const ButtonSpec& b : buttons)
        addButton(b.id, b.label, b.flags, b.alignment, b.icon);
}

Button* CustomDialog::createButton(int id, const String& label, const Icon& icon)
{
    if (icon.source())
        return new Button(m_buttonPanel, icon, label, 0, id);
    return new Button(m_buttonPanel, label, 0, id);
}

Button* CustomDialog::addButton(int id, const String& label, int flags, int alignment, const Icon& icon)
{
    const bool newerLook = m_messageBoxLook && IsWindowsVersionAtLeast(6);
    if (m_messageBoxLook)
        alignment = newerLook ? wxALIGN_RIGHT : 0;
    const String text = label.empty() ? StockButtonLabel(id) : label;
    Button* button = createButton(id, text, icon);
    const int percent = WindowScalePercent(this);
    int margin = ScaleByPercent(percent, 5);
    if (newerLook)
    {
        const int minWidth = ScaleByPercent(percent, 86);
        if (button->GetBestSize().x < minWidth)
            button->SetMinSize(wxSize(minWidth, -1));
        margin = ScaleByPercent(percent, 10);
    }
    const int group = alignment & 0xF00;
    wxBoxSizer* target = group == 0 ? m_leftGroup : group == wxALIGN_RIGHT ? m_rightGroup : m_centreGroup;
    target->Add(button, 0, wxRIGHT, margin);
    if (!(flags & ButtonSpec::kKeepOpen))
        button->Bind(wxEVT_BUTTON, &CustomDialog::onButtonClick, this);
    if (flags == ButtonSpec::kDefault)
    {
        button->SetFocus();
        button->SetDefault();
        SetDefaultItem(button);
    }
    return button;
}

void CustomDialog::addButtonStretch()
{
    m_buttonRow->AddStretchSpacer(1);
}

void CustomDialog::onButtonClick(wxCommandEvent& event)
{
    if (IsModal())
        EndModal(event.GetId());
    else
        endDialog(event.GetId());
}

void CustomDialog::accept()
{
    if (IsModal())
        EndModal(wxID_OK);
    else
        endDialog(wxID_OK);
}

void CustomDialog::cancel()
{
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        endDialog(wxID_CANCEL);
}

int CustomDialog::ShowModal()
{
    if (fitOnShow && GetSizer())
        GetSizer()->SetSizeHints(this);
    if (GetParent())
        CentreOnParent(wxBOTH);
    else if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; top && top != this)
    {
        const wxRect rect = top->GetScreenRect();
        const int display = wxDisplay::GetFromWindow(top);
        const wxRect area = rect.IsEmpty() || display < 0 ? wxDisplay(unsigned(std::max(display, 0))).GetClientArea() : rect;
        const wxSize size = GetSize();
        Move(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    }
    else
        CentreOnScreen(wxBOTH);
    return Dialog::ShowModal();
}

int ShowCustomDialog(const String& message, const Icon& icon, const ButtonSpecList& buttons, wxWindow* parent)
{
    if (!parent && wxTheApp)
        parent = wxTheApp->GetTopWindow();
    CustomDialog dialog(parent, AppTitle(), message);
    dialog.setIcon(icon);
    dialog.addButtons(buttons);
    return dialog.ShowModal();
}

} // namespace orvo::gui::wx
