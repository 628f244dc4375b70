#pragma once
// Context menus of the file browser: the usual file actions of selected items (open, cut, copy,
// move to trash, rename) and a folder's Paste, Paste Shortcut and New menu, over the file
// system and the toolkit's clipboard (file lists as text/uri-list, with the cut mark the
// desktop's file managers use). Differs: no shell extensions, no Properties sheet.

#include <functional>
#include <memory>
#include <vector>

#include "orvo/orvo_shellnode.h"

class wxMenu;
class wxPoint;
class wxWindow;

namespace orvo {

class IRename;

enum : int
{
    kShellCommandFirst = 1,
    kShellCommandLast = 30000,
    kCommandProperties = 30002,
    kCommandPaste = 30003,
    kCommandPasteShortcut = 30004,
};

enum : unsigned
{
    CMF_NORMAL = 0x0,
    CMF_EXPLORE = 0x4,
    CMF_CANRENAME = 0x10,
};

enum : unsigned
{
    PasteEffectCopy = 1,
    PasteEffectMove = 2,
    PasteEffectLink = 4,
};

/// The verbs offered for some items of one folder, or (for a folder) its New menu.
class ShellContextMenu
{
public:
    static std::unique_ptr<ShellContextMenu> forItems(ShellFolderPtr folder, std::vector<String> paths);
    static std::unique_ptr<ShellContextMenu> newMenu(const String& folderPath);
    ~ShellContextMenu();

    /// Inserts the entries at position with commands first + offset (at most last); the number
    /// of commands, or a failure.
    ShellResult queryContextMenu(wxMenu& menu, int position, int first, int last, unsigned flags);
    /// The verb of a command offset; empty when there is none.
    String getCommandString(int offset) const;
    ShellResult invokeCommand(wxWindow* window, int offset);
    /// Also the verbs the menu does not show: "paste" and "pastelink" paste into a folder item.
    ShellResult invokeVerb(wxWindow* window, const String& verb);

    const std::vector<String>& paths() const
    {
        return m_paths;
    }

private:
    struct Verb
    {
        String verb;
        String text;
    };
    ShellContextMenu() = default;

    bool m_isNewMenu = false;
    std::vector<String> m_paths;
    std::vector<Verb> m_verbs;
};

/// The menu of the items (relative ids of the folder); version is 3 as for the richest menu.
ShellResult GetContextMenu(const ShellFolderPtr& folder, const std::vector<const ItemIdList*>& ids,
                           std::unique_ptr<ShellContextMenu>& out, int& version);
/// True when a command was carried out (the caller lists the folder again).
bool ShowItemContextMenu(wxWindow* window, const ShellFolderPtr& folder, const std::vector<const ItemIdList*>& ids,
                         const wxPoint& screen, IRename* rename, int row);
bool ShowFolderBackgroundMenu(wxWindow* window, const ShellNode& folder, const wxPoint& screen);
bool InvokeFolderVerb(wxWindow* window, const ShellNode& folder, const String& verb, const wxPoint& screen);
bool CreateNewMenu(const ShellNode& folder, std::unique_ptr<ShellContextMenu>& out);
unsigned GetPasteEffects(const ShellNode& folder);
/// The folder that drops and pastes go into: a writable file-system folder.
bool GetFolderDropTarget(const ShellNode& folder, String& path);

/// Shows a menu at a screen point and answers the chosen command (0 or less for none); tests
/// replace it, an empty one restores the toolkit's own tracking.
using ContextMenuTracker = std::function<int(wxWindow* window, wxMenu& menu, const wxPoint& screen)>;
void SetContextMenuTracker(ContextMenuTracker tracker);

} // namespace orvo
