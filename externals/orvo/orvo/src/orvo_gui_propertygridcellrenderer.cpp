#include "orvo/orvo_gui_propertygridcellrenderer.h"

#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo/orvo_propertymodel.h"

namespace orvo {

namespace {

Property* propertyOfValueCell(const gui::wx::GridCellRenderInfo& info)
{
    if (info.column != 1)
        return nullptr;
    const auto* grid = dynamic_cast<const PropertyGridCellRenderer::Grid*>(info.grid);
    Model* model = grid ? grid->model() : nullptr;
    auto* properties = model ? dynamic_cast<PropertyModel*>(model->rootModel()) : nullptr;
    return properties ? properties->propertyAt(grid->rootIndexAt(info.row, info.column)) : nullptr;
}

} // namespace

ModelIndex PropertyGridCellRenderer::Grid::rootIndexAt(int row, int column) const
{
    const Model* m = model();
    return m ? rootIndexOf(*m, row, column) : ModelIndex::invalid();
}

void PropertyGridCellRenderer::draw(gui::wx::GridCellRenderInfo& info)
{
    Property* property = propertyOfValueCell(info);
    if (property == nullptr) {
        BasicGridCellRenderer::draw(info);
        return;
    }
    // A value that differs from its default is drawn bold.
    info.textStyle = property->isDefault() ? 0 : 1;
    property->drawValue(*this, info);
}

void PropertyGridCellRenderer::drawDefaultValue(gui::wx::GridCellRenderInfo& info)
{
    BasicGridCellRenderer::draw(info);
}

} // namespace orvo
