#pragma once
// The command link of the task dialog: a large flat button with an icon, a bold label and a
// note of one or more lines below it. It paints every pixel through a cached picture and shows
// a soft frame only while the mouse is over it or it has the focus, in light and dark.

#include <vector>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_canvas.h"

namespace orvo::gui::wx {

struct TaskButtonContent
{
    Icon icon;
    /// Carried along from the button specification; the button does not show it.
    String text;
    String label;
    String note;
    String extra;
};

class TaskButton : public Button
{
public:
    TaskButton(wxWindow* parent, wxWindowID id, const TaskButtonContent& content);

    const String& note() const
    {
        return m_note;
    }
    const std::vector<String>& noteLines() const
    {
        return m_noteLines;
    }
    int noteLineHeight() const
    {
        return m_noteLineHeight;
    }
    const Canvas& canvas() const
    {
        return m_canvas;
    }
    const wxFont& titleFont() const
    {
        return m_titleFont;
    }
    const wxColour& titleColour() const
    {
        return m_titleColour;
    }

    /// The frame colours of a state; false when no frame is drawn.
    struct Frame
    {
        wxColour outer, fillTop, fillBottom, innerTop, innerBottom;
    };
    static bool lightFrame(bool hot, bool focused, Frame& frame);
    static bool darkFrame(bool hot, bool focused, wxColour& border, wxColour& fill);

protected:
    void paintButton(wxDC& dc) override;
    void onStateChanged() override;
    wxSize DoGetBestClientSize() const override;

private:
    void paintContent(wxDC& dc, const wxSize& size);

    wxFont m_titleFont;
    wxFont m_noteFont;
    wxFont m_extraFont;
    wxColour m_titleColour;
    wxColour m_noteColour;
    wxColour m_extraColour;
    String m_label;
    String m_note;
    String m_extra;
    Canvas m_canvas;
    std::vector<String> m_noteLines;
    int m_noteLineHeight = 0;
    int m_labelHeight = 0;
    wxSize m_size;
};

} // namespace orvo::gui::wx
