#include "orvo/orvo_gui_modeltraitsrenderer.h"

#include <algorithm>

#include <wx/bitmap.h>

#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo/orvo_gui_wx_variantpayload.h"
#include "orvo/orvo_randomaccessmodel.h"

namespace orvo {

ModelTraitsRenderer::ModelTraitsRenderer(RandomAccessModelCore& model) : m_model(&model)
{
}

ModelTraitsRenderer::~ModelTraitsRenderer() = default;

const RandomAccessModelCore* ModelTraitsRenderer::model() const
{
    return m_model.get();
}

bool ModelTraitsRenderer::modelIndex(const gui::wx::GridCellRenderInfo& info, ModelIndex& index) const
{
    const RandomAccessModelCore* list = m_model.get();
    const auto* grid = dynamic_cast<const Grid*>(info.grid);
    const Model* shown = grid ? grid->model() : nullptr;
    if (!list || !shown)
        return false;
    const ModelIndex cell = shown->createIndex(info.row, info.column, ModelIndex::invalid());
    index = shown->mapIndexToModel(cell, list);
    return list->isValid(index);
}

bool ModelTraitsRenderer::cellBitmap(const gui::wx::GridCellRenderInfo& info, const ModelIndex& index,
                                     wxBitmap& bitmap) const
{
    const RandomAccessModelCore* list = m_model.get();
    if (!list || !list->columnHasIcon(index.column()))
        return false;
    const Variant value = list->cellIcon(index, (info.state & gui::wx::GridCellExpanded) != 0);
    if (value.type() == Variant::Type::Icon) {
        const gui::wx::Icon icon = value.toIcon();
        if (!icon.isEmpty())
            bitmap = icon.getBitmap(info.grid);
    } else if (value.type() == Variant::Type::Bitmap) {
        bitmap = value.toBitmap();
    }
    return true;
}

void ModelTraitsRenderer::draw(gui::wx::GridCellRenderInfo& info)
{
    const RandomAccessModelCore* list = m_model.get();
    ModelIndex index;
    if (!list || !modelIndex(info, index)) {
        BasicGridCellRenderer::draw(info);
        return;
    }
    FieldTraitsDrawParams params;
    params.window = info.grid;
    params.index = index;
    params.cell = &info;
    GuardedPtr<RandomAccessModelCore> alive(m_model);
    if (list->drawCell(params) || !alive)
        return;
    wxBitmap bitmap;
    if (cellBitmap(info, index, bitmap)) {
        prepareDC(info);
        renderBitmap(info, bitmap);
        return;
    }
    BasicGridCellRenderer::draw(info);
}

int ModelTraitsRenderer::cellWidth(gui::wx::GridCellRenderInfo& info)
{
    int iconWidth = 0;
    ModelIndex index;
    wxBitmap bitmap;
    if (modelIndex(info, index) && cellBitmap(info, index, bitmap) && bitmap.IsOk())
        iconWidth = bitmap.GetWidth();
    return BasicGridCellRenderer::preferredWidth(info) + std::max(kIconSpacing, iconWidth);
}

int ModelTraitsRenderer::preferredWidth(gui::wx::GridCellRenderInfo& info)
{
    return cellWidth(info);
}

} // namespace orvo
