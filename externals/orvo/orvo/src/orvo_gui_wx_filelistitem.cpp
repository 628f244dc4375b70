#include "orvo/orvo_gui_wx_filelistitem.h"

#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

const FileInfo& FileListItem::attributes()
{
    if (!m_infoRead)
    {
        m_infoRead = true;
        if (!GetFileInfo(m_path, m_info))
            m_info = FileInfo();
    }
    return m_info;
}

const String& FileListItem::sortKey()
{
    if (m_sortKey.empty())
    {
        String key = GetFileName(name);
        if (key.empty())
            key = name;
        key.MakeLower();
        m_sortKey = isFolder() ? String(L"\t") + key : key;
    }
    return m_sortKey;
}

const String& FileListItem::typeName()
{
    if (m_typeName.empty())
    {
        if (isFolder())
            m_typeName = translate("File folder");
        else
        {
            String extension = GetFileExtension(name);
            if (extension.length() > 1)
                m_typeName = String(String(extension.Mid(1)).Upper()) + String(" ") + translate("File");
            else
                m_typeName = translate("File");
        }
    }
    return m_typeName;
}

} // namespace orvo::gui::wx
