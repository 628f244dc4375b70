#pragma once
// The colours of the engine-history dialog and its histogram, made once and only read after.

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/pen.h>

namespace teskcore {

struct EngineHistoryColours
{
    wxColour background;      ///< the dialog's
    wxColour foreground;      ///< the dialog's
    wxColour pageBackground;  ///< the dialog's page container
    wxPen barOutline;         ///< each histogram bar: solid, one pixel
    wxBrush barFill;          ///< each histogram bar: solid
};

/// Made on first use, which start-up does on the GUI thread.
const EngineHistoryColours& engineHistoryColours();

} // namespace teskcore
