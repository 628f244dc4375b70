#pragma once
// A single-line edit with a small push button at its right end (typically "..."), the base of
// the browse edits and pickers. The button is never narrower than it is high and the edit
// shares its height.

#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class Button;
class TextEdit;

class ButtonEdit : public Panel
{
public:
    ButtonEdit(wxWindow* parent, const String& value, const String& buttonLabel, long editStyle = 0);

    String getText() const;
    virtual void setText(const String& text);
    TextEdit* edit() const
    {
        return m_edit;
    }
    Button* button() const
    {
        return m_button;
    }
    bool SetFont(const wxFont& font) override;

protected:
    void DoSetToolTip(wxToolTip* tip) override;

private:
    TextEdit* m_edit;
    Button* m_button;
};

} // namespace orvo::gui::wx
