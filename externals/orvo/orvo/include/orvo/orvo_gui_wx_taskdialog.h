#pragma once
// The library's task dialog: a main instruction in a large coloured font, a content text,
// command links, an optional verification check box and a strip of plain buttons. ShowModal
// returns the id of the pressed button or command link, or the escape id.

#include "orvo/orvo_gui_wx_buttonspec.h"
#include "orvo/orvo_gui_wx_dialog.h"

class wxCheckBox;

namespace orvo::gui::wx {

class Label;
class Panel;

struct TaskDialogSpec
{
    String caption;
    Icon icon;
    String mainInstruction;
    String content;
    /// 0 or more wraps the content at this width in pixels.
    int contentWrapWidth = -1;
    /// The content re-wraps itself whenever it is resized.
    bool contentAutoWrap = false;
    ButtonSpecList commandLinks;
    ButtonSpecList buttons;
    /// Empty: no check box.
    String verificationText;
    bool verificationChecked = false;
    String verificationToolTip;
    bool separator = true;
    bool buttonArea = true;
    bool layoutNow = true;
};

class TaskDialog : public Dialog
{
public:
    TaskDialog(wxWindow* parent, const TaskDialogSpec& spec);
    /// The application title as caption and no content; build comes later.
    explicit TaskDialog(wxWindow* parent);

    void build(const TaskDialogSpec& spec);
    bool isVerificationChecked() const;

    Label* mainInstructionLabel() const
    {
        return m_mainInstructionLabel;
    }
    Label* contentLabel() const
    {
        return m_contentLabel;
    }
    wxCheckBox* verificationBox() const
    {
        return m_verificationBox;
    }
    Panel* topPanel() const
    {
        return m_topPanel;
    }
    Panel* separatorPanel() const
    {
        return m_separatorPanel;
    }
    Panel* buttonPanel() const
    {
        return m_buttonPanel;
    }

private:
    void onTaskButton(wxCommandEvent& event);
    void setupButton(wxWindow* button, const ButtonSpec& spec);

    Label* m_mainInstructionLabel = nullptr;
    Label* m_contentLabel = nullptr;
    wxCheckBox* m_verificationBox = nullptr;
    Panel* m_topPanel = nullptr;
    Panel* m_separatorPanel = nullptr;
    Panel* m_buttonPanel = nullptr;
};

/// GTK has no theme text styles: the fallback font at 12 points.
wxFont MainInstructionFont(const wxWindow* window, const wxFont& fallback);
/// RGB 0, 51, 153; RGB 122, 192, 255 in the dark theme.
wxColour MainInstructionColour();
/// The width of sixty characters of digits in the default GUI font.
int StandardTextWidth();
/// A stock id's label without mnemonic, "_" for other ids; the label itself when set.
String CommandLabel(const ButtonSpec& spec);

} // namespace orvo::gui::wx
