#pragma once
// The grids' layer of the scrolled window: it scrolls a target window over a virtual area with
// the library's own scroll bars (owner-drawn in the application's theme, native otherwise), placed
// along its right and bottom edges, and never moves the target's pixels: positions are kept in
// scroll units and the target paints itself at the offset. The toolkit's scroll helper stays out
// of the window's events and the scrolled window's own bars stay off, so the grid alone decides
// what its bars show. It carries the panel's smart colours and focus settings the grids rely on.

#include "orvo/orvo_gui_wx_scrolledwindow.h"
#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

class GridScrolledWindow : public ScrolledWindow, public IColourObserver
{
public:
    GridScrolledWindow(wxWindow* parent, const String& name, long style);
    ~GridScrolledWindow() override;

    // ---- the panel's colours and focus settings
    virtual void setFocusPolicy(int policy);
    virtual void onPaint(wxPaintEvent& event);
    bool HasFocus() const override;
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override;
    /// Stores the colour as a fixed value and applies it.
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool Enable(bool enable = true) override;
    /// The window follows the colour's source from now on.
    void setBackground(const SmartColour& colour);
    void setForeground(const SmartColour& colour);
    const SmartColour& background() const
    {
        return m_background;
    }
    const SmartColour& foreground() const
    {
        return m_foreground;
    }
    int focusPolicy() const
    {
        return m_focusPolicy;
    }
    void setFocusIncludesChildren(bool include)
    {
        m_focusIncludesChildren = include;
    }
    void onColourChanged(IColourSource* changed) override;

    void setScrollTarget(wxWindow* target);
    wxWindow* scrollTarget() const noexcept
    {
        return m_target;
    }
    void SetScrollRate(int xUnit, int yUnit);
    void GetScrollPixelsPerUnit(int* x, int* y) const;
    /// In scroll units.
    wxPoint viewStart() const noexcept
    {
        return m_viewStart;
    }
    /// Units; -1 keeps that direction. Clamped to the scrollable range.
    void Scroll(int x, int y) override;
    void Scroll(const wxPoint& position) override
    {
        Scroll(position.x, position.y);
    }
    void setVirtualSize(int width, int height);
    wxSize virtualSize() const noexcept
    {
        return m_virtualSize;
    }
    /// Recomputes which bars show, their ranges and the layout of the bars and the target.
    void AdjustScrollbars() override;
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

protected:
    void DoScroll(int x, int y) override;
    void DoGetViewStart(int* x, int* y) const override;
    bool ShouldScrollToChildOnFocus(wxWindow* child) override;

private:
    void applyColours();
    void syncHelper();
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
    SmartColour m_background{wxSYS_COLOUR_BTNFACE};
    SmartColour m_foreground{wxSYS_COLOUR_BTNTEXT};
    int m_focusPolicy = -1;
    bool m_focusIncludesChildren = false;
};

} // namespace orvo::gui::wx
