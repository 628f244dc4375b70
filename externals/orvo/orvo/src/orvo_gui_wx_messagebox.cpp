#include "orvo/orvo_gui_wx_messagebox.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>
#include <wx/utils.h>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_customdialog.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_labeldivider.h"
#include "orvo/orvo_gui_wx_richtextedit.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_messageboxstyle.h"
#include "orvo/orvo_uniquecopypath.h"

namespace orvo::gui::wx {

namespace {

constexpr unsigned kButtonBits = wxYES | wxOK | wxNO | wxCANCEL | wxAPPLY | wxCLOSE | wxHELP | wxFORWARD | wxBACKWARD |
                                 wxRESET | wxMORE | wxSETUP;

wxWindow* topWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxWindow* prepare(wxWindow* parent)
{
    if (App* app = App::instance())
        app->dismissSplash();
    return parent ? parent : topWindow();
}

void centre(wxDialog* dialog)
{
    if (dialog->GetParent())
        dialog->CentreOnParent(wxBOTH);
    else
        dialog->CentreOnScreen(wxBOTH);
}

// Shows a heap dialog modally and destroys it unless something else already did.
int showAndDestroy(CustomDialog* dialog)
{
    GuardedPtr<CustomDialog> guard(dialog);
    const int result = dialog->ShowModal();
    if (CustomDialog* alive = guard.get())
        alive->Destroy();
    return result;
}

} // namespace

Icon MessageBoxIcon(int iconStyle)
{
    wxArtID art = wxART_WARNING;
    if (iconStyle == wxICON_ERROR)
        art = wxART_ERROR;
    else if (iconStyle == wxICON_QUESTION)
        art = wxART_QUESTION;
    else if (iconStyle == wxICON_INFORMATION)
        art = wxART_INFORMATION;
    return Icon(wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX));
}

namespace msgbox {

int AppMessageBox(const String& message, unsigned style, wxWindow* parent)
{
    const StyleLogLine line = StyleLog(style);
    logging::log(line.level, String(line.prefix) + message);
    // A box needs a way out: without any button bit it offers OK.
    if (!(style & kButtonBits))
        style |= wxOK;

    if (!App::isDarkTheme())
    {
        parent = prepare(parent);
        wxMessageDialog dialog(parent, message, AppTitle(), long(style));
        wxWindowDisabler disabler(parent);
        return dialog.ShowModal();
    }

    ButtonSpecList buttons;
    for (const StyleButton& b : StyleButtons(style))
        buttons.emplace_back(b.id, StockButtonLabel(b.id), b.isDefault ? ButtonSpec::kDefault : 0,
                             wxALIGN_RIGHT);
    const std::string iconName = StyleIconName(style);
    const Icon icon = iconName.empty() ? Icon() : FindThemedPng(iconName);
    return AppCustomMessageBox(message, icon, buttons, parent, AppTitle());
}

int AppErrorBox(const String& message, unsigned style, wxWindow* parent)
{
    if (NonInteractiveDepth() != 0)
    {
        SetLastNonInteractiveMessage(message);
        return wxID_CANCEL;
    }
    return AppMessageBox(message, style | wxICON_ERROR, parent);
}

int AppWarningBox(const String& message, unsigned style, wxWindow* parent)
{
    if (NonInteractiveDepth() != 0)
    {
        SetLastNonInteractiveMessage(message);
        return wxID_CANCEL;
    }
    return AppMessageBox(message, style | wxICON_WARNING, parent);
}

int AppCustomMessageBox(const String& message, const Icon& icon, const ButtonSpecList& buttons, wxWindow* parent,
                        const String& caption)
{
    logging::logInfo(String(L"AppCustomMessageBox: ") + caption + L": " + message);
    parent = prepare(parent);
    auto* dialog = new CustomDialog(parent, BoxCaption(caption, AppTitle()), message);
    dialog->useMessageBoxLook();
    dialog->setIcon(icon);
    dialog->addButtons(buttons);
    centre(dialog);
    return showAndDestroy(dialog);
}

int AppCustomMessageBox(const String& message, int iconStyle, const ButtonSpecList& buttons)
{
    return AppCustomMessageBox(message, MessageBoxIcon(iconStyle), buttons, nullptr, String());
}

int AppDetailedMessageBox(const String& message, const String& details, const Icon& icon, const ButtonSpecList& buttons)
{
    logging::logInfo(String(L"AppDetailedMessageBox: ") + message);
    wxWindow* parent = prepare(nullptr);
    auto* dialog = new CustomDialog(parent, AppTitle(), message);
    dialog->setIcon(icon);
    if (!details.empty())
    {
        dialog->beginRow(1, wxEXPAND | wxALL);
        dialog->addWindow(new RichTextEdit(dialog, details, wxTE_READONLY | wxTE_MULTILINE), 1, wxEXPAND | wxALL, 5);
    }
    dialog->addButtons(buttons);
    dialog->fitOnShow = false;
    dialog->SetSize(ScaleSize(dialog, 540, 320));
    centre(dialog);
    return showAndDestroy(dialog);
}

int AppDetailedMessageBox(const String& message, const String& details, int iconStyle, const ButtonSpecList& buttons)
{
    return AppDetailedMessageBox(message, details, MessageBoxIcon(iconStyle), buttons);
}

String AppGetTextFromUser(const String& message, const String& defaultText, const Icon& icon, wxWindow* parent,
                          const String& caption)
{
    parent = prepare(parent);
    auto* dialog = new CustomDialog(parent, BoxCaption(caption, AppTitle()), message);
    if (!icon.isEmpty())
        dialog->setIcon(icon);
    dialog->beginRow(1, wxEXPAND | wxALL);
    auto* edit = new TextEdit(dialog, defaultText);
    dialog->addWindow(edit, 1, wxALL, 5);
    dialog->beginRow(0, wxEXPAND | wxALL);
    dialog->addStretchSpacer();
    dialog->beginRow(0, wxEXPAND | wxALL);
    dialog->addWindow(new LabelDivider(dialog, String()), 1, wxALL, 0);
    dialog->addButton(wxID_OK, String(), ButtonSpec::kDefault, 0x900);
    dialog->addButton(wxID_CANCEL, String(), 0, 0x900);

    GuardedPtr<TextEdit> guardedEdit(edit);
    MessageDelegateServer::instance().post(makeMessageDelegate([guardedEdit] {
        if (TextEdit* e = guardedEdit.get())
        {
            e->SetFocus();
            e->SelectAll();
        }
    }));
    GuardedPtr<CustomDialog> guardedDialog(dialog);
    edit->Bind(wxEVT_TEXT_ENTER, [guardedDialog](wxCommandEvent& event) {
        event.Skip();
        if (CustomDialog* d = guardedDialog.get())
            d->accept();
    });

    const int result = dialog->ShowModal();
    String text;
    if (guardedDialog && result == wxID_OK && guardedEdit)
        text = String(guardedEdit->GetValue());
    if (CustomDialog* alive = guardedDialog.get())
        alive->Destroy();
    return text;
}

String AppGetTextFromUser(const String& message, const String& defaultText, int iconStyle, wxWindow* parent,
                          const String& caption)
{
    return AppGetTextFromUser(message, defaultText, MessageBoxIcon(iconStyle), parent, caption);
}

int EditTextBox(const String& caption, const String& message, String& text, const Icon& icon, const ButtonSpecList& buttons)
{
    CustomDialog dialog(topWindow(), caption, message);
    dialog.setIcon(icon);
    dialog.beginRow(0, wxEXPAND | wxALL);
    auto* edit = new TextEdit(&dialog, text);
    edit->SelectAll();
    dialog.addWindow(edit, 1, wxEXPAND | wxALL, 5);
    dialog.addButtons(buttons);
    edit->Bind(wxEVT_TEXT_ENTER, [&dialog](wxCommandEvent& event) {
        event.Skip();
        dialog.accept();
    });
    edit->SetFocus();
    const int result = dialog.ShowModal();
    text = String(edit->GetValue());
    return result;
}

int ShowCustomBox(const String& message, const Icon& icon, const ButtonSpecList& buttons, wxWindow* parent)
{
    return ShowCustomDialog(message, icon, buttons, parent);
}

int ShowCustomBox(const String& message, int iconStyle, const ButtonSpecList& buttons, wxWindow* parent)
{
    return ShowCustomDialog(message, MessageBoxIcon(iconStyle), buttons, parent);
}

bool CheckOverwriteAllowed(const String& path, unsigned options)
{
    return CheckOverwriteAllowed(path, options, [](const String& question) {
        return AppMessageBox(question, wxYES_NO | wxICON_QUESTION, nullptr) == wxID_YES;
    });
}

FileExistsPrompt::FileExistsPrompt(const String& destinationPath)
    : destination(destinationPath)
    , copyPath(UniqueCopyPath(destinationPath))
    , caption(AppTitle())
    , instruction(translate(L"The destination file already exists"))
    , content(GetFileName(destinationPath))
{
}

TaskDialogSpec FileExistsPrompt::spec() const
{
    TaskDialogSpec s;
    s.caption = caption;
    s.icon = icon;
    s.mainInstruction = instruction;
    s.content = content;
    s.commandLinks.emplace_back(wxID_REPLACE, translate(L"Replace the file in the destination"), ButtonSpec::kDefault,
                                0x900, replaceIcon, translate(L"The existing file will be overwritten."));
    s.commandLinks.emplace_back(wxID_COPY, translate(L"Keep both files"), 0, 0x900, copyIcon,
                                String(translate(L"The copied file will be called \"%0\".")).arg(GetFileName(copyPath)).str());
    if (allowSkip)
        s.commandLinks.emplace_back(wxID_IGNORE, translate(L"Skip this file"), ButtonSpec::kDefault, 0x900, skipIcon);
    s.buttons.emplace_back(wxID_CANCEL, translate(L"Cancel"), 0, 0x900);
    return s;
}

int FileExistsPrompt::ask(wxWindow* parent)
{
    auto* dialog = new TaskDialog(parent, spec());
    GuardedPtr<TaskDialog> guard(dialog);
    const int result = dialog->ShowModal();
    if (TaskDialog* alive = guard.get())
        alive->Destroy();
    return result;
}

String FileExistsPrompt::chosenPath(int id) const
{
    if (id == wxID_COPY)
        return copyPath;
    if (id == wxID_REPLACE)
        return destination;
    return String();
}

} // namespace msgbox
} // namespace orvo::gui::wx
