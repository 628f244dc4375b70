#pragma once
// The library's progress bar: a gauge ("gauge") that also keeps a state, 1 normal, 2 error,
// 3 paused. Only a change of state reaches the control; GTK's bar has no state colours, so
// applyState records it where a themed look can read it.

#include <wx/gauge.h>

#include "orvo/orvo_guardedobject.h"

namespace orvo::gui::wx {

class ProgressBar : public wxGauge, public GuardedObject
{
public:
    ProgressBar(wxWindow* parent, wxWindowID id, int range, long style = wxGA_HORIZONTAL);

    void setState(int state);
    int state() const
    {
        return m_state;
    }

protected:
    /// Called once per change of state.
    virtual void applyState(int state);

private:
    // 0 is no state, so the first setState always reaches the control.
    int m_state = 0;
};

} // namespace orvo::gui::wx
