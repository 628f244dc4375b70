#include "orvo/orvo_gui_wx_dirbrowseedit.h"

#include <wx/dirdlg.h>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_textedit.h"

namespace orvo::gui::wx {

DirBrowseEditDropTarget::DirBrowseEditDropTarget(DirBrowseEdit* edit) : m_edit(edit)
{
}

wxDragResult DirBrowseEditDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult)
{
    return wxDragLink;
}

bool DirBrowseEditDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    DirBrowseEdit* edit = m_edit.get();
    if (edit && !files.empty()) {
        std::vector<String> folders;
        for (const wxString& f : files)
            folders.push_back(String(f));
        edit->addFolders(folders);
    }
    return true;
}

DirBrowseEdit::DirBrowseEdit(wxWindow* parent, const String& buttonLabel) : ButtonEdit(parent, String(), buttonLabel)
{
    button()->clicked.connect([this] { browse(); });
    m_dropTarget = new DirBrowseEditDropTarget(this);
    SetDropTarget(m_dropTarget);
}

bool DirBrowseEdit::browse()
{
    const String text = getText();
    const String start = text.empty() ? m_defaultFolder : text;
    const String answer(wxDirSelector(m_message, start, m_style, wxDefaultPosition, this));
    if (answer.empty())
        return false;
    if (m_multiple) {
        addFolders({answer});
    } else {
        setText(answer);
        edit()->editingFinished.emit(getText());
    }
    return true;
}

void DirBrowseEdit::addFolders(const std::vector<String>& folders)
{
    String t;
    if (m_multiple) {
        t = Trim(getText());
        if (!t.empty()) {
            while (!t.empty() && t.Last() == L';')
                t.RemoveLast();
            if (!t.empty())
                t += L';';
        }
        for (std::size_t i = 0; i < folders.size(); ++i) {
            if (i)
                t += L';';
            t += folders[i];
        }
    } else if (!folders.empty()) {
        t = folders.front();
    }
    setText(t);
    edit()->editingFinished.emit(t);
}

std::vector<String> DirBrowseEdit::getFolders() const
{
    // Empty pieces (a trailing ";", ";;") name no folder.
    std::vector<String> folders;
    String piece;
    for (wxUniChar c : getText() + L";") {
        if (c != L';') {
            piece += c;
            continue;
        }
        if (!piece.empty())
            folders.push_back(piece);
        piece.clear();
    }
    return folders;
}

String DirBrowseEdit::getFirstFolder() const
{
    const std::vector<String> folders = getFolders();
    return folders.empty() ? String() : folders.front();
}

} // namespace orvo::gui::wx
