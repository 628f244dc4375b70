#pragma once
// Scroll bars in the application's own theme: the six colours every owner-drawn bar uses, the
// click-repeat timer, the drawing of one bar (ScrollBarSkin) and the scroll-bar control. A
// control created while the application draws no theme of its own is the native bar.

#include <wx/scrolbar.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_scrollbarskin.h"

class wxDC;

namespace orvo::gui::wx {

struct ScrollBarColours
{
    wxColour background;
    wxColour thumb;
    wxColour thumbHot;
    wxColour thumbPressed;
    wxColour arrow;
    wxColour arrowHot;

    /// The scheme of the theme in use when it is built.
    static ScrollBarColours make(bool dark);
    /// Built on first use and kept for the process; it does not follow a later theme switch.
    static const ScrollBarColours& shared();
};

class ScrollTimer : public wxTimer
{
public:
    explicit ScrollTimer(std::function<void()> callback = {});
    void Notify() override;

private:
    std::function<void()> m_callback;
};

/// Draws an active skin: background, arrows (hot under the mouse) and the thumb.
void DrawScrollBarSkin(const ScrollBarSkin& skin, wxDC& dc, const wxPoint& mouse, const ScrollBarColours& colours);

class ScrollBar;

struct ScrollBarImpl
{
    explicit ScrollBarImpl(int orientation);
    /// A step for the part under the point; starts the repeat timer on the first hit.
    void handleClick(ScrollBar& control, wxPoint point);
    void release(ScrollBar& control);

    ScrollBarSkin skin;
    bool pressedOnThumb = false;
    bool dragging = false;
    int grab = 0;
    int positionAtPress = 0;
    std::unique_ptr<ScrollTimer> timer;
};

class ScrollBar : public wxScrollBar, public GuardedObject
{
public:
    /// 8 gives a vertical bar, anything else a horizontal one.
    ScrollBar(wxWindow* parent, int orientation);
    ~ScrollBar() override;

    int GetThumbPosition() const override;
    int GetThumbSize() const override;
    int GetPageSize() const override;
    int GetRange() const override;
    void SetThumbPosition(int position) override;
    void SetScrollbar(int position, int thumbSize, int range, int pageSize, bool refresh = true) override;
    bool ScrollLines(int lines) override;
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override;

    /// Owner-drawn (the application's theme was on at construction).
    bool isSkinned() const noexcept
    {
        return m_impl != nullptr;
    }
    /// Listens to another window's wheel and keys; null stops listening.
    void setEventSource(wxEvtHandler* source);
    bool isAtEnd() const;
    /// Scroll events other than the change event go to the parent as window scroll events.
    void setWindowScrollMode(bool on) noexcept
    {
        m_windowScrollMode = on;
    }
    bool windowScrollMode() const noexcept
    {
        return m_windowScrollMode;
    }
    const ScrollBarImpl* impl() const noexcept
    {
        return m_impl.get();
    }

    void lineStep(int lines);
    void pageStep(int pages);
    void thumbTrack(int position);
    /// Sends a scroll event of the type with the current position.
    void sendScrollEvent(wxEventType type);

private:
    void onMouse(wxMouseEvent& event);
    void onPaint(wxPaintEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onSourceWheel(wxMouseEvent& event);
    void onSourceKey(wxKeyEvent& event);
    /// The skin from the control's current state.
    void readGeometry();
    int clamped(int position) const;

    std::unique_ptr<ScrollBarImpl> m_impl;
    wxEvtHandler* m_eventSource = nullptr;
    int m_wheel = 0;
    bool m_windowScrollMode = false;
    int m_position = 0;
    int m_thumbSize = 1;
    int m_pageSize = 1;
    int m_range = 2;
};

} // namespace orvo::gui::wx
