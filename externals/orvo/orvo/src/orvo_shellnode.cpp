#include "orvo/orvo_shellnode.h"

namespace orvo {

namespace shell = platform::shell;

ShellNode::ShellNode(const ShellNode& other)
    : m_parent(other.m_parent), m_relative(IdListClone(other.m_relative)),
      m_absolute(IdListClone(other.m_absolute.load(std::memory_order_acquire)))
{
}

ShellNode& ShellNode::operator=(const ShellNode& other)
{
    if (this != &other) {
        ShellFolderPtr parent = other.m_parent;
        ItemIdList* relative = IdListClone(other.m_relative);
        ItemIdList* absolute = IdListClone(other.m_absolute.load(std::memory_order_acquire));
        clear();
        m_parent = std::move(parent);
        m_relative = relative;
        m_absolute.store(absolute, std::memory_order_release);
    }
    return *this;
}

ShellNode::ShellNode(const String& pathText)
{
    ItemIdList* parsed = nullptr;
    if (ParseShellPath(pathText, parsed) && parsed) {
        m_relative = IdListClone(parsed);
        if (!m_relative) {
            IdListFree(parsed);
            return;
        }
        m_absolute.store(parsed, std::memory_order_release);
        m_parent = GetShellDesktopFolder();
    }
}

ShellNode::ShellNode(const ItemIdList* absolute)
{
    ItemIdList* copy = IdListClone(absolute);
    if (!copy)
        return;
    m_relative = IdListClone(copy);
    if (!m_relative) {
        IdListFree(copy);
        return;
    }
    m_absolute.store(copy, std::memory_order_release);
    m_parent = GetShellDesktopFolder();
}

ShellNode::ShellNode(const ShellNode& parent, const String& childName)
{
    if (!parent.m_parent || !parent.m_relative || childName.empty())
        return;
    ShellFolderPtr folder;
    if (shell::Failed(parent.m_parent->bindToObject(parent.m_relative, folder)))
        return;
    shell::IdList child;
    if (shell::Failed(folder->parseDisplayName(ToUtf8(childName), child)))
        return;
    m_relative = IdListFromBytes(child);
    if (m_relative)
        m_parent = std::move(folder);
}

ShellNode::~ShellNode()
{
    clear();
}

bool ShellNode::setIdList(const ItemIdList* absolute)
{
    clear();
    if (!absolute)
        return false;
    ShellFolderPtr folder;
    const ItemIdList* last = nullptr;
    if (shell::Failed(shell::bindToParent(absolute, folder, last)))
        return false;
    ItemIdList* relative = IdListClone(last);
    ItemIdList* copy = IdListClone(absolute);
    if (!relative || !copy) {
        IdListFree(relative);
        IdListFree(copy);
        return false;
    }
    m_parent = std::move(folder);
    m_relative = relative;
    m_absolute.store(copy, std::memory_order_release);
    return true;
}

bool ShellNode::setDesktop()
{
    clear();
    shell::IdList desktop;
    if (shell::Failed(shell::specialFolderLocation(shell::CSIDL_DESKTOP, desktop)))
        return false;
    ItemIdList* copy = IdListFromBytes(desktop);
    if (!copy)
        return false;
    m_parent = GetShellDesktopFolder();
    m_absolute.store(copy, std::memory_order_release);
    return true;
}

const ItemIdList* ShellNode::getAbsoluteIdList() const
{
    ItemIdList* current = m_absolute.load(std::memory_order_acquire);
    if (current || !m_parent || !m_relative)
        return current;
    ItemIdList* built = GetShellAbsoluteIdList(m_parent, m_relative);
    if (!built)
        return nullptr;
    if (m_absolute.compare_exchange_strong(current, built, std::memory_order_acq_rel))
        return built;
    IdListFree(built); // another thread filled it first
    return current;
}

int ShellNode::compare(const ShellNode& other) const
{
    const ItemIdList* a = getAbsoluteIdList();
    const ItemIdList* b = other.getAbsoluteIdList();
    if (a == b)
        return 0;
    if (!a || !b)
        return a < b ? -1 : 1;
    const ShellFolderPtr desktop = GetShellDesktopFolder();
    return desktop ? desktop->compareIds(a, b) : 0;
}

ShellResult ShellNode::getAttributes(std::uint32_t& mask) const
{
    if (!m_parent || !m_relative)
        return shell::S_FALSE;
    return m_parent->getAttributesOf(m_relative, mask);
}

bool ShellNode::getDisplayName(std::uint32_t flags, String& out) const
{
    return m_parent && GetShellDisplayName(m_parent, m_relative, flags, out);
}

void ShellNode::clear()
{
    m_parent.reset();
    IdListFree(m_relative);
    m_relative = nullptr;
    IdListFree(m_absolute.exchange(nullptr, std::memory_order_acq_rel));
}

ShellResult ShellNode::bindFolder(ShellFolderPtr& out) const
{
    if (!m_parent || !m_relative)
        return platform::shell::S_FALSE;
    return m_parent->bindToObject(m_relative, out);
}

} // namespace orvo
