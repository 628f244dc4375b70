#include "orvo/orvo_gui_wx_modelgridcombopopup.h"

#include <wx/sizer.h>

#include <cstdlib>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_modelgrid.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modelselection.h"

namespace orvo::gui::wx {

namespace {
// The pop-up's own notches, apart from the closed combos' accumulator.
int s_popupWheel = 0;
} // namespace

ModelGridComboPopupBase::ModelGridComboPopupBase(wxWindow* host) : m_host(host)
{
    m_host->Hide();
}

ModelGridComboPopupBase::~ModelGridComboPopupBase() = default;

void ModelGridComboPopupBase::Init()
{
    m_current = ModelIndex::invalid();
    m_hovered = ModelIndex::invalid();
}

bool ModelGridComboPopupBase::Create(wxWindow* parent)
{
    m_host->Reparent(parent);
    m_host->Show();
    return true;
}

void ModelGridComboPopupBase::attachGrid(AbstractModelGrid* grid)
{
    m_grid = grid;
    grid->SetExtraStyle(grid->GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    // Typing in the list picks by the combo's rules, never opens a cell editor.
    grid->setOptions(grid->options() & ~GridEditOnKey);
    grid->refresh();
}

void ModelGridComboPopupBase::SetStringValue(const wxString& value)
{
    if (!m_grid)
        return;
    Model* model = m_grid->model();
    if (!model || String(value) == String(GetStringValue()))
        return;
    Model* root = model->rootModel();
    if (!root)
        root = model;
    const ModelIndex found = root->find(String(value), RoleDisplay, false);
    if (found.row() < 0)
        return;
    // The root index in the grid's model, made the current one as well as the selection.
    const ModelIndex inGrid = m_grid->mapToModel(found);
    if (inGrid.row() >= 0)
        m_grid->selectIndexes(ModelSelection(inGrid));
    else
        m_grid->setRootSelection(ModelSelection(found));
}

wxString ModelGridComboPopupBase::GetStringValue() const
{
    if (!m_grid)
        return wxString();
    const ModelIndex& current = m_grid->currentIndex();
    if (current.row() < 0)
        return wxString();
    const int column = current.column() == -1 ? 0 : int(std::uint32_t(current.column()) & 0x7FFFFFFFu);
    return m_grid->cellText(current.row(), column);
}

void ModelGridComboPopupBase::PaintComboControl(wxDC& dc, const wxRect& rect)
{
    wxComboCtrl* combo = GetComboCtrl();
    if (m_paint && combo && combo->HasFlag(wxCB_READONLY))
    {
        combo->PrepareBackground(dc, rect, 0);
        m_paint(dc, rect);
        return;
    }
    wxComboPopup::PaintComboControl(dc, rect);
}

void ModelGridComboPopupBase::OnComboKeyEvent(wxKeyEvent& event)
{
    event.Skip();
}

void ModelGridComboPopupBase::OnComboCharEvent(wxKeyEvent& event)
{
    event.Skip();
}

wxSize ModelGridComboPopupBase::GetAdjustedSize(int minWidth, int prefHeight, int maxHeight)
{
    if (!m_grid)
        return wxSize(minWidth, std::max(prefHeight, 0));
    m_grid->InvalidateBestSize();
    const wxSize best = m_grid->GetBestSize();
    const int width = std::max(minWidth, best.x + 2);
    const int height = best.y + 16 * WindowScalePercent(m_grid) / 100;
    const int limit = prefHeight >= 16 && prefHeight < maxHeight ? prefHeight : maxHeight;
    return wxSize(width, std::min(height, limit));
}

void ModelGridComboPopupBase::hoverAt(const wxPoint& point)
{
    if (!m_grid)
        return;
    const ModelIndex index = m_grid->indexAtWindowPoint(point.x, point.y);
    if (index.row() < 0)
        return;
    m_grid->selectIndexes(ModelSelection(index));
    m_hovered = m_grid->currentIndex();
}

void ModelGridComboPopupBase::pick(const ModelIndex& given)
{
    Dismiss();
    const ModelIndex index = given.row() >= 0 ? given : m_hovered;
    if (m_grid && index.row() >= 0)
        m_grid->selectIndexes(ModelSelection(index));
    if (index.row() >= 0)
        m_current = index;
    selectionMade.emit();
}

void ModelGridComboPopupBase::wheel(int rotation, int delta)
{
    if (!m_grid || delta <= 0)
        return;
    s_popupWheel += rotation;
    if (std::abs(s_popupWheel) < delta)
        return;
    const int notches = s_popupWheel / delta;
    s_popupWheel -= notches * delta;
    m_grid->Scroll(-1, std::max(0, m_grid->viewStart().y - notches));
}

// ---------------------------------------------------------------------------------------------

ModelGridComboPopup::ModelGridComboPopup(wxComboCtrl* combo) : Panel(combo, 0), ModelGridComboPopupBase(this)
{
    m_modelGrid = new ModelGrid(this, new gui::GridAxisAutoVariable(), wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_modelGrid, 1, wxEXPAND);
    SetSizer(sizer);
    attachGrid(m_modelGrid);
    m_modelGrid->Bind(wxEVT_MOTION, &ModelGridComboPopup::onGridMouse, this);
    m_modelGrid->Bind(wxEVT_LEFT_UP, &ModelGridComboPopup::onGridMouse, this);
    wxWindow* viewport = m_modelGrid->viewport();
    viewport->Bind(wxEVT_MOTION, &ModelGridComboPopup::onViewportMouse, this);
    viewport->Bind(wxEVT_LEFT_UP, &ModelGridComboPopup::onViewportMouse, this);
    viewport->Bind(wxEVT_MOUSEWHEEL, &ModelGridComboPopup::onViewportMouse, this);
    m_modelGrid->Bind(wxEVT_CHAR, [](wxKeyEvent& event) { event.Skip(); });
    viewport->Bind(wxEVT_CHAR, [](wxKeyEvent& event) { event.Skip(); });
}

ModelGridComboPopup::~ModelGridComboPopup() = default;

bool ModelGridComboPopup::SetFont(const wxFont& font)
{
    const bool changed = Panel::SetFont(font);
    if (m_modelGrid)
    {
        m_modelGrid->SetFont(font);
        m_modelGrid->refreshLayout();
    }
    return changed;
}

void ModelGridComboPopup::onGridMouse(wxMouseEvent& event)
{
    // The grid's own area (border, bars) in the viewport's coordinates, which the hit test reads.
    const wxPoint point =
        m_modelGrid->viewport()->ScreenToClient(m_modelGrid->ClientToScreen(event.GetPosition()));
    if (event.GetEventType() == wxEVT_LEFT_UP)
    {
        pick();
        return;
    }
    hoverAt(point);
    event.Skip();
}

void ModelGridComboPopup::onViewportMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSEWHEEL)
    {
        wheel(event.GetWheelRotation(), event.GetWheelDelta());
        return;
    }
    if (type == wxEVT_LEFT_UP)
    {
        pick();
        return;
    }
    hoverAt(event.GetPosition());
    event.Skip();
}

} // namespace orvo::gui::wx
