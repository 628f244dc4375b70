#pragma once
// Type-to-find for grids: characters typed within a short time form a search text, and the
// grid selects the next row whose text in the searched column starts with it. The controller
// sees the key downs of the grid's window before the grid's own key handling.

#include <wx/event.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_string.h"

class wxKeyEvent;
class wxWindow;

namespace orvo::gui::wx {

class AbstractGrid;

class GridKbdFindController : public wxEvtHandler
{
public:
    /// What the controller needs of a grid.
    class Grid : public GuardedObject
    {
    public:
        virtual ~Grid() = default;
        /// The window that receives the grid's key events.
        virtual wxWindow* clientWindow() const = 0;
        virtual ModelSelection selection() const = 0;
        /// Selects the first row from startRow on whose text in the column matches the text.
        virtual bool findAndSelect(const String& text, int column, int startRow) = 0;
    };

    GridKbdFindController();
    ~GridKbdFindController() override;

    /// Moves the key binding from the old grid's window to the new grid's.
    void attach(Grid* grid);
    /// Attaches to an owner-drawn grid (null detaches).
    void setGrid(AbstractGrid* grid);
    Grid* grid() const
    {
        return m_grid.get();
    }

    int timeLimit() const noexcept
    {
        return m_timeLimit;
    }
    void setTimeLimit(int milliseconds) noexcept
    {
        m_timeLimit = milliseconds;
    }
    int column() const noexcept
    {
        return m_column;
    }
    void setColumn(int column) noexcept
    {
        m_column = column;
    }
    const String& typedText() const noexcept
    {
        return m_text;
    }

    /// A key down of the grid's window: printable characters are searched and consumed.
    void onKeyDown(wxKeyEvent& event);
    /// Searches from the row after the selection, wrapping to the top once.
    bool findText(const String& text);

private:
    void unbind();

    GuardedPtr<Grid> m_grid;
    wxWindow* m_boundWindow = nullptr;
    int m_lastMatch = 0;
    int m_timeLimit = 1500;
    String m_text;
    int m_column = 0;
};

} // namespace orvo::gui::wx
