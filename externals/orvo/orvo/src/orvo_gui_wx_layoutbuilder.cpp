#include "orvo/orvo_gui_wx_layoutbuilder.h"

#include "orvo/orvo_gui_wx_boxsizer.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

#include <wx/window.h>

namespace orvo::gui::wx {

wxSizer* LayoutBuilder::Container::ensureSizer(int defaultGap)
{
    if (m_sizer)
        return m_sizer;
    if (defaultGap < 0)
        defaultGap = DefaultMargin();
    const int gap = m_gap < 0 ? defaultGap : m_gap;
    switch (m_kind)
    {
    case Kind::Vertical:
        m_sizer = new BoxSizer(wxVERTICAL, gap);
        break;
    case Kind::Horizontal:
        m_sizer = new BoxSizer(wxHORIZONTAL, gap);
        break;
    case Kind::FlexGrid:
        m_sizer = new wxFlexGridSizer(m_rows, m_columns, gap, m_hgap < 0 ? defaultGap : m_hgap);
        break;
    }
    if (m_out)
        *m_out = m_sizer;
    return m_sizer;
}

wxSizerItem* LayoutBuilder::Container::sizerItem(int defaultGap, int proportion, int flags, int border,
                                                 wxObject* userData)
{
    if (!m_ownItem)
        m_ownItem = new wxSizerItem(ensureSizer(defaultGap), proportion, flags, border, userData);
    return m_ownItem;
}

LayoutBuilder::Item LayoutBuilder::Container::item(wxWindow* window)
{
    Item i(*this);
    i.m_window = window;
    return i;
}

LayoutBuilder::Item LayoutBuilder::Container::label(wxWindow* parent, const String& text)
{
    Item i(*this);
    i.m_window = new Label(parent, text);
    i.m_proportion = 0;
    i.m_flags = wxALIGN_CENTER_VERTICAL;
    return i;
}

LayoutBuilder::Item LayoutBuilder::Container::spacer(const wxSize& size)
{
    Item i(*this);
    i.m_isSpacer = true;
    i.m_spacer = size;
    return i;
}

LayoutBuilder::Item LayoutBuilder::Container::nested(Container& inner)
{
    Item i(*this);
    i.m_nested = &inner;
    return i;
}

LayoutBuilder::Container& LayoutBuilder::Container::setGrowable()
{
    if (auto* grid = dynamic_cast<wxFlexGridSizer*>(m_sizer))
    {
        if (m_growableColumn >= 0)
            grid->AddGrowableCol(m_growableColumn, 0);
        if (m_growableRow >= 0)
            grid->AddGrowableRow(m_growableRow, 0);
    }
    return *this;
}

LayoutBuilder::Container& LayoutBuilder::Item::add()
{
    Container& c = m_container;
    wxSizer* sizer = c.ensureSizer();
    int flags = m_flags;
    if (c.m_kind == Container::Kind::Vertical)
        flags &= ~wxALIGN_CENTER_VERTICAL;
    wxSizerItem* created = nullptr;
    if (m_nested)
    {
        created = m_nested->sizerItem(-1, m_proportion, flags, m_border, m_userData);
        sizer->Add(created);
    }
    else if (m_isSpacer)
    {
        created = sizer->Add(m_spacer.x, m_spacer.y, m_proportion, flags, m_border, m_userData);
    }
    else if (m_window)
    {
        created = sizer->Add(m_window, m_proportion, flags, m_border, m_userData);
    }
    if (m_out)
        *m_out = created;
    return c;
}

wxSizerItem* LayoutBuilder::NestedStep::add(int gap, int, int flags, int border, int)
{
    if (m_parent.m_gap < 0)
        m_parent.m_gap = gap;
    wxSizerItem* own = m_parent.sizerItem(gap, 1, flags, border, nullptr);
    wxSizerItem* created = m_window ? new wxSizerItem(m_window, m_proportion, m_flags, m_border, m_userData) : nullptr;
    if (m_out)
        *m_out = created;
    if (created)
        m_parent.sizer()->Add(created);
    return own;
}

LayoutBuilder::Container LayoutBuilder::vertical(int gap, wxSizer** out)
{
    return Container(Container::Kind::Vertical, gap, out);
}

LayoutBuilder::Container LayoutBuilder::horizontal(int gap, wxSizer** out)
{
    return Container(Container::Kind::Horizontal, gap, out);
}

LayoutBuilder::Container LayoutBuilder::flexGrid(int rows, int columns, int vgap, int hgap, int growableColumn,
                                                 int growableRow, wxSizer** out)
{
    Container c(Container::Kind::FlexGrid, vgap, out);
    c.m_rows = rows;
    c.m_columns = columns;
    c.m_hgap = hgap;
    c.m_growableColumn = growableColumn;
    c.m_growableRow = growableRow;
    return c;
}

void WrapInSizer(wxWindow* window, int border, wxWindow* item)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(item, 1, wxEXPAND | wxALL, border);
    window->SetSizer(sizer, true);
    sizer->SetSizeHints(window);
}

void WrapInSizer(wxWindow* window, int border, wxSizer* item)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(item, 1, wxEXPAND | wxALL, border);
    window->SetSizer(sizer, true);
    sizer->SetSizeHints(window);
}

void WrapInSizerExpanded(wxWindow* window, wxWindow* item)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(item, 1, wxEXPAND, 0);
    window->SetSizer(sizer, true);
    sizer->SetSizeHints(window);
}

void AddExpanded(wxSizer* sizer, int border, wxWindow* item)
{
    sizer->Add(item, 1, wxEXPAND | wxALL, border);
}

void AddExpanded(wxSizer* sizer, int border, wxSizer* item)
{
    sizer->Add(item, 1, wxEXPAND | wxALL, border);
}

wxSizer* LayoutPair(wxWindow* first, wxWindow* second)
{
    auto* sizer = new BoxSizer(wxHORIZONTAL, DefaultMargin());
    sizer->Add(first);
    sizer->Add(second);
    return sizer;
}

} // namespace orvo::gui::wx
