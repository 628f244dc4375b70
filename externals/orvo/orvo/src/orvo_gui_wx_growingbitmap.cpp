#include "orvo/orvo_gui_wx_growingbitmap.h"

#include <algorithm>
#include <utility>

#include "orvo/orvo_gui_wx_iconsource.h"

namespace orvo::gui::wx {

void GrowingBitmap::attach(std::shared_ptr<const IconSource> source)
{
    m_source = std::move(source);
}

bool GrowingBitmap::request(int width, int height, int depth)
{
    width = std::max(0, width);
    height = std::max(0, height);
    const bool differs = wxSize(width, height) != m_lastRequest;
    m_lastRequest = wxSize(width, height);
    const wxSize grown(std::max(m_size.x, width), std::max(m_size.y, height));
    if (grown == m_size)
        return differs;
    m_size = grown;
    if (m_size.x == 0 || m_size.y == 0) {
        m_bitmap = wxBitmap();
    } else if (m_source) {
        m_bitmap = m_source->scaledInside(m_size);
    } else {
        m_bitmap = wxBitmap(m_size.x, m_size.y, depth);
        if (depth == 32)
            m_bitmap.UseAlpha();
    }
    return differs;
}

void GrowingBitmap::reset()
{
    m_bitmap = wxBitmap();
    m_size = wxSize(0, 0);
    m_lastRequest = wxSize(0, 0);
}

} // namespace orvo::gui::wx
