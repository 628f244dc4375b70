#include "orvo/orvo_gui_wx_imagewidget.h"

#include <wx/dcclient.h>

#include "orvo/orvo_gui_wx_iconsource.h"

namespace orvo::gui::wx {

ImageWidget::ImageWidget(wxWindow* parent, const Icon& icon, long style)
    : Panel(parent, String(L"orvopanel"), style), m_icon(icon)
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        if (m_fit)
            updateBitmap();
        event.Skip();
    });
    updateBitmap();
}

void ImageWidget::setIcon(const Icon& icon)
{
    m_icon = icon;
    updateBitmap();
}

void ImageWidget::setFit(bool fit)
{
    m_fit = fit;
    updateBitmap();
}

void ImageWidget::updateBitmap()
{
    if (m_icon.isEmpty())
        m_bitmap = wxBitmap();
    else if (m_fit)
    {
        const wxSize size = GetClientSize();
        m_bitmap = size.x > 0 && size.y > 0 ? m_icon.source()->scaledInside(size) : wxBitmap();
    }
    else
    {
        m_bitmap = m_icon.getBitmap(this);
        if (m_bitmap.IsOk())
            SetMinSize(wxSize(int(m_bitmap.GetLogicalWidth()), int(m_bitmap.GetLogicalHeight())));
    }
    Refresh();
}

void ImageWidget::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(backgroundColour()));
    dc.Clear();
    if (!m_bitmap.IsOk())
        return;
    const wxSize size = GetClientSize();
    dc.DrawBitmap(m_bitmap, (size.x - int(m_bitmap.GetLogicalWidth())) / 2,
                  (size.y - int(m_bitmap.GetLogicalHeight())) / 2, true);
}

} // namespace orvo::gui::wx
