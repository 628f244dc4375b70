#pragma once
// A section heading of a dialog: a text followed by a one-pixel line to the right edge in the
// theme's shadow colour. Drawn by the library, because a native GTK label paints itself.

#include "orvo/orvo_gui_wx_panel.h"

namespace orvo::gui::wx {

class LabelDivider : public Panel
{
public:
    LabelDivider(wxWindow* parent, const String& text);

    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override
    {
        return m_text;
    }
    /// Where the line starts: after the text and one average character, 0 without a text.
    int lineStart() const;

    void onPaint(wxPaintEvent& event) override;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    String m_text;
};

} // namespace orvo::gui::wx
