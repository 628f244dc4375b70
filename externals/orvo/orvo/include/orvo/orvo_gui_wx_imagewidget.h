#pragma once
// A panel that paints one icon at the window's scale, centred.

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_panel.h"

namespace orvo::gui::wx {

class ImageWidget : public Panel
{
public:
    ImageWidget(wxWindow* parent, const Icon& icon, long style = wxBORDER_NONE);
    ~ImageWidget() override;

    void setIcon(const Icon& icon);
    const Icon& icon() const
    {
        return m_icon;
    }
    void onPaint(wxPaintEvent& event) override;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    Icon m_icon;
};

} // namespace orvo::gui::wx
