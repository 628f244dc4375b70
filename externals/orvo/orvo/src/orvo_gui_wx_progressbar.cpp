#include "orvo/orvo_gui_wx_progressbar.h"

namespace orvo::gui::wx {

ProgressBar::ProgressBar(wxWindow* parent, wxWindowID id, int range, long style)
    : wxGauge(parent, id, range, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "gauge")
{
}

void ProgressBar::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    applyState(state);
}

void ProgressBar::applyState(int)
{
}

} // namespace orvo::gui::wx
