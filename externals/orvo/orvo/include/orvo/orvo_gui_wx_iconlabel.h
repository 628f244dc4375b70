#pragma once
// An icon and a text side by side that reports clicks on either.

#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

class Icon;
class ImageWidget;
class Label;

class IconLabel : public Panel
{
public:
    IconLabel(wxWindow* parent, const Icon& icon, const String& text);
    ~IconLabel() override;

    /// A left press on the panel, the icon or the text; the press still reaches the window.
    Signal<> clicked;

    ImageWidget* image() const noexcept
    {
        return m_image;
    }
    Label* label() const noexcept
    {
        return m_label;
    }
    /// The panel's own colour, then the same on the text and the icon.
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;

private:
    void onClick(wxMouseEvent& event);

    ImageWidget* m_image = nullptr;
    Label* m_label = nullptr;
};

} // namespace orvo::gui::wx
