#include "orvo/orvo_gui_wx_bitmapgridcellrenderer.h"

#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_variantpayload.h"
#include "orvo/orvo_model.h"

namespace orvo::gui::wx {

AbstractBitmapGridCellRenderer::AbstractBitmapGridCellRenderer(int size)
    : TemplateGridCellRenderer<BitmapGridCellRenderPolicy>(BitmapGridCellRenderPolicy(size))
{
}

AbstractBitmapGridCellRenderer::~AbstractBitmapGridCellRenderer() = default;

void AbstractBitmapGridCellRenderer::setEditorInsets() noexcept
{
    m_policy.editorLeft = 0;
    m_policy.editorTop = 2;
    m_policy.editorRight = 2;
    m_policy.editorBottom = 1;
}

void AbstractBitmapGridCellRenderer::renderBitmap(GridCellRenderInfo& info, const wxBitmap& bitmap)
{
    m_policy.bitmap = bitmap;
    m_policy.innerRect(info);
    m_policy.drawBackground(info, *this);
    m_policy.drawTextAligned(info);
}

void AbstractBitmapGridCellRenderer::renderIcon(GridCellRenderInfo& info, const Icon& icon)
{
    renderBitmap(info, icon.isEmpty() ? wxNullBitmap : icon.getBitmap(info.grid));
}

BitmapGridCellRenderer::BitmapGridCellRenderer(int size)
    : AbstractBitmapGridCellRenderer(size), m_supplier(&BitmapGridCellRenderer::defaultSupplier), m_context(nullptr)
{
}

BitmapGridCellRenderer::BitmapGridCellRenderer(Supplier supplier, void* context, int size)
    : AbstractBitmapGridCellRenderer(size), m_supplier(supplier ? supplier : &BitmapGridCellRenderer::defaultSupplier),
      m_context(context)
{
}

BitmapGridCellRenderer::~BitmapGridCellRenderer() = default;

void BitmapGridCellRenderer::draw(GridCellRenderInfo& info)
{
    wxBitmap bitmap;
    m_supplier(m_context, info, bitmap);
    m_policy.bitmap = bitmap;
    prepareDC(info);
    m_policy.innerRect(info);
    m_policy.drawBackground(info, *this);
    m_policy.drawTextAligned(info);
}

int BitmapGridCellRenderer::preferredWidth(GridCellRenderInfo& info)
{
    wxBitmap bitmap;
    m_supplier(m_context, info, bitmap);
    const int supplied = bitmap.IsOk() ? bitmap.GetWidth() : 0;
    return m_policy.BasicGridCellRenderPolicy::preferredWidth(info) + std::max(m_policy.bitmapWidth, supplied);
}

void BitmapGridCellRenderer::defaultSupplier(void*, GridCellRenderInfo& info, wxBitmap& bitmap)
{
    bitmap = wxNullBitmap;
    AbstractGrid* grid = info.grid;
    Model* model = grid ? grid->model() : nullptr;
    if (!model)
        return;
    const ModelIndex index = grid->indexFor(info.row, info.column);
    Variant value;
    if (model->isRowExpanded(index)) {
        value = model->data(index, 11);
        if (value.isEmpty())
            value = model->data(index, 10);
    } else {
        value = model->data(index, 10);
    }
    if (value.type() == Variant::Type::Icon) {
        const Icon icon = value.toIcon();
        if (!icon.isEmpty())
            bitmap = icon.getBitmap(grid);
    } else if (value.type() == Variant::Type::Bitmap) {
        bitmap = value.toBitmap();
    }
}

} // namespace orvo::gui::wx
