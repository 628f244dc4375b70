#pragma once
// The progress of a long operation the user may abort: an optional heading, a one-line
// message or a growing coloured log, a status line, a progress bar that can pulse, and one
// button reading "&Abort" while the work runs and "&OK" once it is finished. The owner feeds
// it on the GUI thread (workers post message delegates) and listens to aborted.

#include <wx/textctrl.h>

#include "orvo/orvo_gui_wx_dialog.h"
#include "orvo/orvo_gui_wx_icon.h"

class wxBoxSizer;

namespace orvo::gui::wx {

class Button;
class Label;
class LabelDivider;
class ProgressBar;
class RichTextEdit;

class ProgressDialog : public Dialog
{
public:
    enum Flags {
        /// A log instead of the one-line message.
        WithLog = 1,
        WithExtraSizer = 2,
        NoHeading = 4,
    };

    ProgressDialog(wxWindow* parent, const String& title, int flags = 0, wxWindowID id = wxID_ANY,
                   const Icon& abortIcon = Icon());

    Signal<> aborted;

    /// Level 1 is shown as an error, 2 as a warning, anything else as plain text.
    void addMessage(const String& text, int level, bool updateNow);
    /// One line of the log in the style; without a log the message line shows it.
    void appendStyled(const String& text, const wxTextAttr& style);
    wxTextAttr logDefaultStyle() const;
    /// Below 0 the bar pulses; otherwise the fraction of the range (kept within it).
    void setProgress(double fraction);
    void setValue(int value);
    void setRange(int range);
    void abortIfRunning();

    virtual void finish();
    virtual void onAbort();
    bool Show(bool show = true) override;

    bool isFinished() const
    {
        return m_finished;
    }
    int lastValue() const
    {
        return m_lastValue;
    }
    wxBoxSizer* extraSizer() const
    {
        return m_extraSizer;
    }
    wxBoxSizer* lowerSizer() const
    {
        return m_lowerSizer;
    }
    RichTextEdit* log() const
    {
        return m_log;
    }
    Label* message() const
    {
        return m_message;
    }
    Label* status() const
    {
        return m_status;
    }
    ProgressBar* gauge() const
    {
        return m_gauge;
    }
    Button* abortButton() const
    {
        return m_abortButton;
    }
    const wxTextAttr& errorStyle() const
    {
        return m_errorStyle;
    }
    const wxTextAttr& warningStyle() const
    {
        return m_warningStyle;
    }

private:
    void onButton();

    wxBoxSizer* m_extraSizer = nullptr;
    RichTextEdit* m_log = nullptr;
    Label* m_message = nullptr;
    Label* m_status = nullptr;
    ProgressBar* m_gauge = nullptr;
    wxBoxSizer* m_lowerSizer = nullptr;
    Button* m_abortButton = nullptr;
    wxBoxSizer* m_buttonRow = nullptr;
    bool m_finished = false;
    int m_lastValue = 0;
    wxTextAttr m_defaultStyle;
    wxTextAttr m_errorStyle;
    wxTextAttr m_warningStyle;
};

} // namespace orvo::gui::wx
