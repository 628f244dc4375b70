#include "teskcore/enginehistorycolours.h"

namespace teskcore {

const EngineHistoryColours& engineHistoryColours()
{
    static const EngineHistoryColours colours{
        *wxWHITE,
        *wxBLACK,
        *wxWHITE,
        wxPen(wxColour(30, 144, 255), 1, wxPENSTYLE_SOLID),
        wxBrush(wxColour(109, 184, 255), wxBRUSHSTYLE_SOLID),
    };
    return colours;
}

} // namespace teskcore
