#include "orvo/orvo_gui_propertygridcellrenderer.h"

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

/// Bold while it lives; then the former weight again, also when the drawing throws.
class BoldFontScope
{
public:
    explicit BoldFontScope(gui::wx::GridCellRenderInfo& info) : m_info(info), m_weight(info.font().GetNumericWeight())
    {
        wxFont bold = info.font();
        bold.SetNumericWeight(wxFONTWEIGHT_BOLD);
        info.setFont(bold);
    }
    ~BoldFontScope()
    {
        wxFont font = m_info.font();
        font.SetNumericWeight(m_weight);
        m_info.setFont(font);
    }
    BoldFontScope(const BoldFontScope&) = delete;
    BoldFontScope& operator=(const BoldFontScope&) = delete;

private:
    gui::wx::GridCellRenderInfo& m_info;
    int m_weight;
};

} // namespace

ModelIndex PropertyGridCellRenderer::Grid::rootIndexAt(int row, int column) const
{
    const Model* m = model();
    return m ? rootIndexOf(*m, row, column) : ModelIndex::invalid();
}

wxGridCellRenderer* PropertyGridCellRenderer::Clone() const
{
    return new PropertyGridCellRenderer(*this);
}

void PropertyGridCellRenderer::draw(gui::wx::GridCellRenderInfo& info)
{
    Property* property = propertyOfValueCell(info);
    if (property == nullptr) {
        BasicGridCellRenderer::draw(info);
        return;
    }
    if (property->isDefault()) {
        property->drawValue(*this, info);
        return;
    }
    BoldFontScope bold(info);
    property->drawValue(*this, info);
}

void PropertyGridCellRenderer::drawDefaultValue(gui::wx::GridCellRenderInfo& info)
{
    BasicGridCellRenderer::draw(info);
}

} // namespace orvo
