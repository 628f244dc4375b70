#pragma once
// What a grid hands its cell renderer for one cell: where to draw, with which colours and text.

#include "orvo/orvo_string.h"

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>

#include <cstdint>

class wxGrid;
class wxGridCellAttr;

namespace orvo::gui::wx {

enum GridCellState : std::uint32_t {
    GridCellSelected = 0x40,
};

struct GridCellRenderInfo
{
    wxGrid* grid = nullptr;
    wxDC* dc = nullptr;
    wxRect cellRect;
    /// Starts as the cell rectangle; insets and bitmaps shrink it.
    wxRect innerRect;
    int row = 0;
    int column = 0;
    std::uint32_t state = 0;
    wxColour textColour;
    wxColour backgroundColour;
    String text;
    /// The cell's attributes (alignment, colours); null draws with the grid's defaults.
    wxGridCellAttr* attr = nullptr;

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
