#include "orvo/orvo_shell.h"

#include "orvo/orvo_filesystem.h"

namespace orvo {

namespace shell = platform::shell;

ShellFolderPtr GetShellDesktopFolder()
{
    return shell::Folder::desktop();
}

bool GetShellDisplayName(const ShellFolderPtr& folder, const ItemIdList* relative, std::uint32_t flags, String& out)
{
    if (!folder || !relative)
        return false;
    std::string name;
    if (IdListCount(relative) < 2 || flags == shell::SHGDN_FORPARSING) {
        if (shell::Failed(folder->getDisplayNameOf(relative, flags, name)))
            return false;
    } else {
        IdListPtr absolute(GetShellAbsoluteIdList(folder, relative));
        ShellFolderPtr parent;
        const ItemIdList* last = nullptr;
        if (!absolute || shell::Failed(shell::bindToParent(absolute.get(), parent, last)) ||
            shell::Failed(parent->getDisplayNameOf(last, flags, name)))
            return false;
    }
    out = FromUtf8(name);
    return true;
}

ItemIdList* GetShellAbsoluteIdList(const ShellFolderPtr& folder, const ItemIdList* relative)
{
    if (!folder || !relative)
        return nullptr;
    if (folder->isDesktop())
        return IdListClone(relative);
    return IdListCombine(folder->idList().data(), relative);
}

String GetShellTypeName(const ItemIdList* absolute)
{
    return absolute ? FromUtf8(shell::typeName(absolute)) : String();
}

std::vector<String> GetShellIcon(const ItemIdList* absolute, std::uint32_t)
{
    std::vector<String> names;
    if (absolute)
        for (const std::string& n : shell::iconNames(absolute))
            names.push_back(FromUtf8(n));
    return names;
}

bool ParseShellPath(const String& text, ItemIdList*& out)
{
    out = nullptr;
    if (text.empty())
        return true;
    const String normal = NormalizePath(text);
    if (normal.empty())
        return false;
    shell::IdList parsed;
    if (shell::Failed(GetShellDesktopFolder()->parseDisplayName(ToUtf8(normal), parsed)))
        return false;
    out = IdListFromBytes(parsed);
    return out != nullptr;
}

} // namespace orvo
