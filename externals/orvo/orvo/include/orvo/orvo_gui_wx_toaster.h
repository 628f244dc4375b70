#pragma once
// A small message window that fades in at a corner of an owner window, stays there while the
// owner moves or resizes, can hide itself after five seconds and closes with a fade: the
// placement, fading and time-out machinery, and a toaster with an icon, a title, a message, a
// close button and an optional link.

#include <wx/font.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_signal.h"

class wxFrame;

namespace orvo::gui::wx {

class Button;
class Hyperlink;

class AbstractToaster : public Panel
{
public:
    explicit AbstractToaster(wxWindow* owner);
    ~AbstractToaster() override;

    /// Fade mode 0 shows at once, 1 fades linearly, others wait with the alpha held.
    virtual void show(int durationMs, int fadeMode);
    virtual void hide(int durationMs, int fadeMode);
    /// The frame's place on the screen for the owner's current rectangle.
    virtual wxPoint position();

    void setAutoHide();
    void setDestroyOnClose();
    void setPlacement(const wxPoint& offset, int flags);
    void setTranslucent();
    void reposition();

    wxFrame* frame() const
    {
        return m_frame;
    }
    int alpha() const
    {
        return m_alpha;
    }
    int maxAlpha() const
    {
        return m_maxAlpha;
    }
    bool fading() const
    {
        return m_fading;
    }
    bool fadingIn() const
    {
        return m_fadeIn;
    }
    int fadeMode() const
    {
        return m_fadeMode;
    }
    bool timerRunning() const
    {
        return m_timer.IsRunning();
    }
    int autoHideTimeout() const
    {
        return m_autoHideTimeout;
    }
    /// The alpha of the fade t milliseconds after it started.
    int alphaAt(long t) const;
    /// One step of the 30 ms timer.
    void onTimer();

protected:
    void setAlpha(int alpha);
    void close();
    void postReposition();

    wxFrame* m_frame = nullptr;
    wxPoint m_offset{0, 0};
    int m_placement = wxRIGHT | wxBOTTOM;
    int m_maxAlpha = 255;
    int m_alpha = 255;
    bool m_fading = false;
    bool m_fadeIn = false;
    bool m_layoutPending = false;
    int m_fadeDuration = 0;
    int m_fadeMode = 0;
    wxStopWatch m_stopwatch;
    bool m_destroyOnClose = false;
    int m_autoHideTimeout = 0;
    wxTimer m_timer;
    Signal<> m_repositionSignal;
    bool m_canBlend = false;
};

class SimpleToaster : public AbstractToaster
{
public:
    explicit SimpleToaster(wxWindow* owner);
    ~SimpleToaster() override;

    void setTexts(const String& title, const String& message);
    void setIcon(const Icon& icon);
    void setLink(const String& label);
    /// Sizes the toaster to its content.
    void fit();

    Button* closeButton() const
    {
        return m_closeButton;
    }
    Hyperlink* link() const
    {
        return m_link;
    }
    const String& title() const
    {
        return m_title;
    }
    const String& message() const
    {
        return m_message;
    }

    void onEraseBackground(wxEraseEvent& event) override;
    void onPaint(wxPaintEvent& event) override;
    /// The toaster's picture, also the background under its link.
    void paint(wxDC& dc);

    Signal<> linkClicked;

private:
    int margin() const;
    void layoutLink();

    Icon m_icon;
    String m_title;
    String m_message;
    Button* m_closeButton = nullptr;
    Hyperlink* m_link = nullptr;
    wxFont m_titleFont;
    wxFont m_messageFont;
    wxColour m_titleColour;
    wxColour m_messageColour;
    wxColour m_backgroundTop;
    wxColour m_backgroundBottom;
    wxColour m_borderColour;
};

} // namespace orvo::gui::wx
