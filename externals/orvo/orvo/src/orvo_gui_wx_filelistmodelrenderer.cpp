#include "orvo/orvo_gui_wx_filelistmodelrenderer.h"

#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo/orvo_gui_wx_filelistmodel.h"
#include "orvo/orvo_gui_wx_gridcellrenderinfo.h"

namespace orvo::gui::wx {

FileListModelRenderer::FileListModelRenderer(FileListModel* model) : AbstractBitmapGridCellRenderer(24), m_model(model)
{
    setBitmapWidth(24);
    setMinimumRowHeight(24);
}

FileListModelRenderer::~FileListModelRenderer() = default;

void FileListModelRenderer::draw(GridCellRenderInfo& info)
{
    FileListModel* model = m_model.get();
    if (!model || !info.grid)
    {
        TemplateGridCellRenderer<BitmapGridCellRenderPolicy>::draw(info);
        return;
    }
    prepareDC(info);
    const ModelIndex shown = info.grid->indexFor(info.row, info.column);
    const Model* shownModel = info.grid->model();
    const ModelIndex index = shownModel ? shownModel->mapIndexToModel(shown, model) : ModelIndex();
    if (model->isValidRow(index.row()) && model->columnKind(info.column) == FileListColumnName)
        renderIcon(info, model->iconOfRow(index.row()));
    else
        renderBitmap(info, wxNullBitmap);
}

} // namespace orvo::gui::wx
