#pragma once
// The cell renderer of grids over a StandardItemModel: each item's icon left of its text. One
// instance per model is shared by all its grids; it watches the model without keeping it alive,
// and once the model is gone it draws and measures from the cell's text alone.

#include "orvo/orvo_gui_wx_bitmapgridcellrenderer.h"
#include "orvo/orvo_guardedobject.h"

namespace orvo {
class RandomAccessModelCore;
class StandardItemModel;
} // namespace orvo

namespace orvo::gui::wx {

class StandardItemCellRenderer : public AbstractBitmapGridCellRenderer
{
public:
    explicit StandardItemCellRenderer(StandardItemModel& model);
    ~StandardItemCellRenderer() override;

    /// The model's shared renderer, made on first request.
    static RCPtr<GridCellRenderer> shared(StandardItemModel& model);

    void draw(GridCellRenderInfo& info) override;
    /// The text's width plus the cell's icon width.
    int preferredWidth(GridCellRenderInfo& info) override;

    const StandardItemModel* model() const;

private:
    /// False when the grid shows no item of the model in the cell.
    bool cellBitmap(const GridCellRenderInfo& info, wxBitmap& bitmap) const;

    GuardedPtr<RandomAccessModelCore> m_guard;
    StandardItemModel* m_model;
};

} // namespace orvo::gui::wx
