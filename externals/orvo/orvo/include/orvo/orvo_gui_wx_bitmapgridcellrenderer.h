#pragma once
// Renderers that draw a bitmap left or right of the cell text: the abstract one keeps the
// bitmap it is handed, the bitmap renderer asks a supplier for each cell's bitmap (by default
// the model's icon of the row: role 11 for an expanded row, else role 10).

#include "orvo/orvo_gui_wx_gridcellrenderer.h"

namespace orvo::gui::wx {

class Icon;

class AbstractBitmapGridCellRenderer : public TemplateGridCellRenderer<BitmapGridCellRenderPolicy>
{
public:
    explicit AbstractBitmapGridCellRenderer(int size);
    ~AbstractBitmapGridCellRenderer() override;

    void setBitmapWidth(int pixels) noexcept
    {
        m_policy.bitmapWidth = pixels;
    }
    void setMinimumRowHeight(int pixels) noexcept
    {
        m_policy.minimumRowHeight = pixels;
    }
    /// Left 0, top 2, right 2, bottom 1.
    void setEditorInsets() noexcept;
    /// Keeps the bitmap, then draws the inner rectangle, the bitmap and background, the text.
    void renderBitmap(GridCellRenderInfo& info, const wxBitmap& bitmap);
    void renderIcon(GridCellRenderInfo& info, const Icon& icon);
};

class BitmapGridCellRenderer : public AbstractBitmapGridCellRenderer
{
public:
    using Supplier = void (*)(void* context, GridCellRenderInfo& info, wxBitmap& bitmap);

    explicit BitmapGridCellRenderer(int size);
    BitmapGridCellRenderer(Supplier supplier, void* context, int size);
    ~BitmapGridCellRenderer() override;

    void draw(GridCellRenderInfo& info) override;
    int preferredWidth(GridCellRenderInfo& info) override;

    /// The model's icon of the cell's row.
    static void defaultSupplier(void* context, GridCellRenderInfo& info, wxBitmap& bitmap);

private:
    Supplier m_supplier;
    void* m_context;
};

} // namespace orvo::gui::wx
