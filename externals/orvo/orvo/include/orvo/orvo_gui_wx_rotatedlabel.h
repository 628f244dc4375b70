#pragma once
// A text drawn at 0, 90, 180 or 270 degrees (the axis captions of table and map headers), in a
// smart colour it follows.

#include <wx/control.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

class RotatedLabel : public wxControl, public GuardedObject, public IColourObserver
{
public:
    RotatedLabel(wxWindow* parent, const String& text);
    ~RotatedLabel() override;

    void SetLabel(const wxString& text) override;
    wxString GetLabel() const override
    {
        return m_text;
    }
    bool SetFont(const wxFont& font) override;
    /// 0, 90, 180 or 270; other values are taken to the nearest lower of these.
    void setAngle(int angle);
    int angle() const
    {
        return m_angle;
    }
    /// The text's colour from now on; the label repaints with its background erased.
    void setColour(const SmartColour& colour);
    const SmartColour& colour() const
    {
        return m_foreground;
    }

    void onColourChanged(IColourSource* changed) override;

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void fit();
    void onPaint(wxPaintEvent& event);

    String m_text;
    int m_angle = 0;
    SmartColour m_foreground;
};

} // namespace orvo::gui::wx
