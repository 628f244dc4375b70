#pragma once
// Draws the file list's cells: the Name column with the row's icon, every other cell as text.
// The grid may show the model through proxies; the renderer maps each cell to the model's row.

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_bitmapgridcellrenderer.h"

namespace orvo::gui::wx {

class FileListModel;

class FileListModelRenderer : public AbstractBitmapGridCellRenderer
{
public:
    explicit FileListModelRenderer(FileListModel* model);
    ~FileListModelRenderer() override;

    void draw(GridCellRenderInfo& info) override;

private:
    GuardedPtr<FileListModel> m_model;
};

} // namespace orvo::gui::wx
