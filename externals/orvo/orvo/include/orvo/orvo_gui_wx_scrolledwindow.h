#pragma once
// The scrolling panel of the library: the toolkit's scroll helper does the arithmetic, but the
// window's own native bars stay hidden and the panel shows the library's scroll-bar controls
// instead, which appear and disappear with the scroll range, and draws its own one-pixel border,
// so border and bars follow the light or dark theme.

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_scrollbar.h"

namespace orvo::gui::wx {

/// The track colour of the library's scroll bars, also used for the corner between two bars.
wxColour ScrollBarBackgroundColour();
/// The thickness of the library's scroll bars: the scroll-bar control's own.
int ScrollBarThickness(const wxWindow* window, int orientation = wxVERTICAL);

/// One of the panel's own bars: the library's scroll-bar control, reporting its movements to the
/// panel as window scroll events.
class WindowScrollBar : public ScrollBar
{
public:
    WindowScrollBar(wxWindow* parent, int orientation);
    ~WindowScrollBar() override;

    /// The toolkit's meaning: position, thumb size, range and page size.
    void SetScrollbar(int position, int thumbSize, int range, int pageSize, bool refresh = true) override;
    int orientation() const
    {
        return m_orientation;
    }
    bool Enable(bool enable = true) override;
    /// While frozen the bar does not repaint and passes its size and move events on.
    void setFrozen(bool frozen);
    bool frozen() const
    {
        return m_frozen;
    }

private:
    int m_orientation;
    bool m_frozen = false;
};

class ScrolledWindowPanel : public wxPanel, public GuardedObject
{
public:
    ScrolledWindowPanel() = default;
    ~ScrolledWindowPanel() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                const wxString& name);

    void setCustomScrollBars(bool on);
    void setHorizontalScrollBarAllowed(bool allowed);
    void setVerticalScrollBarAllowed(bool allowed);
    bool customScrollBars() const
    {
        return m_customBars;
    }
    WindowScrollBar* getScrollBar(int orientation) const;
    wxPanel* corner() const
    {
        return m_corner;
    }
    bool ownBorder() const
    {
        return m_ownBorder;
    }

    void SetScrollbar(int orientation, int position, int thumbSize, int range, bool refresh = true) override;
    void SetScrollPos(int orientation, int position, bool refresh = true) override;
    int GetScrollPos(int orientation) const override;
    int GetScrollThumb(int orientation) const override;
    int GetScrollRange(int orientation) const override;
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    wxPoint GetClientAreaOrigin() const override;
    /// 2 by 2 with the own border, else nothing.
    wxSize GetWindowBorderSize() const override;

    /// Places the bars and the corner at the panel's edges.
    void layoutBars();

protected:
    /// Before Create: the toolkit draws the style's border, the panel none of its own, and the
    /// window gets no native scrolling at all: its owner scrolls by itself.
    void setNativeBorder(bool native)
    {
        m_nativeBorder = native;
    }
    void DoGetClientSize(int* width, int* height) const override;
    void DoSetClientSize(int width, int height) override;
    /// Where a point of the window lies: on a bar, on the corner or in the client area.
    wxHitTest DoHitTest(wxCoord x, wxCoord y) const override;

private:
    WindowScrollBar*& bar(int orientation);
    bool allowed(int orientation) const;
    void barsChanged();
    void destroyBar(int orientation);
    void onSize(wxSizeEvent& event);
    void onErase(wxEraseEvent& event);
    void onBarScroll(wxScrollWinEvent& event);
    void onNativeBarScroll(wxScrollEvent& event);

    WindowScrollBar* m_horizontal = nullptr;
    WindowScrollBar* m_vertical = nullptr;
    wxPanel* m_corner = nullptr;
    bool m_customBars = true;
    bool m_horizontalAllowed = true;
    bool m_verticalAllowed = true;
    bool m_alwaysShowVertical = false;
    bool m_ownBorder = false;
    bool m_nativeBorder = false;
};

class ScrolledWindow : public wxScrolled<ScrolledWindowPanel>
{
public:
    ScrolledWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL,
                   const wxString& name = L"panel");
    ~ScrolledWindow() override;

    void AdjustScrollbars() override;
    /// The tip goes to the scroll target too when that is another window.
    void DoSetToolTip(wxToolTip* tip) override;

protected:
    struct NativeBorder
    {
    };
    /// Keeps the toolkit's border of the style.
    ScrolledWindow(NativeBorder, wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                   long style, const wxString& name);
    void DoScroll(int x, int y) override;

private:
    /// Hands the helper's state to the panel's own bars.
    void syncBars();
};

} // namespace orvo::gui::wx
