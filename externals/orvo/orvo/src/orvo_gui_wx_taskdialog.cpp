#include "orvo/orvo_gui_wx_taskdialog.h"

#include <wx/checkbox.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/stockitem.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_boxsizer.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_imagewidget.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_taskbutton.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

constexpr long kTaskDialogStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;
// The areas of the dialog join without frames, also in the themed mode.
constexpr long kAreaStyle = wxTAB_TRAVERSAL | wxBORDER_NONE;

wxColour darkenValue(const wxColour& colour, double factor)
{
    wxImage::HSVValue hsv = wxImage::RGBtoHSV(wxImage::RGBValue(colour.Red(), colour.Green(), colour.Blue()));
    hsv.value *= factor;
    const wxImage::RGBValue rgb = wxImage::HSVtoRGB(hsv);
    return wxColour(rgb.red, rgb.green, rgb.blue, 255);
}

// The label keeps its whole text and wraps it again at every new width.
void wrapOnResize(Label* label)
{
    const String text(label->GetLabel());
    auto lastWidth = std::make_shared<int>(-1);
    label->Bind(wxEVT_SIZE, [label, text, lastWidth](wxSizeEvent& event) {
        event.Skip();
        const int width = event.GetSize().x;
        if (width <= 0 || width == *lastWidth)
            return;
        *lastWidth = width;
        label->SetLabel(text);
        label->Wrap(width);
    });
}

} // namespace

wxFont MainInstructionFont(const wxWindow*, const wxFont& fallback)
{
    wxFont font = fallback.IsOk() ? fallback : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(12);
    return font;
}

wxColour MainInstructionColour()
{
    return App::isDarkTheme() ? wxColour(122, 192, 255, 255) : wxColour(0, 51, 153, 255);
}

int StandardTextWidth()
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return dc.GetTextExtent("123456789-123456789-123456789-123456789-123456789-123456789-").x;
}

String CommandLabel(const ButtonSpec& spec)
{
    if (!spec.label.empty())
        return spec.label;
    const String stock = StockButtonLabel(spec.id, false);
    return stock.empty() ? String(L"_") : stock;
}

TaskDialog::TaskDialog(wxWindow* parent, const TaskDialogSpec& spec)
    : Dialog(parent, spec.caption, kTaskDialogStyle, wxID_ANY, String())
{
    build(spec);
}

TaskDialog::TaskDialog(wxWindow* parent) : Dialog(parent, AppTitle(), kTaskDialogStyle, wxID_ANY, String())
{
}

bool TaskDialog::isVerificationChecked() const
{
    return m_verificationBox && m_verificationBox->GetValue();
}

void TaskDialog::setupButton(wxWindow* button, const ButtonSpec& spec)
{
    if (!spec.keepsDialogOpen())
        button->Bind(wxEVT_BUTTON, &TaskDialog::onTaskButton, this);
    if (spec.isDefault())
    {
        button->SetFocus();
        if (auto* own = dynamic_cast<ButtonBase*>(button))
            own->SetDefault();
        SetDefaultItem(button);
    }
}

void TaskDialog::build(const TaskDialogSpec& spec)
{
    const bool dark = App::isDarkTheme();
    const wxColour top = dark ? GetSystemColour(wxSYS_COLOUR_APPWORKSPACE) : *wxWHITE;
    const wxColour bottom = dark ? GetSystemColour(wxSYS_COLOUR_BTNSHADOW) : GetSystemColour(wxSYS_COLOUR_BTNFACE);

    m_topPanel = new Panel(this, kAreaStyle);
    SetBackgroundColour(top);
    m_topPanel->setBackground(SmartColour(top));
    if (spec.separator)
    {
        m_separatorPanel = new Panel(this, kAreaStyle);
        m_separatorPanel->setBackground(SmartColour(darkenValue(bottom, 0.8)));
        m_separatorPanel->SetMinSize(wxSize(-1, 1));
        m_separatorPanel->SetMaxSize(wxSize(-1, 1));
        m_separatorPanel->SetSize(wxSize(-1, 1));
    }
    if (spec.buttonArea)
        m_buttonPanel = new Panel(this, kAreaStyle);

    auto* image = new ImageWidget(m_topPanel, spec.icon);
    image->setBackground(SmartColour(top));
    m_mainInstructionLabel = new Label(m_topPanel, spec.mainInstruction);
    m_mainInstructionLabel->SetFont(MainInstructionFont(m_topPanel, GetFont()));
    m_mainInstructionLabel->SetForegroundColour(MainInstructionColour());
    m_contentLabel = new Label(m_topPanel, spec.content);
    if (spec.contentWrapWidth >= 0)
        m_contentLabel->Wrap(spec.contentWrapWidth);
    if (spec.contentAutoWrap)
        wrapOnResize(m_contentLabel);

    auto* links = new wxBoxSizer(wxVERTICAL);
    for (const ButtonSpec& link : spec.commandLinks)
    {
        auto* button = new TaskButton(m_topPanel, link.id, TaskButtonContent{link.icon, String(), CommandLabel(link), link.note, String()});
        links->Add(button, 0, wxEXPAND);
        links->AddSpacer(5);
        setupButton(button, link);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    if (m_buttonPanel)
    {
        bool first = true;
        for (const ButtonSpec& spec2 : spec.buttons)
        {
            if (!first)
                buttons->AddSpacer(5);
            first = false;
            auto* button = spec2.icon.isEmpty() ? new Button(m_buttonPanel, CommandLabel(spec2), 0, spec2.id)
                                                : new Button(m_buttonPanel, spec2.icon, CommandLabel(spec2), 0, spec2.id);
            buttons->Add(button, 0, wxEXPAND);
            setupButton(button, spec2);
        }
    }

    const int m = ScaleByPercent(WindowScalePercent(this), 5);
    auto* body = new BoxSizer(wxVERTICAL, m);
    auto* header = new BoxSizer(wxHORIZONTAL, m);
    auto* iconColumn = new BoxSizer(wxVERTICAL, m);
    iconColumn->Add(image, 0, wxEXPAND);
    iconColumn->AddStretchSpacer(1);
    auto* textColumn = new BoxSizer(wxVERTICAL, m);
    textColumn->Add(m_mainInstructionLabel, 0, wxEXPAND);
    textColumn->Add(m_contentLabel, 0, wxEXPAND);
    header->AddSpacer(m);
    header->Add(iconColumn, 0, wxEXPAND);
    header->AddSpacer(m);
    header->Add(textColumn, 0, wxEXPAND);
    header->AddSpacer(m);
    auto* linkRow = new BoxSizer(wxHORIZONTAL, m);
    linkRow->AddSpacer(2 * m);
    linkRow->Add(links, 1, wxEXPAND);
    linkRow->AddSpacer(2 * m);
    body->Add(header, 0, wxEXPAND);
    body->AddSpacer(2 * m);
    body->Add(linkRow, 1, wxEXPAND);
    auto* topSizer = new wxBoxSizer(wxVERTICAL);
    topSizer->Add(body, 1, wxEXPAND | wxALL, m);
    m_topPanel->SetSizer(topSizer);

    if (m_buttonPanel)
    {
        auto* row = new BoxSizer(wxHORIZONTAL, m);
        if (!spec.verificationText.empty())
        {
            m_verificationBox = new wxCheckBox(m_buttonPanel, wxID_ANY, spec.verificationText);
            m_verificationBox->SetValue(spec.verificationChecked);
            m_verificationBox->SetToolTip(spec.verificationToolTip);
            row->Add(m_verificationBox, 0, wxALIGN_CENTER_VERTICAL);
        }
        row->AddStretchSpacer(1);
        row->Add(buttons, 0, wxEXPAND);
        auto* panelSizer = new wxBoxSizer(wxVERTICAL);
        panelSizer->Add(row, 1, wxEXPAND | wxALL, m);
        m_buttonPanel->SetSizer(panelSizer);
    }
    else
        delete buttons;

    if (spec.layoutNow)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_topPanel, 1, wxEXPAND);
        if (m_separatorPanel)
            sizer->Add(m_separatorPanel, 0, wxEXPAND);
        if (m_buttonPanel)
            sizer->Add(m_buttonPanel, 0, wxEXPAND);
        SetSizer(sizer);
        sizer->SetSizeHints(this);
        Fit();
        CentreOnParent(wxBOTH);
    }
}

void TaskDialog::onTaskButton(wxCommandEvent& event)
{
    GuardedPtr<TaskDialog> self(this);
    const int id = event.GetId();
    onButton(event);
    if (!self)
        return;
    event.Skip(false);
    if (IsModal())
        EndModal(id);
    else if (IsShown())
        endDialog(id);
}

} // namespace orvo::gui::wx
