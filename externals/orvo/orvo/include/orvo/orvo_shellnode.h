#pragma once
// One shell item: the folder that holds it, its id relative to that folder, and its absolute
// id list, built on first request. A node is valid when the absolute list can be obtained.

#include <atomic>
#include <cstdint>

#include "orvo/orvo_shell.h"

namespace orvo {

class ShellNode
{
public:
    ShellNode() = default;
    ShellNode(const ShellNode& other);
    ShellNode& operator=(const ShellNode& other);
    /// Empty when the text does not parse.
    explicit ShellNode(const String& pathText);
    explicit ShellNode(const ItemIdList* absolute);
    /// The child of parent named name (a display name or a relative path); empty on failure.
    ShellNode(const ShellNode& parent, const String& childName);
    virtual ~ShellNode();

    bool setIdList(const ItemIdList* absolute);
    bool setDesktop();
    /// Thread-safe: one body's node may be filled by several threads at once.
    const ItemIdList* getAbsoluteIdList() const;
    bool isValid() const
    {
        return getAbsoluteIdList() != nullptr;
    }
    bool isEmpty() const
    {
        return !m_parent && !m_relative && !m_absolute.load(std::memory_order_acquire);
    }
    /// 0 means the same location.
    int compare(const ShellNode& other) const;
    /// S_FALSE without a parent folder or relative id.
    ShellResult getAttributes(std::uint32_t& mask) const;
    bool getDisplayName(std::uint32_t flags, String& out) const;
    /// Binds the item to its folder through the parent folder; S_FALSE without binding when the
    /// node lacks a parent folder or a relative id.
    ShellResult bindFolder(ShellFolderPtr& out) const;
    void clear();

    const ShellFolderPtr& parentFolder() const
    {
        return m_parent;
    }
    const ItemIdList* relativeId() const
    {
        return m_relative;
    }

private:
    ShellFolderPtr m_parent;
    ItemIdList* m_relative = nullptr;
    mutable std::atomic<ItemIdList*> m_absolute{nullptr};
};

} // namespace orvo
