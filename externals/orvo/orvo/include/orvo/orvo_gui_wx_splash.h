#pragma once
// The splash screen of start-up: a picture with per-pixel transparency and text drawn on it,
// in a borderless window that fades in, stays at least two seconds and fades out when the
// application is ready.

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <chrono>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class AnimTimer;

class SplashBitmap : public wxBitmap
{
public:
    explicit SplashBitmap(const wxBitmap& bitmap);
    ~SplashBitmap() override;

    void setTextColour(const wxColour& colour);
    /// Centred in the rectangle; the drawn text's rectangle is remembered.
    void drawText(const wxRect& rect, const String& text);
    /// The program's version as "%1.%2.%3 build %4".
    void drawVersion(const wxRect& rect);
    /// The picture, opaque wherever text was drawn.
    wxBitmap bitmap();

    wxMemoryDC& dc()
    {
        return m_dc;
    }
    const std::vector<wxRect>& textRects() const
    {
        return m_textRects;
    }

private:
    wxMemoryDC m_dc;
    std::vector<wxRect> m_textRects;
};

class SplashFrame : public wxFrame, public GuardedObject
{
public:
    SplashFrame(const wxBitmap& bitmap, const wxRect& display);
    ~SplashFrame() override;

    /// Blocks the GUI thread for 0.2 s while the opacity rises.
    void fadeIn();
    /// Before the minimum time: only marks the close as requested and answers false.
    bool Destroy() override;
    /// Fades out, emits closed and destroys the window at once.
    void closeNow();

    Signal<> closed;

    double opacity() const
    {
        return m_opacity;
    }
    bool closeRequested() const
    {
        return m_closeRequested;
    }
    bool minimumElapsed() const
    {
        return m_minimumElapsed;
    }
    void setMinimumTime(double seconds)
    {
        m_minimumTime = seconds;
    }
    double minimumTime() const
    {
        return m_minimumTime;
    }
    /// Opacity updates made so far (the fades step every 10 ms).
    int opacitySteps() const
    {
        return m_opacitySteps;
    }
    /// One frame of the animation timer.
    void onTick();

private:
    void setOpacity(double alpha);
    void fade(bool in);
    void onPaint(wxPaintEvent& event);

    RefCountedGuardedPtr<AnimTimer> m_animTimer;
    std::chrono::steady_clock::time_point m_shownSince;
    wxBitmap m_picture;
    bool m_closeRequested = false;
    bool m_minimumElapsed = false;
    double m_minimumTime = 2.0;
    double m_opacity = 0.0;
    int m_opacitySteps = 0;
    bool m_canBlend = false;
};

} // namespace orvo::gui::wx
