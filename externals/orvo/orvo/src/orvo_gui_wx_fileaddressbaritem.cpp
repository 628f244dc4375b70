#include "orvo/orvo_gui_wx_fileaddressbaritem.h"

#include "orvo/orvo_gui_wx_abstractmodelgrid.h"
#include "orvo/orvo_gui_wx_fileaddressbar.h"
#include "orvo/orvo_gui_wx_gridcellrenderinfo.h"

#include <wx/artprov.h>
#include <wx/dc.h>

#include <algorithm>

namespace orvo::gui::wx {

namespace {

constexpr int kIconSize = 16;

// The row of the model behind a grid cell, through whatever proxies the grid shows it with.
template <class ModelT>
const FileAddressBarItem* cellItem(const GuardedPtr<Model>& model, const GridCellRenderInfo& info)
{
    auto* target = static_cast<ModelT*>(model.get());
    auto* grid = dynamic_cast<AbstractModelGrid*>(info.grid);
    if (!target || !grid || !grid->model())
        return nullptr;
    const ModelIndex index = grid->model()->mapIndexToModel(grid->indexFor(info.row, info.column), target);
    if (index.row() < 0 || index.row() >= target->count())
        return nullptr;
    return &target->item(index.row());
}

} // namespace

FileAddressBarItem::FileAddressBarItem(const ItemIdList* pidl) : m_pidl(IdListClone(pidl)), m_threadId(std::this_thread::get_id())
{
}

FileAddressBarItem::FileAddressBarItem(const FileAddressBarItem& other)
    : m_pidl(IdListClone(other.m_pidl.get())), m_threadId(other.m_threadId), m_node(other.m_node), m_icon(other.m_icon),
      m_label(other.m_label), m_depth(other.m_depth)
{
}

FileAddressBarItem& FileAddressBarItem::operator=(const FileAddressBarItem& other)
{
    if (this != &other) {
        m_pidl.reset(IdListClone(other.m_pidl.get()));
        m_threadId = other.m_threadId;
        m_node = other.m_node;
        m_icon = other.m_icon;
        m_label = other.m_label;
        m_depth = other.m_depth;
    }
    return *this;
}

const ShellPath& FileAddressBarItem::node() const
{
    const std::thread::id here = std::this_thread::get_id();
    if (m_threadId != here || !m_node.isValid()) {
        m_node = ShellPath::fromIdList(m_pidl.get());
        m_threadId = here;
    }
    return m_node;
}

void FileAddressBarItem::loadIcon()
{
    for (const String& name : GetShellIcon(m_pidl.get())) {
        const wxBitmap bitmap = wxArtProvider::GetBitmap(name, wxART_MENU, wxSize(kIconSize, kIconSize));
        if (bitmap.IsOk()) {
            m_icon = bitmap;
            return;
        }
    }
}

const String& FileAddressBarItem::label() const
{
    if (m_label.empty())
        m_label = node().getNameInFolder();
    return m_label;
}

String FileAddressBarItem::pathText() const
{
    const String path = node().getPath();
    return path.empty() ? node().getName() : path;
}

int FileAddressBarItem::depth() const
{
    if (m_depth < 0)
        m_depth = static_cast<int>(IdListCount(m_pidl.get()));
    return m_depth;
}

void SortAddressBarItems(std::vector<FileAddressBarItem>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const FileAddressBarItem& a, const FileAddressBarItem& b) {
        return a.label().CmpNoCase(b.label()) < 0;
    });
}

FileAddressBarItemTraits::FileAddressBarItemTraits()
{
    addColumn(String()).text = [](const FileAddressBarItem& item) { return item.pathText(); };
}

FileAddressBarItemAutocompleteTraits::FileAddressBarItemAutocompleteTraits()
{
    addColumn(String()).text = [](const FileAddressBarItem& item) { return item.pathText(); };
}

template <class Traits>
void FileAddressBarItemModel<Traits>::sort(int column, int mode)
{
    if (column != 0 || (mode != 1 && mode != 2))
        return;
    auto& items = this->container();
    std::vector<String> keys;
    keys.reserve(items.size());
    for (const FileAddressBarItem& item : items)
        keys.push_back(item.node().getNameForAddressBar().Lower());
    const std::vector<int> order = RandomAccessModelCore::sortOrder(keys, mode == 2);
    std::deque<FileAddressBarItem> sorted;
    for (int from : order)
        sorted.push_back(std::move(items[std::size_t(from)]));
    items = std::move(sorted);
}

template <class Traits>
void FileAddressBarItemModel<Traits>::assign(std::vector<FileAddressBarItem>&& items)
{
    this->container().assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    this->notifyReset();
}

template <class Traits>
const RCPtr<GridCellRenderer>& FileAddressBarItemModel<Traits>::cellRenderer()
{
    if (!m_renderer) {
        if constexpr (std::is_same_v<Traits, FileAddressBarItemTraits>)
            m_renderer = new FileAddressBarTreeRenderer(this);
        else
            m_renderer = new FileAddressBarCompletionRenderer(this);
    }
    return m_renderer;
}

template class FileAddressBarItemModel<FileAddressBarItemTraits>;
template class FileAddressBarItemModel<FileAddressBarItemAutocompleteTraits>;

FileAddressBarTreeRenderer::FileAddressBarTreeRenderer(FileAddressBarTreeModel* model) : m_model(model) {}

void FileAddressBarTreeRenderer::draw(GridCellRenderInfo& info)
{
    const FileAddressBarItem* item = cellItem<FileAddressBarTreeModel>(m_model, info);
    if (!item) {
        info.text.clear();
        BasicGridCellRenderer::draw(info);
        return;
    }
    const int indent = kIndentPerLevel * std::max(item->depth(), 0);
    info.cellRect.x += indent;
    info.cellRect.width = std::max(info.cellRect.width - indent, 0);
    info.innerRect = info.cellRect;
    prepareDC(info);
    renderBitmap(info, item->icon());
}

FileAddressBarCompletionRenderer::FileAddressBarCompletionRenderer(FileAddressBarCompletionModel* model) : m_model(model)
{
}

void FileAddressBarCompletionRenderer::draw(GridCellRenderInfo& info)
{
    const FileAddressBarItem* item = cellItem<FileAddressBarCompletionModel>(m_model, info);
    if (!item) {
        info.text.clear();
        BasicGridCellRenderer::draw(info);
        return;
    }
    prepareDC(info);
    renderBitmap(info, item->icon());
}

int FileAddressBarCompletionRenderer::preferredWidth(GridCellRenderInfo& info)
{
    const FileAddressBarItem* item = cellItem<FileAddressBarCompletionModel>(m_model, info);
    const int iconWidth = item && item->icon().IsOk() ? item->icon().GetWidth() : 0;
    const int text = info.dc ? info.dc->GetTextExtent(info.text).x : 0;
    return text + std::max(iconWidth, kIconSize) + 2 * horizontalInset();
}

FileAddressBarSelectPath::FileAddressBarSelectPath(FileAddressBar* bar, const ShellPath& path) : m_bar(bar), m_path(path) {}

void FileAddressBarSelectPath::operator()() const
{
    if (FileAddressBar* bar = m_bar.get())
        bar->navigate(m_path);
}

} // namespace orvo::gui::wx
