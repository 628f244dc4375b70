#include "orvo/orvo_gui_wx_imagewidget.h"

#include <wx/dcclient.h>

namespace orvo::gui::wx {

ImageWidget::ImageWidget(wxWindow* parent, const Icon& icon, long style) : Panel(parent, style), m_icon(icon)
{
    SetInitialSize();
}

ImageWidget::~ImageWidget() = default;

void ImageWidget::setIcon(const Icon& icon)
{
    m_icon = icon;
    InvalidateBestSize();
    Refresh();
}

wxSize ImageWidget::DoGetBestClientSize() const
{
    const wxSize size = m_icon.getBitmapSize(this);
    return size.x > 0 ? size : wxSize(16, 16);
}

void ImageWidget::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(backgroundColour()));
    dc.Clear();
    const wxBitmap bitmap = m_icon.getBitmap(this);
    if (!bitmap.IsOk())
        return;
    const wxSize size = GetClientSize();
    dc.DrawBitmap(bitmap, (size.x - bitmap.GetLogicalSize().x) / 2, (size.y - bitmap.GetLogicalSize().y) / 2, true);
}

} // namespace orvo::gui::wx
