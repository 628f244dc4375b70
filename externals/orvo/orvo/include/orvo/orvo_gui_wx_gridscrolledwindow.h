#pragma once
// The grids' scrolling panel until they move onto ScrolledWindow: it scrolls a target window over
// a virtual area with the library's own scroll bars (owner-drawn in the application's theme,
// native otherwise), placed along its right and bottom edges. Positions are kept in scroll units; the target paints itself at the offset.

#include "orvo/orvo_gui_wx_panel.h"

namespace orvo::gui::wx {

class ScrollBar;

class GridScrolledWindow : public Panel
{
public:
    GridScrolledWindow(wxWindow* parent, const String& name, long style);
    ~GridScrolledWindow() override;

    void setScrollTarget(wxWindow* target);
    wxWindow* scrollTarget() const noexcept
    {
        return m_target;
    }
    void SetScrollRate(int xUnit, int yUnit);
    void GetScrollPixelsPerUnit(int* x, int* y) const;
    /// In scroll units.
    void GetViewStart(int* x, int* y) const;
    wxPoint viewStart() const noexcept
    {
        return m_viewStart;
    }
    /// Units; -1 keeps that direction. Clamped to the scrollable range.
    void Scroll(int x, int y);
    void setVirtualSize(int width, int height);
    wxSize virtualSize() const noexcept
    {
        return m_virtualSize;
    }
    /// Recomputes which bars show, their ranges and the layout of the bars and the target.
    void AdjustScrollbars();
    /// The client area without the visible scroll bars.
    wxRect contentRect() const;
    /// The size the scroll target shows of the virtual area; the content area by default.
    virtual wxSize scrollTargetSize(const wxRect& content) const;
    /// Places the target; by default over the whole content area.
    virtual void layoutScrollTarget(const wxRect& content);
    /// Runs when the view start changed, after the target was refreshed.
    virtual void scrollPositionChanged();
    /// A scroll event of one of the bars; by default the view follows the bar.
    virtual void onScroll(wxScrollWinEvent& event);

    void hideScrollBars(bool hide = true);
    void hideHorizontalScrollBar(bool hide = true);
    bool scrollBarsHidden() const noexcept
    {
        return m_hideBoth;
    }
    ScrollBar* horizontalScrollBar() const noexcept
    {
        return m_hbar;
    }
    ScrollBar* verticalScrollBar() const noexcept
    {
        return m_vbar;
    }
    /// The largest view start in units.
    wxPoint maximumViewStart() const;
    /// The window's size event; by default the bars and the target are laid out again.
    virtual void onSize(wxSizeEvent& event);

private:
    void onBarScroll(wxScrollEvent& event);
    void onWindowScroll(wxScrollWinEvent& event);
    void onTargetWheel(wxMouseEvent& event);
    void syncFromBars();
    void updateBars();

    wxWindow* m_target = nullptr;
    ScrollBar* m_hbar = nullptr;
    ScrollBar* m_vbar = nullptr;
    wxSize m_virtualSize{0, 0};
    wxSize m_targetSize{0, 0};
    int m_unitX = 16;
    int m_unitY = 16;
    wxPoint m_viewStart{0, 0};
    bool m_hideBoth = false;
    bool m_hideHorizontal = false;
    bool m_showH = false;
    bool m_showV = false;
    int m_wheel[2] = {0, 0};
    bool m_adjusting = false;
};

} // namespace orvo::gui::wx
