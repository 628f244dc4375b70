#pragma once
// One entry of a folder listing. The list worker fills the name, path, sort key, type name
// and file information while it lists, so the GUI thread never waits on the file system for a
// row; the icon is made on the GUI thread on first request.

#include <cstdint>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class FileListItem
{
public:
    FileListItem() = default;
    FileListItem(const String& name, const String& path) : name(name), m_path(path) {}

    bool isFolder()
    {
        return (attributes().attributes & 0x10u) != 0;
    }
    /// The item's file-system path.
    const String& path() const
    {
        return m_path;
    }
    /// Read from the file system on first use unless the lister gave them.
    const FileInfo& attributes();
    void setAttributes(const FileInfo& info)
    {
        m_info = info;
        m_infoRead = true;
    }
    /// The file-name part of the name, lower-cased, after a tab for a folder so that folders
    /// sort before files.
    const String& sortKey();
    /// "File folder" for a folder, else the upper-cased extension and " File" ("File" without one).
    const String& typeName();

    String name;
    std::int32_t iconIndex = -1;
    Icon icon;
    bool iconMade = false;
    /// Filled by the model: where the icon came from.
    String iconLocation;

private:
    String m_path;
    String m_sortKey;
    String m_typeName;
    FileInfo m_info;
    bool m_infoRead = false;
};

} // namespace orvo::gui::wx
