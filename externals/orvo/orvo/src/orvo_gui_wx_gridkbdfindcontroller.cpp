#include "orvo/orvo_gui_wx_gridkbdfindcontroller.h"

#include <wx/window.h>

#include "orvo/orvo_gui_wx_abstractgrid.h"

namespace orvo::gui::wx {

GridKbdFindController::GridKbdFindController() = default;

GridKbdFindController::~GridKbdFindController()
{
    unbind();
}

void GridKbdFindController::unbind()
{
    // The window goes with its grid: only a live grid's window is still ours to unbind.
    if (m_boundWindow && m_grid.get())
        m_boundWindow->Unbind(wxEVT_KEY_DOWN, &GridKbdFindController::onKeyDown, this);
    m_boundWindow = nullptr;
}

void GridKbdFindController::attach(Grid* grid)
{
    unbind();
    m_grid = grid;
    if (Grid* g = m_grid.get()) {
        if (wxWindow* w = g->clientWindow()) {
            w->Bind(wxEVT_KEY_DOWN, &GridKbdFindController::onKeyDown, this);
            m_boundWindow = w;
        }
    }
}

void GridKbdFindController::setGrid(AbstractGrid* grid)
{
    attach(grid ? &grid->findTarget() : nullptr);
}

void GridKbdFindController::onKeyDown(wxKeyEvent& event)
{
    const int t = int(event.GetTimestamp());
    if (t < m_lastMatch)
        m_lastMatch = t; // the clock went back
    const int code = event.GetKeyCode();
    const wxChar typed = event.GetUnicodeKey();
    const bool printable = typed != WXK_NONE && typed >= 32 && typed != 127;
    if (code < -1 || code > 255 || !printable || (event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT))) {
        event.Skip();
        return;
    }
    if (t - m_lastMatch > m_timeLimit)
        m_text.clear();
    m_text += wxUniChar(typed);
    if (findText(m_text))
        m_lastMatch = t;
}

bool GridKbdFindController::findText(const String& text)
{
    Grid* grid = m_grid.get();
    if (!grid)
        return false;
    const int selected = grid->selection().first().row();
    const int start = selected < 0 ? 0 : selected + 1;
    if (text.length() == 2 && text[0] == text[1] && findText(text.Left(1)))
        return true;
    if (grid->findAndSelect(text, m_column, start))
        return true;
    return start >= 1 && grid->findAndSelect(text, m_column, 0);
}

} // namespace orvo::gui::wx
