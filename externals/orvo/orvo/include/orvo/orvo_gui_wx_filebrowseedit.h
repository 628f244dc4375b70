#pragma once
// A file path edit with a browse button that runs the system file chooser, accepts a file
// dropped from the desktop and can offer a drop-down menu of recently used files. The control
// keeps the last folder and filter for as long as it lives; its fileNameSetting and
// directorySetting keep the last file and folder from one program run to the next.

#include <wx/dnd.h>

#include <memory>
#include <vector>

#include "orvo/orvo_gui_wx_buttonedit.h"
#include "orvo/orvo_gui_wx_filedialog.h"
#include "orvo/orvo_signal.h"

class wxMenu;

namespace orvo {
class SettingsProperty;
}

namespace orvo::gui::wx {

/// Shows a link pointer over the control and hands on the first file dropped.
class FileBrowseEditDropTarget : public wxFileDropTarget
{
public:
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

    Signal<const String&> dropped;
};

class AbstractFileBrowseEdit : public ButtonEdit
{
public:
    AbstractFileBrowseEdit(wxWindow* parent, const String& buttonLabel);
    ~AbstractFileBrowseEdit() override;

    virtual String path() const;
    /// Runs the chooser; true when the user pressed OK.
    virtual bool browse();

    /// Shows the path, unless requireFilterExtension refuses it (pathRejected).
    void setPath(const String& path);
    void clear();
    void notifyChanged();
    void setHistory(const std::vector<String>& history);
    void onHistoryClicked();
    /// The history as the menu shows it, each entry choosing itself.
    std::unique_ptr<wxMenu> historyMenu();

    void setMessage(const String& message)
    {
        m_options.message = message;
    }
    void setDirectory(const String& folder)
    {
        m_options.directory = folder;
    }
    const String& directory() const
    {
        return m_options.directory;
    }
    void setFilterPattern(const String& pattern)
    {
        m_options.filterPattern = pattern;
    }
    void setWildcard(const String& wildcard)
    {
        m_options.wildcard = wildcard;
    }
    void setStyle(long style)
    {
        m_options.style = style;
    }
    FileChooserOptions& options()
    {
        return m_options;
    }
    Button* historyButton() const
    {
        return m_historyButton;
    }
    FileBrowseEditDropTarget* dropTarget() const
    {
        return m_dropTarget;
    }

    /// The property must not outlive the control; one that does reads empty.
    std::shared_ptr<SettingsProperty> fileNameSetting(const String& key);
    std::shared_ptr<SettingsProperty> directorySetting(const String& key);

    std::shared_ptr<Signal<const String&>> pathChanged;
    std::shared_ptr<Signal<const String&>> pathRejected;
    /// The edit shows only the file name; a bare typed name is joined to the directory.
    bool showFileNameOnly = false;
    /// A path whose extension is not the filter pattern's is refused.
    bool requireFilterExtension = false;

protected:
    void onTextChanged(const String& text);

private:
    bool show(const String& path);
    void onDropped(const String& file);

    FileChooserOptions m_options;
    FileBrowseEditDropTarget* m_dropTarget = nullptr;
    Button* m_historyButton = nullptr;
    std::vector<String> m_history;
};

class FileBrowseEdit : public AbstractFileBrowseEdit
{
public:
    FileBrowseEdit(wxWindow* parent, const String& buttonLabel);
};

} // namespace orvo::gui::wx
