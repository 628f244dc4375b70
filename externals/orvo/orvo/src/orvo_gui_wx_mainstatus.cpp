#include "orvo/orvo_gui_wx_mainstatus.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/statusbr.h>


namespace orvo::gui::wx {

void setMainStatusText(const String& text)
{
    if (!wxTheApp)
        return;
    auto* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow());
    if (!frame || !frame->GetStatusBar())
        return;
    frame->SetStatusText(text, 0);
}

} // namespace orvo::gui::wx
