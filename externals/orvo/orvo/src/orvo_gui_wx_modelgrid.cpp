#include "orvo/orvo_gui_wx_modelgrid.h"

#include "orvo/orvo_gridaxis.h"

namespace orvo::gui::wx {

ModelGrid::ModelGrid(wxWindow* parent, long style) : AbstractModelGrid(parent, style)
{
}

ModelGrid::ModelGrid(wxWindow* parent, gui::GridAxis* columnAxis, long style)
    : AbstractModelGrid(parent, columnAxis, nullptr, style)
{
}

ModelGrid::~ModelGrid() = default;

namespace {
gui::GridAxis* autoColumns()
{
    auto* axis = new gui::GridAxisAutoVariable();
    axis->setMinimumSize(10.0f);
    axis->setNewCellSize(20.0f);
    return axis;
}
} // namespace

ModelGridAuto::ModelGridAuto(wxWindow* parent, long style) : AbstractModelGrid(parent, autoColumns(), nullptr, style)
{
    enableFontRowHeight();
    resetRowHeight();
    setEllipsizeText(true);
    enableToolTips();
}

ModelGridAuto::~ModelGridAuto() = default;

} // namespace orvo::gui::wx
