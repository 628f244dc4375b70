#pragma once
// A floating top-level frame that never takes the activation from the application's window and
// closes itself on a click outside it, on Escape, when the application is deactivated, or when
// another window takes the mouse capture or is resized. It sees every event of the application
// first, through the application's event filter, while it is shown.

#include <wx/frame.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

class TransientFrame : public wxFrame, public GuardedObject
{
public:
    TransientFrame(wxWindow* parent, long style);
    ~TransientFrame() override;

    /// The application's filter callback; -1 lets the event go on, 1 marks it processed.
    virtual int filterEvent(wxEvent& event);
    virtual int onMouse(wxMouseEvent& event);
    virtual int onKeyDown(wxKeyEvent& event);
    virtual int onKeyUp(wxKeyEvent& event);

    /// Shown without taking the activation or the focus.
    bool Show(bool show = true) override;
    bool Destroy() override;
    bool AcceptsFocus() const override
    {
        return false;
    }
    bool AcceptsFocusFromKeyboard() const override
    {
        return false;
    }

    void setDestroyOnClose(bool destroy = true)
    {
        m_destroyOnClose = destroy;
    }
    bool destroyOnClose() const
    {
        return m_destroyOnClose;
    }
    /// Asks the frame to close (not forced); the filter goes when that succeeds.
    void close();
    /// Adds (true) or removes (false) the frame's filter: the result of that, or the unchanged
    /// state when there is nothing to do.
    bool setHooked(bool hooked);
    bool hooked() const
    {
        return m_hooked;
    }

    /// Before the frame hides or is destroyed.
    Signal<TransientFrame*> closing;

protected:
    void onCloseWindow(wxCloseEvent& event);

private:
    static int filter(void* object, wxEvent& event);

    bool m_hooked = false;
    bool m_destroyOnClose = false;
    bool m_showing = false;
};

} // namespace orvo::gui::wx
