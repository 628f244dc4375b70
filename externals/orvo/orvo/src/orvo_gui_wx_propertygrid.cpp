#include "orvo/orvo_gui_wx_propertygrid.h"

#include <wx/sizer.h>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_propertygridcellrenderer.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_gridcellrenderer.h"
#include "orvo/orvo_gui_wx_gridcellrenderinfo.h"
#include "orvo/orvo_gui_wx_richtextedit.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_splitter.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_property.h"
#include "orvo/orvo_propertymodel.h"

namespace orvo::gui::wx {

PropertyGrid::PropertyGrid(wxWindow* parent, long style) : TreeGrid(parent, style)
{
    columnAxis().setCount(2);
    setColWidth(0, float(160 * WindowScalePercent(this) / 100));
    columnAxis().setResizable(0, true);
    setStretchColumn(1);
    enableFontRowHeight();
    if (IGridCellRenderer* renderer = cellRenderer())
        rowAxis().setNewCellSize(float(renderer->rowHeight(*this)));
    columnAxis().setLineWidth(1);
    rowAxis().setLineWidth(1);
    setSelectionUnit(1);
    // Editing starts on a press and on Return/F2, never on a double click (that expands).
    setOptions(GridEditOnPress | GridEditOnKey);
    setCloseEditorOnFocusLoss(true);
    setHandleDeleteKeys(false);
    viewport()->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        selectFirstIfNone();
        event.Skip();
    });
    closeLaterSignal.connect(this, &PropertyGrid::closeEditorAndFocus);
}

PropertyGrid::~PropertyGrid()
{
    removeEditorFilter();
    setShownProxy(nullptr);
    m_hideProxy.setSourceModel(nullptr);
}

void PropertyGrid::setVisibilityFilter(void* object, VisibilityFunction function)
{
    if (!object && !function)
    {
        m_predicateObject = nullptr;
        m_predicateFunction = nullptr;
        setShownProxy(nullptr);
        m_hideProxy.setHidePredicate({});
        m_hideProxy.setSourceModel(nullptr);
        return;
    }
    m_predicateObject = object;
    m_predicateFunction = function;
    m_hideProxy.setHidePredicate([this](const Model& source, int row) {
        return isRowHidden(source.createIndex(row, 0, ModelIndex::invalid()));
    });
    m_hideProxy.setSourceModel(&treeProxy());
    m_hideProxy.setHideEnabled(true);
    setShownProxy(&m_hideProxy);
    m_hideProxy.refilter();
}

bool PropertyGrid::isRowHidden(const ModelIndex& proxyIndex) const
{
    if (!m_predicateFunction)
        return false;
    Model* propertyModel = const_cast<PropertyGrid*>(this)->treeProxy().sourceModel();
    if (!propertyModel)
        return false;
    const ModelIndex index = const_cast<PropertyGrid*>(this)->treeProxy().mapIndexToModel(proxyIndex, propertyModel);
    return !m_predicateFunction(m_predicateObject, index);
}

void PropertyGrid::selectFirstIfNone()
{
    Model* m = model();
    if (!selection().empty() || !m || m->rowCount(ModelIndex::invalid()) < 1)
        return;
    selectIndexes(ModelSelection(m->createIndex(0, -1, ModelIndex::invalid())));
}

void PropertyGrid::SetFocusFromKbd()
{
    selectFirstIfNone();
    TreeGrid::SetFocusFromKbd();
}

wxWindow* PropertyGrid::edit(int row, int, int focusMode)
{
    wxWindow* editor = TreeGrid::edit(row, 1, focusMode);
    if (focusMode && editor)
    {
        editor->SetFocus();
        addEditorFilter();
    }
    return editor;
}

void PropertyGrid::destroyEditor(wxWindow* editor, CloseEditorAction action)
{
    removeEditorFilter();
    TreeGrid::destroyEditor(editor, action);
}

void PropertyGrid::closeEditorAndFocus()
{
    GuardedPtr<GuardedObject> self(this);
    closeEditor(CloseEditorCommit);
    if (self)
        SetFocus();
}

void PropertyGrid::stepAndEdit(int dy)
{
    GuardedPtr<GuardedObject> self(this);
    moveCursor(0, dy);
    if (!self)
        return;
    SetFocus();
    editCurrent(true);
}

void PropertyGrid::onKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_PAGEUP:
        stepAndEdit(-1);
        return;
    case WXK_PAGEDOWN:
        stepAndEdit(1);
        return;
    default:
        TreeGrid::onKeyDown(event);
    }
}

void PropertyGrid::onNavigationKey(wxNavigationKeyEvent& event)
{
    if (!event.IsFromTab())
    {
        event.Skip();
        return;
    }
    if (event.GetDirection() && !editor())
    {
        editCurrent(true);
        if (editor())
            return;
        event.Skip();
        return;
    }
    if (!event.GetDirection() && editor())
    {
        closeEditor(CloseEditorCommit);
        return;
    }
    event.Skip();
}

void PropertyGrid::drawIndentBackground(GridCellRenderInfo& info, const wxRect& rect)
{
    info.dc->SetPen(*wxTRANSPARENT_PEN);
    info.dc->SetBrush(wxBrush(info.backgroundColour));
    info.dc->DrawRectangle(rect);
    info.dc->SetBrush(wxBrush(BlendSystemColours(wxSYS_COLOUR_WINDOW, wxSYS_COLOUR_WINDOWTEXT, 0.1)));
    info.dc->DrawRectangle(wxRect(rect.x, rect.y, std::min(rect.height, rect.width), rect.height));
}

void PropertyGrid::addEditorFilter()
{
    App* app = App::instance();
    if (!app)
        return;
    app->removeEventFilter(EventFilterEntry{this, &PropertyGrid::editorFilter});
    app->addEventFilter(EventFilterEntry{this, &PropertyGrid::editorFilter});
    m_filterAdded = true;
}

void PropertyGrid::removeEditorFilter()
{
    if (!m_filterAdded)
        return;
    m_filterAdded = false;
    if (App* app = App::instance())
        app->removeEventFilter(EventFilterEntry{this, &PropertyGrid::editorFilter});
}

int PropertyGrid::editorFilter(void* object, wxEvent& event)
{
    return static_cast<PropertyGrid*>(object)->filterEditorKeys(event);
}

int PropertyGrid::filterEditorKeys(wxEvent& event)
{
    if (event.GetEventType() != wxEVT_KEY_DOWN)
        return -1;
    wxWindow* open = editor();
    wxWindow* focus = wxWindow::FindFocus();
    if (!open || !focus)
        return -1;
    wxWindow* w = focus;
    while (w && w != open)
    {
        if (w->IsTopLevel())
            return -1;
        w = w->GetParent();
    }
    if (!w)
        return -1;
    switch (static_cast<wxKeyEvent&>(event).GetKeyCode())
    {
    case WXK_PAGEUP:
        stepAndEdit(-1);
        return 1;
    case WXK_PAGEDOWN:
        stepAndEdit(1);
        return 1;
    case WXK_RETURN:
        // The editor still takes the key; the close comes right after.
        App::postDelegate(closeLaterSignal);
        return -1;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------

PropertyGridPanel::PropertyGridPanel(wxWindow* parent, long style)
    : Panel(parent, DarkThemeBorderStyleThemeOnly(style) | wxTAB_TRAVERSAL)
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    m_splitter = new Splitter(this);
    m_grid = new PropertyGrid(m_splitter, wxHSCROLL | wxVSCROLL);
    m_description = new RichTextEdit(m_splitter, String(), wxTE_READONLY | wxTE_MULTILINE | wxBORDER_NONE | wxVSCROLL);
    m_description->SetCanFocus(false);
    m_description->SetEditable(false);
    m_description->SetBackgroundColour(
        GetSystemColour(App::isDarkTheme() ? wxSYS_COLOUR_BTNFACE : wxSYS_COLOUR_3DLIGHT));
    m_grid->selectionChanged.connect(this, &PropertyGridPanel::updateDescription);
    m_grid->expandedChanged.connect(this, &PropertyGridPanel::rememberExpanded);
    m_grid->enableToolTips();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);
    m_splitter->split(m_grid, m_description, false);
    m_splitter->setSashPosition(-1, 80);
}

PropertyGridPanel::~PropertyGridPanel() = default;

void PropertyGridPanel::SetFocusFromKbd()
{
    if (m_grid)
        m_grid->SetFocusFromKbd();
}

void PropertyGridPanel::updateDescription()
{
    Model* m = m_grid->model();
    const ModelSelection& selection = m_grid->selection();
    const ModelIndex current = selection.empty() ? ModelIndex::invalid() : selection.current();
    if (!m || current.row() < 0)
    {
        m_description->Clear();
        m_description->SetToolTip(wxString());
        return;
    }
    m_description->Freeze();
    const ModelIndex cell = m->createIndex(current.row(), 0, m->parent(current));
    const String name = m->text(cell, RoleDisplay);
    const String hint = m->text(cell, RoleDescription);
    const String id = m->text(cell, RolePropertyId);
    m_description->SetToolTip(id + "\n\n" + hint);
    m_description->Clear();
    m_description->AppendText(name + "\n");
    const long a = m_description->GetLastPosition();
    m_description->AppendText(id + "\n");
    const long b = m_description->GetLastPosition();
    m_description->AppendText("\n");
    m_description->AppendText(hint);
    wxFont font = m_description->defaultStyle().HasFont() ? m_description->defaultStyle().GetFont()
                                                          : m_description->GetFont();
    wxFont bold = font;
    bold.SetNumericWeight(700);
    wxFont small = font;
    small.SetPointSize(7);
    m_description->SetStyle(0, a, wxTextAttr(wxNullColour, wxNullColour, bold));
    m_description->SetStyle(a, b, wxTextAttr(wxNullColour, wxNullColour, small));
    m_description->Thaw();
}

void PropertyGridPanel::rememberExpanded(const ModelIndex& index, bool expanded)
{
    Model* root = m_grid->treeProxy().sourceModel();
    if (!root || index.row() < 0 || (index.column() != 0 && index.column() != -1))
        return;
    if (root->parent(index).row() >= 0)
        return;
    m_expandedByName[root->text(root->createIndex(index.row(), 0, ModelIndex::invalid()), RoleDisplay)] = expanded;
}

void PropertyGridPanel::restoreExpanded()
{
    Model* root = m_grid->treeProxy().sourceModel();
    if (!root)
        return;
    const int rows = root->rowCount(ModelIndex::invalid());
    for (int row = 0; row < rows; ++row)
    {
        const ModelIndex index = root->createIndex(row, 0, ModelIndex::invalid());
        const auto found = m_expandedByName.find(root->text(index, RoleDisplay));
        if (found != m_expandedByName.end())
            m_grid->setRootExpanded(index, found->second);
    }
}

// ---------------------------------------------------------------------------------------------

SimplePropertyPanel::SimplePropertyPanel(wxWindow* parent, long style)
    : PropertyGridPanel(parent, style), m_model(std::make_unique<PropertyModel>())
{
    grid()->setCellRenderer(RCPtr<GridCellRenderer>(new PropertyGridCellRenderer));
    grid()->setEditorFactory(m_model.get());
}

SimplePropertyPanel::~SimplePropertyPanel()
{
    // The grid outlives the model as a child window: let go of the model first.
    grid()->setVisibilityFilter(nullptr, nullptr);
    grid()->setEditorFactory(nullptr);
    grid()->setModel(nullptr);
}

void SimplePropertyPanel::attachModel()
{
    grid()->setModel(m_model.get());
    grid()->setVisibilityFilter(m_model.get(), &SimplePropertyPanel::isPropertyVisible);
}

bool SimplePropertyPanel::isPropertyVisible(void* model, const ModelIndex& index)
{
    const Property* property = static_cast<PropertyModel*>(model)->propertyAt(index);
    return property && property->isVisible();
}

} // namespace orvo::gui::wx
