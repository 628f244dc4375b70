#include "orvo/orvo_gui_filetreemodel.h"

#include <wx/artprov.h>
#include <wx/utils.h>

#include <vector>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_filetreemodelprivate.h"
#include "orvo/orvo_gui_shellcontextmenu.h"
#include "orvo/orvo_shell.h"
#include "orvo/orvo_variant.h"
#include "orvo/platform/drivetype.h"
#include "orvo/platform/shell.h"

namespace orvo {

namespace {

namespace sh = platform::shell;

/// The first of the location's theme icons that the toolkit has, at 16 pixels.
gui::wx::Icon smallIcon(const ItemIdList* absolute, bool open)
{
    std::vector<String> names = GetShellIcon(absolute, 0);
    if (open)
        names.insert(names.begin(), "folder-open");
    names.push_back("folder");
    for (const String& name : names)
    {
        const wxBitmap bitmap = wxArtProvider::GetBitmap(name, wxART_MENU, wxSize(16, 16));
        if (bitmap.IsOk())
            return gui::wx::Icon::fromBitmap(bitmap);
    }
    const wxBitmap fallback = wxArtProvider::GetBitmap(open ? wxART_FOLDER_OPEN : wxART_FOLDER, wxART_MENU, wxSize(16, 16));
    return fallback.IsOk() ? gui::wx::Icon::fromBitmap(fallback) : gui::wx::Icon();
}

/// The folder a node stands for: the desktop folder for the root, else bound through its
/// parent; null when it cannot be bound.
ShellFolderPtr bindFolder(const ShellNode& node)
{
    const ItemIdList* absolute = node.getAbsoluteIdList();
    if (absolute && IdListCount(absolute) == 0)
        return GetShellDesktopFolder();
    ShellFolderPtr folder;
    if (node.bindFolder(folder) != sh::S_OK)
        return nullptr;
    return folder;
}

} // namespace

FileTreeModelNodeTraits::FileTreeModelNodeTraits()
{
    auto& name = addColumn("Name");
    name.text = [](const FileTreeModelData& d) { return d.name; };
    name.dataByRole[10] = [](const FileTreeModelData& d) { return Variant(d.icon); };
    name.dataByRole[11] = [](const FileTreeModelData& d) { return Variant(d.openIcon); };
}

FileTreeModel::FileTreeModel(wxWindow* owner)
    : gui::wx::BitmapGridCellRenderer(16), m_owner(owner), m_d(std::make_unique<FileTreeModelPrivate>(this))
{
    // The model's own count decides its life: grids holding it as their renderer never drop the
    // renderer count to zero.
    gui::wx::BitmapGridCellRenderer::addRef();
    FileTreeModelData desktop;
    desktop.node.setDesktop();
    desktop.node.getDisplayName(sh::SHGDN_NORMAL, desktop.name);
    desktop.icon = smallIcon(desktop.node.getAbsoluteIdList(), false);
    desktop.openIcon = smallIcon(desktop.node.getAbsoluteIdList(), true);
    root()->insertChild(-1, new Node(desktop));
}

FileTreeModel::~FileTreeModel() = default;

FileTreeModel::Node* FileTreeModel::desktop() const
{
    return root()->child(0);
}

ShellPath FileTreeModel::pathOfNode(const Node* node) const
{
    return node ? ShellPath(node->value.node) : ShellPath();
}

ShellPath FileTreeModel::pathOfIndex(const ModelIndex& index) const
{
    return pathOfNode(node(index));
}

int FileTreeModel::rowCount(const ModelIndex& parent) const
{
    if (parent.row() < 0)
        return root()->childCount();
    Node* n = node(parent);
    if (!n)
        return 0;
    if (!n->value.populated)
        const_cast<FileTreeModel*>(this)->listChildren(n, false);
    return n->childCount();
}

bool FileTreeModel::hasChildren(const ModelIndex& index) const
{
    if (index.row() < 0)
        return true;
    const Node* n = node(index);
    return n && (!n->value.populated || n->childCount() > 0);
}

bool FileTreeModel::isExpandable(const ModelIndex& index) const
{
    return hasChildren(index);
}

Variant FileTreeModel::data(const ModelIndex& index, int role) const
{
    const Node* n = node(index);
    if (n && (role == 10 || role == 11))
        return m_traits.value(n->value, index, role);
    return TTreeModel<FileTreeModelNodeTraits>::data(index, role);
}

std::uint32_t FileTreeModel::flags(const ModelIndex& index) const
{
    // Selectable and enabled; names are not edited here.
    return node(index) ? 3u : 0u;
}

void FileTreeModel::listChildren(Node* node, bool refresh)
{
    wxBusyCursor busy;
    const ShellFolderPtr folder = bindFolder(node->value.node);
    if (!folder)
    {
        node->value.populated = true;
        return;
    }
    std::vector<sh::IdList> children;
    if (sh::Failed(folder->enumObjects(sh::SHCONTF_FOLDERS, children)))
    {
        node->value.populated = true;
        return;
    }
    if (refresh)
        for (int i = 0; i < node->childCount(); ++i)
            node->child(i)->value.mark = false;
    node->value.populated = true;
    const ItemIdList* base = node->value.node.getAbsoluteIdList();
    for (const sh::IdList& child : children)
    {
        std::uint32_t mask = sh::SFGAO_FOLDER | sh::SFGAO_FILESYSANCESTOR;
        if (sh::Failed(folder->getAttributesOf(child.data(), mask)) ||
            (mask & (sh::SFGAO_FOLDER | sh::SFGAO_FILESYSANCESTOR)) != (sh::SFGAO_FOLDER | sh::SFGAO_FILESYSANCESTOR))
            continue;
        std::string name;
        if (sh::Failed(folder->getDisplayNameOf(child.data(), sh::SHGDN_INFOLDER, name)))
            break;
        FileTreeModelData value;
        value.name = FromUtf8(name);
        const IdListPtr absolute(IdListCombine(base, child.data()));
        if (!absolute || !value.node.setIdList(absolute.get()))
            continue;
        value.icon = smallIcon(absolute.get(), false);
        value.openIcon = smallIcon(absolute.get(), true);
        Node* found = nullptr;
        if (refresh)
            for (int i = 0; i < node->childCount() && !found; ++i)
                if (node->child(i)->value.node.compare(value.node) == 0)
                    found = node->child(i);
        if (found)
        {
            value.populated = found->value.populated;
            value.expandable = found->value.expandable;
            found->value = value;
            found->value.mark = true;
            if (found->value.populated)
                listChildren(found, true);
            continue;
        }
        value.mark = true;
        Node* added = new Node(value);
        node->insertChild(-1, added, this);
        // Waits for the sub-folder check; the first addition schedules the batch.
        m_d->enqueue(added);
    }
    if (refresh)
        for (int i = node->childCount() - 1; i >= 0; --i)
            if (!node->child(i)->value.mark)
            {
                m_d->forget(node->child(i));
                node->removeChild(i, this);
            }
    m_d->postChanged();
}

bool FileTreeModel::checkSubfolders(TreeModelNode* treeNode)
{
    Node* n = static_cast<Node*>(treeNode);
    if (n->value.populated || !n->isWithin(root()))
        return false;
    const ShellFolderPtr folder = bindFolder(n->value.node);
    std::uint32_t mask = sh::SFGAO_HASSUBFOLDER | sh::SFGAO_FILESYSTEM | sh::SFGAO_FILESYSANCESTOR;
    if (!folder || sh::Failed(n->value.node.getAttributes(mask)) || !(mask & sh::SFGAO_FILESYSANCESTOR))
        return false;
    if (!(mask & sh::SFGAO_HASSUBFOLDER))
        n->value.populated = true;
    else if (mask & sh::SFGAO_FILESYSTEM)
    {
        const String path = ShellPath(n->value.node).getPath();
        if (!path.empty() && !IsUncPath(path) && platform::driveTypeOf(ToUtf8(path)) == platform::DriveKind::Fixed)
        {
            // Only a fixed drive is asked: network and removable folders keep the shell's answer.
            std::vector<sh::IdList> children;
            bool any = false;
            if (!sh::Failed(folder->enumObjects(sh::SHCONTF_FOLDERS, children)))
                for (const sh::IdList& child : children)
                {
                    std::uint32_t m = sh::SFGAO_FOLDER | sh::SFGAO_FILESYSANCESTOR;
                    if (!sh::Failed(folder->getAttributesOf(child.data(), m)) &&
                        (m & (sh::SFGAO_FOLDER | sh::SFGAO_FILESYSANCESTOR)) ==
                            (sh::SFGAO_FOLDER | sh::SFGAO_FILESYSANCESTOR))
                    {
                        any = true;
                        break;
                    }
                }
            if (!any)
                n->value.populated = true;
        }
    }
    if (n->value.populated)
        n->value.expandable = false;
    return n->value.populated;
}

FileTreeModel::Node* FileTreeModel::findNodeForPath(const ShellPath& path) const
{
    Node* current = desktop();
    if (!current || current->childCount() == 0)
        return current;
    std::vector<ShellPath> crumbs;
    try
    {
        crumbs = path.getBreadCrumbs();
    }
    catch (const ShellException&)
    {
        return current;
    }
    for (const ShellPath& crumb : crumbs)
    {
        if (crumb.isDesktop())
            continue;
        const String name = crumb.getName();
        Node* next = nullptr;
        for (int i = 0; i < current->childCount() && !next; ++i)
            if (current->child(i)->value.name == name)
                next = current->child(i);
        if (!next)
            break;
        current = next;
    }
    return current;
}

bool FileTreeModel::showContextMenu(const ModelIndex& index, wxWindow* window, const wxPoint& screen)
{
    const Node* n = node(index);
    if (!n || !ShowFolderBackgroundMenu(window, n->value.node, screen))
        return false;
    refresh();
    return true;
}

void FileTreeModel::refresh()
{
    if (Node* d = desktop())
        listChildren(d, true);
}

} // namespace orvo
