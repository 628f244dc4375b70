#include "orvo/orvo_gui_wx_propertyform.h"

#include <wx/gbsizer.h>
#include <wx/sizer.h>

#include <algorithm>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_checkbox.h"
#include "orvo/orvo_gui_wx_dragvaluecontroller.h"
#include "orvo/orvo_gui_wx_iconlabel.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_property.h"
#include "orvo/orvo_propertycategory.h"
#include "orvo/orvo_propertymodel.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

CategorySeparator::CategorySeparator(wxWindow* parent) : Panel(parent, wxTAB_TRAVERSAL)
{
    SetMinSize(wxSize(-1, 1));
    setBackground(SmartColour(GetSystemColour(wxSYS_COLOUR_BTNSHADOW)));
    setFocusPolicy(1);
    SetToolTip(wxString());
}

namespace {

/// Clears the flag on every way out.
struct FlagGuard
{
    explicit FlagGuard(bool& flag) : flag(flag)
    {
        flag = true;
    }
    ~FlagGuard()
    {
        flag = false;
    }
    bool& flag;
};

} // namespace

PropertyForm::PropertyForm(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : ScrolledWindow(parent, id, position, size, wxVSCROLL | wxBORDER_NONE | wxTAB_TRAVERSAL, L"panel")
{
    SetBackgroundColour(GetSystemColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
    m_rowFont = GetFont();
    m_rowFont.SetPointSize(int(m_rowFont.GetPointSize() * 0.95));
    m_titleFont = m_rowFont;
    m_titleFont.SetNumericWeight(700);
    m_noPropertiesLabel = new IconLabel(this, FindThemedPng(std::string("info.png")), translate(L"No properties"));
    m_noPropertiesLabel->SetFont(m_titleFont);
    m_noPropertiesLabel->Hide();
    m_noPropertiesSizer = new wxBoxSizer(wxVERTICAL);
    m_noPropertiesSizer->Add(m_noPropertiesLabel, 0, wxALL, DefaultMargin());
    SetScrollRate(0, GuiFontLineHeight() + 8);
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    Bind(wxEVT_UPDATE_UI, &PropertyForm::updateRowStates, this);
}

PropertyForm::~PropertyForm()
{
    if (PropertyModel* m = m_model.get())
        m->propertiesChanged.disconnect(this);
    if (!m_building)
        destroyControls();
    SetSizer(nullptr, false);
    delete m_gridSizer;
    delete m_noPropertiesSizer;
}

PropertyModel* PropertyForm::model() const
{
    return m_model.get();
}

void PropertyForm::setModel(PropertyModel* model)
{
    FreezeGuard freeze(this);
    if (PropertyModel* old = m_model.get())
        old->propertiesChanged.disconnect(this);
    destroyControls();
    m_model = model;
    if (model)
        model->propertiesChanged.connect(this, &PropertyForm::rebuild);
    buildControls();
}

void PropertyForm::rebuild()
{
    FreezeGuard freeze(this);
    destroyControls();
    buildControls();
}

void PropertyForm::buildControls()
{
    if (m_building)
        throw InternalException(L"PropertyForm::buildControls() guard");
    FlagGuard guard(m_building);
    PropertyModel* m = m_model.get();
    if (!m)
        return;
    addSection(nullptr, ModelIndex::invalid());
    const int rows = m->rowCount(ModelIndex::invalid());
    for (int row = 0; row < rows; ++row)
    {
        const ModelIndex index = m->createIndex(row, -1, ModelIndex::invalid());
        if (Property* p = m->propertyAt(index))
            if (PropertyCategory* category = p->asCategory())
                addSection(category, m->createIndex(row, 0, ModelIndex::invalid()));
    }
    try
    {
        layout();
    }
    catch (const std::exception&)
    {
        m_building = false;
        destroyControls();
    }
}

void PropertyForm::addSection(PropertyCategory* category, const ModelIndex& parent)
{
    PropertyModel* m = m_model.get();
    const int children = m->rowCount(parent);
    if (!category)
    {
        bool anyProperty = false;
        for (int row = 0; row < children && !anyProperty; ++row)
            if (Property* p = m->propertyAt(m->createIndex(row, -1, ModelIndex::invalid())))
                anyProperty = !p->isCategory();
        if (!anyProperty)
            return;
    }
    else if (children < 1)
        return;
    auto section = std::make_unique<FormSection>();
    section->model = m;
    section->category = category;
    const String title = category ? category->name() : translate(L"General");
    section->title = new Label(this, title);
    section->title->SetFont(m_titleFont);
    section->title->SetToolTip(title);
    section->separator = new CategorySeparator(this);
    FormSection& added = *section;
    m_sections.push_back(std::move(section));
    for (int row = 0; row < children; ++row)
    {
        Property* p = m->propertyAt(m->createIndex(row, 0, parent));
        if (p && !p->isCategory())
            addRow(added, p);
    }
}

void PropertyForm::addRow(FormSection& section, Property* property)
{
    auto row = std::make_unique<FormRow>();
    row->model = m_model.get();
    row->property = property;
    String labelText = property->name();
    wxWindow* editor = property->createEditor(this, m_model.get());
    row->editor = editor;
    if (dynamic_cast<CheckBox*>(editor))
        labelText = L" ";
    Label* label = nullptr;
    if (!labelText.empty())
    {
        label = new Label(this, labelText);
        label->SetFont(m_rowFont);
        label->SetToolTip(property->description());
        row->label = label;
        row->labelColour = label->GetForegroundColour();
    }
    if (editor)
    {
        if (!editor->GetToolTip())
            editor->SetToolTip(property->description());
        editor->SetMinSize(wxSize(100, editor->GetMinSize().y));
        row->editorColour = editor->GetForegroundColour();
    }
    if (label && editor)
        DragValueController::attach(label, editor);
    updateRow(*row);
    section.rows.push_back(std::move(row));
}

void PropertyForm::updateRow(FormRow& row)
{
    Property* p = row.property.get();
    if (!p)
        return;
    const bool enabled = p->isEnabled();
    const bool dim = enabled ? (p->showsValueUnset() || p->showsValueDimmed()) : true;
    if (wxWindow* label = row.label.get(); label && row.disabled != !enabled)
    {
        row.disabled = !enabled;
        label->SetForegroundColour(enabled ? row.labelColour : GetSystemColour(wxSYS_COLOUR_GRAYTEXT));
        label->Refresh();
    }
    wxWindow* editor = row.editor.get();
    if (editor && row.dimmed != dim)
    {
        row.dimmed = dim;
        editor->SetForegroundColour(dim ? GetSystemColour(wxSYS_COLOUR_GRAYTEXT) : row.editorColour);
        editor->Refresh();
    }
    if (editor && editor->IsEnabled() != enabled)
        editor->Enable(enabled);
}

void PropertyForm::updateRowStates(wxUpdateUIEvent& event)
{
    event.Skip();
    updateAllRowStates();
}

void PropertyForm::updateAllRowStates()
{
    for (const auto& section : m_sections)
        for (const auto& row : section->rows)
            updateRow(*row);
}

void PropertyForm::layout()
{
    if (m_sections.empty())
    {
        m_noPropertiesLabel->Show();
        SetSizer(m_noPropertiesSizer, false);
        FitInside();
        Layout();
        return;
    }
    m_noPropertiesLabel->Hide();
    const int dpi = WindowScalePercent(this);
    const int gap = dpi * 5 / 100;
    const int labelBorder = dpi * 3 / 100;
    auto* grid = new wxGridBagSizer(gap, gap);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_ALL);
    SetSizer(nullptr, false);
    delete m_gridSizer;
    m_gridSizer = grid;
    int r = 0;
    for (const auto& section : m_sections)
    {
        grid->Add(section->title, wxGBPosition(r++, 0), wxGBSpan(1, 2), wxEXPAND | wxLEFT | wxRIGHT, gap);
        for (const auto& row : section->rows)
        {
            wxWindow* label = row->label.get();
            wxWindow* editor = row->editor.get();
            if (label)
                grid->Add(label, wxGBPosition(r, 0), wxGBSpan(1, 1), wxALIGN_RIGHT | wxTOP, labelBorder);
            if (editor)
            {
                if (label)
                    grid->Add(editor, wxGBPosition(r, 1), wxGBSpan(1, 1), wxEXPAND | wxRIGHT, gap);
                else
                    grid->Add(editor, wxGBPosition(r, 0), wxGBSpan(1, 2), wxEXPAND | wxLEFT | wxRIGHT, gap);
            }
            ++r;
        }
        grid->Add(section->separator, wxGBPosition(r++, 0), wxGBSpan(1, 2), wxEXPAND | wxLEFT | wxRIGHT, gap);
    }
    // The label column is never narrower than a longish label.
    FontScreenDC dc(GetFont());
    grid->Add(dc.GetTextExtent(L"Long (ish) Label").x, 1, wxGBPosition(r, 0));
    // The bag knows its columns only once measured.
    grid->CalcMin();
    grid->AddGrowableCol(1, 1);
    SetSizer(grid, false);
    const wxSize min(std::max(264 * dpi / 100, grid->CalcMin().x) + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this),
                     -1);
    if (min != GetMinSize())
    {
        SetMinSize(min);
        for (wxWindow* w = this; w; w = w->GetParent())
        {
            w->InvalidateBestSize();
            if (w->IsTopLevel())
                break;
        }
    }
    FitInside();
    Layout();
}

void PropertyForm::destroyControls()
{
    if (m_building)
        throw InternalException(L"PropertyForm::destroyControls() guard");
    FlagGuard guard(m_building);
    if (m_gridSizer)
        m_gridSizer->Clear(false);
    SetSizer(nullptr, false);
    for (const auto& section : m_sections)
    {
        for (const auto& row : section->rows)
        {
            if (wxWindow* editor = row->editor.get())
            {
                Property* p = row->property.get();
                if (p && row->model)
                    p->destroyEditor(editor);
                else
                    editor->Destroy();
            }
            if (wxWindow* label = row->label.get())
                label->Destroy();
        }
        section->title->Destroy();
        section->separator->Destroy();
    }
    m_sections.clear();
    m_noPropertiesLabel->Hide();
}

} // namespace orvo::gui::wx
