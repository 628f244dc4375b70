#include "teskv4/colourpropertypanel.h"

#include <wx/sizer.h>

#include "orvo/orvo_gui_wx_combobox.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "teskv4/colourschemes.h"

ColourPropertyPanel::ColourPropertyPanel(wxWindow* parent) : Panel(parent, wxTAB_TRAVERSAL)
{
    m_schemes = new orvo::gui::wx::ComboBox(this, wxCB_READONLY);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new orvo::gui::wx::Label(this, orvo::translate(orvo::String(L"Scheme"))), 0,
             wxALIGN_CENTRE_VERTICAL | wxRIGHT, orvo::gui::wx::DefaultMargin());
    row->Add(m_schemes, 1, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, orvo::gui::wx::DefaultMargin());
    SetSizer(column);
    refreshSchemes();
}

ColourPropertyPanel::~ColourPropertyPanel() = default;

bool ColourPropertyPanel::Show(bool show)
{
    refreshSchemes();
    return Panel::Show(show);
}

void ColourPropertyPanel::refreshSchemes()
{
    m_schemes->clear();
    m_paths = listColourSchemes();
    // The entries point into the path list, which stays as it is until the next refresh.
    for (orvo::String& path : m_paths)
        m_schemes->append(colourSchemeName(path), &path);
}
