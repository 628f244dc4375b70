#include "orvo/orvo_gui_modeltraitsrenderer.h"

#include <algorithm>

#include <wx/bitmap.h>

#include "orvo/orvo_gui_wx_variantpayload.h"
#include "orvo/orvo_randomaccessmodel.h"

namespace orvo {

ModelTraitsRenderer::ModelTraitsRenderer(RandomAccessModelCore& model) : m_model(&model)
{
}

ModelTraitsRenderer::ModelTraitsRenderer(const ModelTraitsRenderer& other)
    : gui::wx::BasicGridCellRenderer(other), m_model(other.m_model.get())
{
}

ModelTraitsRenderer::~ModelTraitsRenderer() = default;

wxGridCellRenderer* ModelTraitsRenderer::Clone() const
{
    return new ModelTraitsRenderer(*this);
}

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

void ModelTraitsRenderer::draw(gui::wx::GridCellRenderInfo& info)
{
    const RandomAccessModelCore* list = m_model.get();
    if (!list) {
        BasicGridCellRenderer::draw(info);
        return;
    }
    ModelIndex index;
    if (!modelIndex(info, index)) {
        BasicGridCellRenderer::draw(info);
        return;
    }
    FieldTraitsDrawParams params;
    params.window = info.grid ? info.grid->GetGridWindow() : nullptr;
    params.index = index;
    params.cell = &info;
    if (list->drawCell(params))
        return;
    wxBitmap icon;
    if (list->cellIcon(index).getBitmap(icon) && icon.IsOk())
        renderBitmap(info, icon);
    else
        BasicGridCellRenderer::draw(info);
}

int ModelTraitsRenderer::cellWidth(gui::wx::GridCellRenderInfo& info)
{
    int iconWidth = 0;
    if (const RandomAccessModelCore* list = m_model.get()) {
        ModelIndex index;
        wxBitmap icon;
        if (modelIndex(info, index) && list->cellIcon(index).getBitmap(icon) && icon.IsOk())
            iconWidth = icon.GetWidth();
    }
    return preferredWidth(info) + std::max(kIconSpacing, iconWidth);
}

wxSize ModelTraitsRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col)
{
    const wxSize base = BasicGridCellRenderer::GetBestSize(grid, attr, dc, row, col);
    gui::wx::GridCellRenderInfo info;
    info.grid = &grid;
    info.dc = &dc;
    info.row = row;
    info.column = col;
    info.text = String(grid.GetCellValue(row, col));
    return wxSize(cellWidth(info), base.y);
}

} // namespace orvo
