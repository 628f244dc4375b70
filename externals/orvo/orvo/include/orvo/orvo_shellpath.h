#pragma once
// A shell location as a cheap value: copies share one counted body holding a ShellNode. Every
// operation returns a new value; only the walks up the namespace throw (ShellException).

#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_shellnode.h"

namespace orvo {

class ShellPathPrivate : public RCObject
{
public:
    ShellPathPrivate() = default;
    explicit ShellPathPrivate(const ShellNode& n) : node(n) {}

    ShellNode node;
};

class ShellPath
{
public:
    /// Walks up stop after this many steps.
    static constexpr int kMaxWalkSteps = 256;

    ShellPath();
    explicit ShellPath(const ShellNode& node);
    explicit ShellPath(const String& pathText);

    static ShellPath fromIdList(const ItemIdList* absolute);
    /// A path under the Documents folder goes through it, as the user sees it.
    static ShellPath fromPathViaDocuments(const String& pathText);
    static ShellPath fromSpecialFolder(int csidl);
    static ShellPath network();

    /// The parent of the desktop is the desktop.
    ShellPath getParent() const;
    /// Empty when the child does not exist or this node has no parent folder.
    ShellPath getChild(const String& name) const;

    bool equals(const ShellPath& other) const;
    bool isValid() const
    {
        return m_d->node.isValid();
    }
    bool isEmpty() const
    {
        return m_d->node.isEmpty();
    }
    bool isDesktop() const;
    bool isFile() const;

    /// The file-system path, "//server" for a network computer, empty for virtual folders.
    String getPath() const;
    String getName() const;
    String getNameInFolder() const;
    String getNameForEditing() const;
    String getNameForAddressBar() const;
    /// A copy the caller frees (IdListFree).
    ItemIdList* getIdList() const;
    const ItemIdList* idList() const
    {
        return m_d->node.getAbsoluteIdList();
    }
    void rebind();

    /// 0 for the desktop.
    int getDepth() const;
    /// The location first, up to the child of the desktop; the desktop alone for itself.
    void getBreadCrumbsReversed(std::vector<ShellPath>& out) const;
    std::vector<ShellPath> getBreadCrumbs() const;
    /// The in-folder names from below the desktop down to the location, joined by '/'.
    String getDisplayPathAddressBar() const;
    /// This location reached from root's route; empty when root is not an ancestor by path.
    ShellPath rebase(const ShellPath& root) const;

    const ShellNode& node() const
    {
        return m_d->node;
    }

private:
    explicit ShellPath(RCPtr<ShellPathPrivate> d) : m_d(std::move(d)) {}
    String nameFor(std::uint32_t flags) const;

    RCPtr<ShellPathPrivate> m_d;
};

} // namespace orvo
