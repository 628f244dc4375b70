#pragma once
// The dialog behind the message boxes and many small dialogs: a message with an optional
// heading (a first line followed by a blank line), an optional icon, rows of extra controls
// and buttons in a left, a centre and a right group. Every button ends the modal loop with its
// own id unless its specification keeps the dialog open; Escape and the close button give 5101.

#include "orvo/orvo_gui_wx_buttonspec.h"
#include "orvo/orvo_gui_wx_dialog.h"

class wxBoxSizer;
class wxSizer;

namespace orvo::gui::wx {

class Button;
class Label;
class Panel;

class CustomDialog : public Dialog
{
public:
    CustomDialog(wxWindow* parent, const String& caption, const String& message);

    /// The light message area over a grey button strip of the system's boxes.
    void useMessageBoxLook();
    bool messageBoxLook() const
    {
        return m_messageBoxLook;
    }
    /// An icon widget at the start of the current row (an empty icon adds an empty picture).
    void setIcon(const Icon& icon);
    void beginRow(int proportion, int flags);
    /// The row new content goes into, begun when there is none.
    wxBoxSizer* currentRow();
    wxWindow* addWindow(wxWindow* window, int proportion = 0, int flags = 0, int border = 0);
    void addStretchSpacer();
    void addButtons(const ButtonSpecList& buttons);
    Button* addButton(int id, const String& label, int flags, int alignment, const Icon& icon = Icon());
    void addButtonStretch();
    /// A new button on the button panel: with the icon when it has a source.
    Button* createButton(int id, const String& label, const Icon& icon);

    bool fitOnShow = true;

    int ShowModal() override;
    void accept() override;
    void cancel() override;

    Panel* buttonPanel() const
    {
        return m_buttonPanel;
    }
    wxBoxSizer* leftGroup() const
    {
        return m_leftGroup;
    }
    wxBoxSizer* centreGroup() const
    {
        return m_centreGroup;
    }
    wxBoxSizer* rightGroup() const
    {
        return m_rightGroup;
    }
    Label* headingLabel() const
    {
        return m_heading;
    }
    Label* bodyLabel() const
    {
        return m_body;
    }

private:
    void onButtonClick(wxCommandEvent& event);

    wxBoxSizer* m_mainSizer = nullptr;
    wxBoxSizer* m_currentRow = nullptr;
    wxBoxSizer* m_contentSizer = nullptr;
    Panel* m_buttonPanel = nullptr;
    wxBoxSizer* m_buttonRow = nullptr;
    wxBoxSizer* m_leftGroup = nullptr;
    wxBoxSizer* m_centreGroup = nullptr;
    wxBoxSizer* m_rightGroup = nullptr;
    int m_orientation = wxHORIZONTAL;
    bool m_messageBoxLook = false;
    Label* m_heading = nullptr;
    Label* m_body = nullptr;
};

/// A custom dialog built, shown modally and destroyed in one call; the id that ended it.
int ShowCustomDialog(const String& message, const Icon& icon, const ButtonSpecList& buttons, wxWindow* parent = nullptr);

} // namespace orvo::gui::wx
