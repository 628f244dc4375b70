#pragma once
// What a grid hands its cell renderer for one cell: where to draw, with which colours, state
// and text. Content coordinates; the inner rectangle starts as the cell rectangle and shrinks
// for insets, check boxes and bitmaps.

#include "orvo/orvo_string.h"

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

#include <cstdint>

namespace orvo::gui::wx {

class AbstractGrid;

enum GridCellState : std::uint32_t {
    /// The row is shown expanded (tree grids): the expanded icon is used.
    GridCellExpanded = 0x01,
    /// A check box drawn in the native current state.
    GridCellCurrent = 0x02,
    GridCellHasCheckBox = 0x04,
    GridCellChecked = 0x08,
    GridCellUndetermined = 0x10,
    /// A disabled item: grey text.
    GridCellGreyText = 0x20,
    GridCellSelected = 0x40,
    /// Under the mouse while hover highlighting is on.
    GridCellHot = 0x80,
};

struct GridCellRenderInfo
{
    AbstractGrid* grid = nullptr;
    wxDC* dc = nullptr;
    wxRect cellRect;
    wxRect innerRect;
    int row = 0;
    int column = 0;
    std::uint32_t state = 0;
    wxColour textColour;
    wxColour backgroundColour;
    /// Filled on demand with the grid's cellText.
    String text;
    /// Non-zero draws the text bold.
    int textStyle = 0;

    wxFont font() const
    {
        return dc->GetFont();
    }
    void setFont(const wxFont& font)
    {
        dc->SetFont(font);
    }
};

} // namespace orvo::gui::wx
