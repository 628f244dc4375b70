#include "orvo/orvo_shellpath.h"

#include "orvo/orvo_filesystem.h"

#include <filesystem>
#include <system_error>

namespace orvo {

namespace shell = platform::shell;

ShellPath::ShellPath() : m_d(new ShellPathPrivate) {}

ShellPath::ShellPath(const ShellNode& node) : m_d(new ShellPathPrivate(node)) {}

ShellPath::ShellPath(const String& pathText) : m_d(new ShellPathPrivate(ShellNode(pathText))) {}

ShellPath ShellPath::fromIdList(const ItemIdList* absolute)
{
    ShellPath p;
    p.m_d->node.setIdList(absolute);
    return p;
}

ShellPath ShellPath::fromPathViaDocuments(const String& pathText)
{
    const String docs = FromUtf8(shell::documentsPath());
    const std::size_t n = docs.length();
    // The documents prefix must end at a separator and name the documents folder itself: names
    // are case-sensitive here, so another letter case is another folder unless it is the same file.
    if (n == 0 || pathText.length() < n || pathText.Left(n).CmpNoCase(docs) != 0 ||
        (pathText.length() > n && pathText[n] != L'/'))
        return ShellPath(pathText);
    if (pathText.Left(n) != docs) {
        std::error_code ec;
        if (!std::filesystem::equivalent(ToUtf8(pathText.Left(n)), ToUtf8(docs), ec))
            return ShellPath(pathText);
    }
    shell::IdList docsList;
    if (shell::Failed(shell::specialFolderLocation(shell::CSIDL_PERSONAL, docsList)))
        return ShellPath(pathText);
    if (pathText.length() == n || pathText.length() == n + 1)
        return fromIdList(docsList.data());
    ShellFolderPtr folder;
    shell::IdList parsed;
    if (shell::Failed(GetShellDesktopFolder()->bindToObject(docsList.data(), folder)) ||
        shell::Failed(folder->parseDisplayName(ToUtf8(pathText.Mid(n + 1)), parsed)))
        return ShellPath(pathText);
    IdListPtr combined(IdListCombine(docsList.data(), parsed.data()));
    return combined ? fromIdList(combined.get()) : ShellPath(pathText);
}

ShellPath ShellPath::fromSpecialFolder(int csidl)
{
    shell::IdList list;
    if (shell::Failed(shell::specialFolderLocation(csidl, list)))
        return ShellPath();
    return fromIdList(list.data());
}

ShellPath ShellPath::network()
{
    return fromSpecialFolder(shell::CSIDL_NETWORK);
}

ShellPath ShellPath::getParent() const
{
    IdListPtr parent(IdListParent(idList()));
    return fromIdList(parent.get());
}

ShellPath ShellPath::getChild(const String& name) const
{
    if (!m_d->node.parentFolder())
        return ShellPath();
    return ShellPath(ShellNode(m_d->node, name));
}

bool ShellPath::equals(const ShellPath& other) const
{
    return m_d.get() == other.m_d.get() || m_d->node.compare(other.m_d->node) == 0;
}

bool ShellPath::isDesktop() const
{
    ShellNode desktop;
    desktop.setDesktop();
    return m_d->node.compare(desktop) == 0;
}

bool ShellPath::isFile() const
{
    std::uint32_t mask = shell::SFGAO_FOLDER | shell::SFGAO_FILESYSTEM;
    if (shell::Failed(m_d->node.getAttributes(mask)))
        return false;
    return (mask & shell::SFGAO_FILESYSTEM) && !(mask & shell::SFGAO_FOLDER);
}

String ShellPath::getPath() const
{
    std::uint32_t mask = shell::SFGAO_FILESYSTEM;
    if (shell::Failed(m_d->node.getAttributes(mask)))
        return String();
    std::string path;
    if (const ItemIdList* abs = idList(); abs && shell::pathFromIdList(abs, path))
        return FromUtf8(path);
    if (isValid() && getParent().equals(network()))
        return nameFor(shell::SHGDN_FORPARSING | shell::SHGDN_INFOLDER);
    return String();
}

String ShellPath::nameFor(std::uint32_t flags) const
{
    String name;
    if (!m_d->node.getDisplayName(flags, name))
        return String();
    return name;
}

String ShellPath::getName() const
{
    return nameFor(shell::SHGDN_NORMAL);
}

String ShellPath::getNameInFolder() const
{
    return nameFor(shell::SHGDN_INFOLDER);
}

String ShellPath::getNameForEditing() const
{
    return nameFor(shell::SHGDN_FOREDITING);
}

String ShellPath::getNameForAddressBar() const
{
    return nameFor(shell::SHGDN_FORADDRESSBAR);
}

ItemIdList* ShellPath::getIdList() const
{
    return IdListClone(idList());
}

void ShellPath::rebind()
{
    m_d = fromIdList(idList()).m_d;
}

int ShellPath::getDepth() const
{
    ShellPath current = *this;
    for (int i = 0; i < kMaxWalkSteps; ++i) {
        if (current.isDesktop())
            return i;
        current = current.getParent();
    }
    throw ShellException(L"ShellPath::getDepth");
}

void ShellPath::getBreadCrumbsReversed(std::vector<ShellPath>& out) const
{
    ShellPath current = *this;
    for (int i = 0; i < kMaxWalkSteps; ++i) {
        out.push_back(current);
        ShellPath parent = current.getParent();
        if (parent.isDesktop() || !parent.node().parentFolder())
            return;
        current = parent;
    }
    throw ShellException(L"ShellPath::getBreadCrumbsReversed");
}

std::vector<ShellPath> ShellPath::getBreadCrumbs() const
{
    std::vector<ShellPath> crumbs;
    getBreadCrumbsReversed(crumbs);
    return std::vector<ShellPath>(crumbs.rbegin(), crumbs.rend());
}

String ShellPath::getDisplayPathAddressBar() const
{
    String text = getNameInFolder();
    ShellPath current = *this;
    for (int i = 0; i < kMaxWalkSteps; ++i) {
        ShellPath parent = current.getParent();
        if (parent.isDesktop() || !parent.node().parentFolder())
            return text;
        text = parent.getNameInFolder() + L"/" + text;
        current = parent;
    }
    throw ShellException(L"ShellPath::getDisplayPathAddressBar");
}

ShellPath ShellPath::rebase(const ShellPath& root) const
{
    const String r = root.getPath();
    if (r.empty())
        return ShellPath();
    std::vector<ShellPath> crumbs;
    try {
        getBreadCrumbsReversed(crumbs);
    } catch (const ShellException&) {
        return ShellPath();
    }
    std::size_t match = crumbs.size();
    for (std::size_t i = 0; i < crumbs.size(); ++i) {
        const String p = crumbs[i].getPath();
        if (!p.empty() && p == r) {
            match = i;
            break;
        }
    }
    if (match == crumbs.size())
        return ShellPath();
    if (match == 0)
        return root;
    ShellPath current = root;
    for (std::size_t i = match; i-- > 0;) {
        current = current.getChild(crumbs[i].getName());
        if (!current.isValid())
            return ShellPath();
    }
    return current;
}

} // namespace orvo
