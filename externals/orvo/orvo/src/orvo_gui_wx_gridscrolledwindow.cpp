#include "orvo/orvo_gui_wx_gridscrolledwindow.h"

#include <algorithm>

#include "orvo/orvo_gui_wx_scrollbar.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {

int ceilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

int barThickness(const ScrollBar* bar, bool vertical)
{
    const wxSize best = bar->GetBestSize();
    const wxSize min = bar->GetMinSize();
    const int t = vertical ? std::max(best.x, min.x) : std::max(best.y, min.y);
    return t > 0 ? t : 14;
}

} // namespace

GridScrolledWindow::GridScrolledWindow(wxWindow* parent, const String& name, long style)
    : ScrolledWindow(NativeBorder{}, parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     style & ~(wxHSCROLL | wxVSCROLL), name)
{
    // The grid moves its target itself: the helper's own handling of sizes, scroll events,
    // wheel, keys and child focus would scroll the target's pixels a second time.
    DeleteEvtHandler();
    syncHelper();
    setCustomScrollBars(false);
    SetBackgroundColour(m_background.toWxColour());
    SetForegroundColour(m_foreground.toWxColour());
    m_background.addObserver(this);
    m_foreground.addObserver(this);
    Bind(wxEVT_PAINT, [this](wxPaintEvent& e) { onPaint(e); });
    m_hbar = new ScrollBar(this, wxHORIZONTAL);
    m_vbar = new ScrollBar(this, wxVERTICAL);
    m_hbar->setWindowScrollMode(true);
    m_vbar->setWindowScrollMode(true);
    m_hbar->Hide();
    m_vbar->Hide();
    Bind(wxEVT_SIZE, &GridScrolledWindow::onSize, this);
    for (const wxEventTypeTag<wxScrollWinEvent>& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &GridScrolledWindow::onWindowScroll, this);
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                             wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                             wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, &GridScrolledWindow::onBarScroll, this);
}

GridScrolledWindow::~GridScrolledWindow()
{
    m_background.removeObserver(this);
    m_foreground.removeObserver(this);
    if (m_target)
        m_target->Unbind(wxEVT_MOUSEWHEEL, &GridScrolledWindow::onTargetWheel, this);
}

void GridScrolledWindow::setScrollTarget(wxWindow* target)
{
    if (m_target)
        m_target->Unbind(wxEVT_MOUSEWHEEL, &GridScrolledWindow::onTargetWheel, this);
    m_target = target;
    // The helper's own target too, so the tool tip reaches it; back on the window itself only
    // by assignment, since the helper's setter would push its event handler again.
    if (m_target)
    {
        m_target->Bind(wxEVT_MOUSEWHEEL, &GridScrolledWindow::onTargetWheel, this);
        SetTargetWindow(m_target);
    }
    else
        m_targetWindow = this;
    AdjustScrollbars();
}

void GridScrolledWindow::SetScrollRate(int xUnit, int yUnit)
{
    // Keep the pixel offset as close as the new units allow.
    const wxPoint pixels(m_viewStart.x * m_unitX, m_viewStart.y * m_unitY);
    m_unitX = std::max(1, xUnit);
    m_unitY = std::max(1, yUnit);
    m_viewStart = wxPoint(pixels.x / m_unitX, pixels.y / m_unitY);
    syncHelper();
    AdjustScrollbars();
}

void GridScrolledWindow::syncHelper()
{
    // The helper's own conversions (CalcScrolledPosition, PrepareDC) read its fields.
    m_xScrollPixelsPerLine = m_unitX;
    m_yScrollPixelsPerLine = m_unitY;
    m_xScrollPosition = m_viewStart.x;
    m_yScrollPosition = m_viewStart.y;
}

void GridScrolledWindow::GetScrollPixelsPerUnit(int* x, int* y) const
{
    if (x)
        *x = m_unitX;
    if (y)
        *y = m_unitY;
}

void GridScrolledWindow::DoGetViewStart(int* x, int* y) const
{
    if (x)
        *x = m_viewStart.x;
    if (y)
        *y = m_viewStart.y;
}

wxPoint GridScrolledWindow::maximumViewStart() const
{
    return wxPoint(ceilDiv(std::max(0, m_virtualSize.x - m_targetSize.x), m_unitX),
                   ceilDiv(std::max(0, m_virtualSize.y - m_targetSize.y), m_unitY));
}

void GridScrolledWindow::Scroll(int x, int y)
{
    const wxPoint max = maximumViewStart();
    wxPoint next = m_viewStart;
    if (x >= 0)
        next.x = std::min(x, max.x);
    if (y >= 0)
        next.y = std::min(y, max.y);
    if (next == m_viewStart)
        return;
    m_viewStart = next;
    syncHelper();
    updateBars();
    if (m_target)
        m_target->Refresh(false);
    scrollPositionChanged();
}

void GridScrolledWindow::DoScroll(int x, int y)
{
    Scroll(x, y);
}

bool GridScrolledWindow::ShouldScrollToChildOnFocus(wxWindow*)
{
    return false;
}

void GridScrolledWindow::setVirtualSize(int width, int height)
{
    m_virtualSize = wxSize(std::max(0, width), std::max(0, height));
    AdjustScrollbars();
}

wxRect GridScrolledWindow::contentRect() const
{
    const wxSize client = GetClientSize();
    int width = client.x;
    int height = client.y;
    if (m_showV)
        width -= barThickness(m_vbar, true);
    if (m_showH)
        height -= barThickness(m_hbar, false);
    return wxRect(0, 0, std::max(0, width), std::max(0, height));
}

wxSize GridScrolledWindow::scrollTargetSize(const wxRect& content) const
{
    return content.GetSize();
}

void GridScrolledWindow::layoutScrollTarget(const wxRect& content)
{
    if (m_target)
        m_target->SetSize(content);
}

void GridScrolledWindow::scrollPositionChanged()
{
}

void GridScrolledWindow::AdjustScrollbars()
{
    if (m_adjusting)
        return;
    m_adjusting = true;
    const wxSize client = GetClientSize();
    const int vThickness = barThickness(m_vbar, true);
    const int hThickness = barThickness(m_hbar, false);
    bool showH = false;
    bool showV = false;
    for (int pass = 0; pass < 3; ++pass) {
        const wxRect content(0, 0, std::max(0, client.x - (showV ? vThickness : 0)),
                             std::max(0, client.y - (showH ? hThickness : 0)));
        const wxSize target = scrollTargetSize(content);
        const bool needV = !m_hideBoth && m_virtualSize.y > target.y;
        const bool needH = !m_hideBoth && !m_hideHorizontal && m_virtualSize.x > target.x;
        if (needV == showV && needH == showH)
            break;
        showV = needV;
        showH = needH;
    }
    m_showH = showH;
    m_showV = showV;
    const wxRect content = contentRect();
    m_targetSize = scrollTargetSize(content);
    const wxPoint max = maximumViewStart();
    m_viewStart.x = std::clamp(m_viewStart.x, 0, max.x);
    m_viewStart.y = std::clamp(m_viewStart.y, 0, max.y);
    syncHelper();
    m_vbar->Show(showV);
    m_hbar->Show(showH);
    if (showV)
        m_vbar->SetSize(content.GetRight() + 1, 0, vThickness, content.height);
    if (showH)
        m_hbar->SetSize(0, content.GetBottom() + 1, content.width, hThickness);
    updateBars();
    layoutScrollTarget(content);
    m_adjusting = false;
}

void GridScrolledWindow::updateBars()
{
    const wxPoint max = maximumViewStart();
    const int thumbX = std::max(1, m_targetSize.x / m_unitX);
    const int thumbY = std::max(1, m_targetSize.y / m_unitY);
    m_hbar->SetScrollbar(m_viewStart.x, thumbX, max.x + thumbX, thumbX);
    m_vbar->SetScrollbar(m_viewStart.y, thumbY, max.y + thumbY, thumbY);
}

void GridScrolledWindow::hideScrollBars(bool hide)
{
    m_hideBoth = hide;
    AdjustScrollbars();
}

void GridScrolledWindow::hideHorizontalScrollBar(bool hide)
{
    m_hideHorizontal = hide;
    AdjustScrollbars();
}

void GridScrolledWindow::syncFromBars()
{
    wxPoint next = m_viewStart;
    if (m_hbar->IsShown())
        next.x = m_hbar->GetThumbPosition();
    if (m_vbar->IsShown())
        next.y = m_vbar->GetThumbPosition();
    const wxPoint max = maximumViewStart();
    next.x = std::clamp(next.x, 0, max.x);
    next.y = std::clamp(next.y, 0, max.y);
    if (next == m_viewStart)
        return;
    m_viewStart = next;
    syncHelper();
    if (m_target)
        m_target->Refresh(false);
    scrollPositionChanged();
}

void GridScrolledWindow::onScroll(wxScrollWinEvent&)
{
    syncFromBars();
}

void GridScrolledWindow::onWindowScroll(wxScrollWinEvent& event)
{
    onScroll(event);
}

void GridScrolledWindow::onBarScroll(wxScrollEvent& event)
{
    if (event.GetEventObject() != m_hbar && event.GetEventObject() != m_vbar) {
        event.Skip();
        return;
    }
    wxScrollWinEvent win(wxEVT_SCROLLWIN_THUMBRELEASE, event.GetPosition(), event.GetOrientation());
    win.SetEventObject(event.GetEventObject());
    onScroll(win);
}

void GridScrolledWindow::onTargetWheel(wxMouseEvent& event)
{
    if (event.GetWheelRotation() == 0 || event.GetWheelDelta() <= 0) {
        event.Skip();
        return;
    }
    const bool vertical = event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL;
    int& accumulator = m_wheel[vertical ? 1 : 0];
    accumulator += event.GetWheelRotation();
    const int notches = accumulator / event.GetWheelDelta();
    if (notches == 0)
        return;
    accumulator %= event.GetWheelDelta();
    const int lines = notches * std::max(1, event.GetLinesPerAction());
    if (vertical)
        Scroll(-1, std::max(0, m_viewStart.y - lines));
    else
        Scroll(std::max(0, m_viewStart.x + lines), -1);
}

void GridScrolledWindow::onSize(wxSizeEvent& event)
{
    event.Skip();
    AdjustScrollbars();
}

void GridScrolledWindow::setFocusPolicy(int policy)
{
    m_focusPolicy = policy;
}

void GridScrolledWindow::onPaint(wxPaintEvent& event)
{
    event.Skip();
}

bool GridScrolledWindow::HasFocus() const
{
    if (m_focusIncludesChildren)
        return IsDescendantOf(wxWindow::FindFocus(), this);
    return ScrolledWindow::HasFocus();
}

bool GridScrolledWindow::AcceptsFocus() const
{
    if (m_focusPolicy == -1)
        return ScrolledWindow::AcceptsFocus();
    return m_focusPolicy == 0;
}

bool GridScrolledWindow::AcceptsFocusFromKeyboard() const
{
    if (m_focusPolicy == -1)
        return ScrolledWindow::AcceptsFocusFromKeyboard();
    return m_focusPolicy == 0;
}

bool GridScrolledWindow::SetBackgroundColour(const wxColour& colour)
{
    m_background.setColour(ToRgba(colour));
    const bool result = ScrolledWindow::SetBackgroundColour(colour);
    Refresh();
    return result;
}

bool GridScrolledWindow::SetForegroundColour(const wxColour& colour)
{
    m_foreground.setColour(ToRgba(colour));
    const bool result = ScrolledWindow::SetForegroundColour(colour);
    Refresh();
    return result;
}

bool GridScrolledWindow::Enable(bool enable)
{
    const bool result = ScrolledWindow::Enable(enable);
    Refresh();
    return result;
}

void GridScrolledWindow::setBackground(const SmartColour& colour)
{
    m_background = colour;
    applyColours();
}

void GridScrolledWindow::setForeground(const SmartColour& colour)
{
    m_foreground = colour;
    applyColours();
}

void GridScrolledWindow::onColourChanged(IColourSource*)
{
    applyColours();
}

void GridScrolledWindow::applyColours()
{
    // The toolkit's own setters: the smart colours keep following their sources.
    ScrolledWindow::SetBackgroundColour(m_background.toWxColour());
    ScrolledWindow::SetForegroundColour(m_foreground.toWxColour());
    Refresh();
}

} // namespace orvo::gui::wx
