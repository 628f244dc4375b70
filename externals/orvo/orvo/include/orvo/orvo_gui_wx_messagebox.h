#pragma once
// Every message box, question and one-line text prompt of the program. Each box writes its
// text to the application log first, follows the theme (GTK's own box in the light theme,
// the library's custom dialog in the dark one), and the error and warning boxes show nothing
// while their thread is inside a NonInteractiveScope. GUI thread only: a worker posts a
// message delegate and calls these from there.

#include "orvo/orvo_gui_wx_buttonspec.h"
#include "orvo/orvo_gui_wx_taskdialog.h"
#include "orvo/orvo_noninteractivescope.h"

class wxWindow;

namespace orvo::gui::wx {

/// The toolkit's message-box art for wxICON_WARNING (and anything unknown), wxICON_ERROR,
/// wxICON_QUESTION or wxICON_INFORMATION.
Icon MessageBoxIcon(int iconStyle);

namespace msgbox {

/// A null parent means the application's top window; the result is the id of the button
/// that closed the box.
int AppMessageBox(const String& message, unsigned style, wxWindow* parent = nullptr);
/// wxID_CANCEL without showing anything inside a non-interactive scope.
int AppErrorBox(const String& message, unsigned style = wxOK, wxWindow* parent = nullptr);
int AppWarningBox(const String& message, unsigned style = wxOK, wxWindow* parent = nullptr);
int AppCustomMessageBox(const String& message, const Icon& icon, const ButtonSpecList& buttons, wxWindow* parent,
                        const String& caption);
int AppCustomMessageBox(const String& message, int iconStyle, const ButtonSpecList& buttons);
int AppDetailedMessageBox(const String& message, const String& details, const Icon& icon, const ButtonSpecList& buttons);
int AppDetailedMessageBox(const String& message, const String& details, int iconStyle, const ButtonSpecList& buttons);
/// The entered text, or an empty String on cancel (the two cannot be told apart).
String AppGetTextFromUser(const String& message, const String& defaultText, const Icon& icon, wxWindow* parent,
                          const String& caption);
String AppGetTextFromUser(const String& message, const String& defaultText, int iconStyle, wxWindow* parent,
                          const String& caption);
/// No log line; text receives the edit's final content whatever the answer.
int EditTextBox(const String& caption, const String& message, String& text, const Icon& icon,
                const ButtonSpecList& buttons);
int ShowCustomBox(const String& message, const Icon& icon, const ButtonSpecList& buttons, wxWindow* parent = nullptr);
int ShowCustomBox(const String& message, int iconStyle, const ButtonSpecList& buttons, wxWindow* parent = nullptr);
/// Inside a scope the options decide; the question goes through AppMessageBox.
bool CheckOverwriteAllowed(const String& path, unsigned options);

/// What to do with a copied file whose destination exists: replace it, keep both, or skip.
class FileExistsPrompt
{
public:
    explicit FileExistsPrompt(const String& destination);

    /// The task dialog that ask shows.
    TaskDialogSpec spec() const;
    int ask(wxWindow* parent);
    /// The path to write for the answer: the copy's for keep-both, the destination for
    /// replace, empty for skip and cancel.
    String chosenPath(int id) const;

    String destination;
    String copyPath;
    String caption;
    String instruction;
    String content;
    bool allowSkip = true;
    Icon icon;
    Icon copyIcon;
    Icon replaceIcon;
    Icon skipIcon;
};

} // namespace msgbox
} // namespace orvo::gui::wx
