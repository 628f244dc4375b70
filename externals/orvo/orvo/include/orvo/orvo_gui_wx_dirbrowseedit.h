#pragma once
// A folder edit with a browse button that runs the system folder chooser and accepts folders
// dropped from the desktop. In multiple mode the text is a list of folders separated by ";"
// and chosen or dropped folders are appended.

#include <wx/dnd.h>

#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_buttonedit.h"

namespace orvo::gui::wx {

class DirBrowseEdit;

class DirBrowseEditDropTarget : public wxFileDropTarget
{
public:
    explicit DirBrowseEditDropTarget(DirBrowseEdit* edit);
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    GuardedPtr<DirBrowseEdit> m_edit;
};

class DirBrowseEdit : public ButtonEdit
{
public:
    DirBrowseEdit(wxWindow* parent, const String& buttonLabel);

    /// Runs the folder chooser; false when the user cancelled.
    bool browse();
    void addFolders(const std::vector<String>& folders);
    std::vector<String> getFolders() const;
    String getFirstFolder() const;

    void setMessage(const String& message)
    {
        m_message = message;
    }
    void setDefaultFolder(const String& folder)
    {
        m_defaultFolder = folder;
    }
    void setStyle(long style)
    {
        m_style = style;
    }
    void setMultiple(bool multiple)
    {
        m_multiple = multiple;
    }
    bool multiple() const
    {
        return m_multiple;
    }
    DirBrowseEditDropTarget* dropTarget() const
    {
        return m_dropTarget;
    }

private:
    String m_message;
    String m_defaultFolder;
    long m_style = 0;
    bool m_multiple = false;
    DirBrowseEditDropTarget* m_dropTarget = nullptr;
};

} // namespace orvo::gui::wx
