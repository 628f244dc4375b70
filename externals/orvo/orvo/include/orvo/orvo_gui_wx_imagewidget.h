#pragma once
// A panel that shows an icon centred, at its natural size (which becomes the widget's minimum
// size) or, with fit, scaled to the widget.

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_panel.h"

namespace orvo::gui::wx {

class ImageWidget : public Panel
{
public:
    /// Without a border by default: a picture is no frame, also in the themed mode.
    ImageWidget(wxWindow* parent, const Icon& icon, long style = wxBORDER_NONE);

    void setIcon(const Icon& icon);
    const Icon& icon() const
    {
        return m_icon;
    }
    void setFit(bool fit);
    const wxBitmap& bitmap() const
    {
        return m_bitmap;
    }

    void onPaint(wxPaintEvent& event) override;

private:
    void updateBitmap();

    Icon m_icon;
    wxBitmap m_bitmap;
    bool m_fit = false;
};

} // namespace orvo::gui::wx
