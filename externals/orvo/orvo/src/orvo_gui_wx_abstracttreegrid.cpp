#include "orvo/orvo_gui_wx_abstracttreegrid.h"

#include <wx/renderer.h>
#include <wx/wupdlock.h>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_nativetheme.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

AbstractTreeGrid::AbstractTreeGrid(wxWindow* parent, long style) : AbstractModelGrid(parent, style), m_shown(&m_tree)
{
    init();
}

AbstractTreeGrid::AbstractTreeGrid(wxWindow* parent, gui::GridAxis* columnAxis, long style)
    : AbstractModelGrid(parent, columnAxis, nullptr, style), m_shown(&m_tree)
{
    init();
}

void AbstractTreeGrid::init()
{
    enableFontRowHeight();
    resetRowHeight();
    m_indentStepPx = ScaleByDpi(this, m_indentStep);
    m_expanderIndentPx = ScaleByDpi(this, m_expanderIndent);
    m_expanderGapPx = ScaleByDpi(this, m_expanderGap);
    m_expanderSize = TreeExpanderSize(this);
    if (m_expanderSize.x <= 0 || m_expanderSize.y <= 0)
        m_expanderSize = wxRendererNative::Get().GetExpanderSize(this);
    AbstractModelGrid::setModel(m_shown);
}

AbstractTreeGrid::~AbstractTreeGrid()
{
    // The proxies are members: the grid lets go of them before they go.
    AbstractModelGrid::detachModel();
}

ModelIndex AbstractTreeGrid::toTree(const ModelIndex& shown) const
{
    return m_shown == &m_tree ? shown : m_shown->mapIndexToModel(shown, &m_tree);
}

ModelIndex AbstractTreeGrid::fromTree(const ModelIndex& tree) const
{
    return m_shown == &m_tree ? tree : m_shown->mapIndexFromModel(&m_tree, tree);
}

void AbstractTreeGrid::setModel(Model* model)
{
    m_tree.setSourceModel(model);
    AbstractModelGrid::setModel(m_shown);
    m_tree.notifyChanged();
}

void AbstractTreeGrid::setShownProxy(ModelProxy* proxy)
{
    if (proxy) {
        proxy->setSourceModel(&m_tree);
        m_shown = proxy;
    } else {
        m_shown = &m_tree;
    }
    AbstractModelGrid::setModel(m_shown);
    m_tree.notifyChanged();
}

void AbstractTreeGrid::setRootExpanded(const ModelIndex& rootIndex, bool expand)
{
    m_tree.expandTo(rootIndex);
    const ModelIndex treeIndex = m_tree.mapFromRoot(rootIndex);
    setExpanded(fromTree(treeIndex), expand);
}

bool AbstractTreeGrid::isExpanded(const ModelIndex& index)
{
    return m_tree.isRowExpanded(toTree(index));
}

bool AbstractTreeGrid::isRootExpanded(const ModelIndex& rootIndex)
{
    return m_tree.isRowExpanded(m_tree.mapFromRoot(rootIndex));
}

int AbstractTreeGrid::depth(const ModelIndex& index)
{
    if (index.column() > 0)
        return 0;
    return m_tree.indentLevel(toTree(index));
}

void AbstractTreeGrid::drawIndentBackground(GridCellRenderInfo& info, const wxRect& rect)
{
    info.dc->SetPen(*wxTRANSPARENT_PEN);
    info.dc->SetBrush(wxBrush(info.backgroundColour));
    info.dc->DrawRectangle(rect);
}

void AbstractTreeGrid::drawExpander(GridCellRenderInfo& info, const wxRect& rect, bool expanded)
{
    DrawTreeExpander(this, *info.dc, rect, expanded ? wxCONTROL_EXPANDED : 0);
}

void AbstractTreeGrid::notifyExpanded(const ModelIndex& treeIndex, bool expanded)
{
    if (!expandedChanged.hasSlots())
        return;
    expandedChanged.emit(m_tree.mapToRoot(treeIndex), expanded);
}

void AbstractTreeGrid::expandAll(bool expand)
{
    m_tree.expandAll(expand);
}

void AbstractTreeGrid::revealChildren(const ModelIndex& treeIndex)
{
    Model* source = m_tree.sourceModel();
    if (!source)
        return;
    const ModelIndex sourceIndex = m_tree.mapToSource(treeIndex);
    const int children = source->rowCount(sourceIndex);
    if (children <= 0)
        return;
    wxWindowUpdateLocker frozen(viewport());
    const ModelIndex lastChild = fromTree(m_tree.mapFromSource(source->createIndex(children - 1, 0, sourceIndex)));
    if (lastChild.row() >= 0)
        ensureIndexVisible(lastChild);
    ensureIndexVisible(fromTree(treeIndex));
}

void AbstractTreeGrid::setExpanded(const ModelIndex& index, bool expand)
{
    const ModelIndex treeIndex = toTree(index);
    const bool changed = expand ? m_tree.expand(treeIndex) : m_tree.collapse(treeIndex);
    if (!changed)
        return;
    GuardedPtr<GuardedObject> self(this);
    if (expand)
        revealChildren(treeIndex);
    if (self)
        notifyExpanded(treeIndex, expand);
}

void AbstractTreeGrid::toggleRow(int row)
{
    const ModelIndex shown = indexFor(row, 0);
    const ModelIndex treeIndex = toTree(shown);
    if (!m_tree.hasChildren(treeIndex))
        return;
    m_tree.toggle(treeIndex);
    const bool expanded = m_tree.isRowExpanded(treeIndex);
    GuardedPtr<GuardedObject> self(this);
    if (expanded)
        revealChildren(treeIndex);
    if (self)
        notifyExpanded(treeIndex, expanded);
}

void AbstractTreeGrid::ensureRootIndexVisible(const ModelIndex& index)
{
    m_tree.expandTo(index);
    AbstractModelGrid::ensureRootIndexVisible(index);
}

void AbstractTreeGrid::ensureSelectionVisible(const ModelSelection& rootSelection)
{
    for (const ModelIndex& i : rootSelection)
        m_tree.expandTo(i);
    AbstractModelGrid::ensureSelectionVisible(rootSelection);
}

wxRect AbstractTreeGrid::contentRect(const wxRect& rect, const ModelIndex& index)
{
    const int indent = depth(index) * m_indentStepPx;
    return wxRect(rect.x + indent, rect.y, std::max(0, rect.width - indent), rect.height);
}

wxRect AbstractTreeGrid::textRectOf(const wxRect& cell, const ModelIndex& index, wxRect* expander)
{
    const wxRect content = contentRect(cell, index);
    wxRect box;
    box.x = content.x + m_expanderIndentPx;
    box.y = cell.height < m_expanderSize.y ? cell.y : cell.y + (cell.height - m_expanderSize.y) / 2;
    box.width = m_expanderSize.x;
    box.height = m_expanderSize.y;
    if (expander)
        *expander = box;
    const int shift = m_expanderGapPx + box.width + box.x - content.x - 1;
    return wxRect(content.x + shift, content.y, std::max(0, content.width - shift), content.height);
}

wxRect AbstractTreeGrid::expanderRect(int row)
{
    wxRect box;
    textRectOf(cellRect(row, 0), indexFor(row, 0), &box);
    return box;
}

void AbstractTreeGrid::drawCell(GridCellRenderInfo& info)
{
    if (info.column != 0 || !model()) {
        AbstractModelGrid::drawCell(info);
        return;
    }
    const ModelIndex index = indexFor(info.row, 0);
    const wxRect content = contentRect(info.cellRect, index);
    if (content.width > 0) {
        wxRect box;
        const wxRect text = textRectOf(info.cellRect, index, &box);
        cellColours(info, info.backgroundColour, info.textColour);
        const ModelIndex treeIndex = toTree(index);
        const bool hasExpander = m_tree.hasChildren(treeIndex);
        const bool expanded = m_tree.isRowExpanded(treeIndex);
        if (expanded)
            info.state |= GridCellExpanded;
        drawIndentBackground(info, wxRect(info.cellRect.x, info.cellRect.y, text.x - info.cellRect.x, info.cellRect.height));
        if (hasExpander)
            drawExpander(info, box, expanded);
        info.cellRect = text;
        info.innerRect = text;
    }
    AbstractModelGrid::drawCell(info);
}

wxRect AbstractTreeGrid::editorRect(GridCellRenderInfo& info)
{
    if (info.column != 0 || !model())
        return AbstractModelGrid::editorRect(info);
    const wxRect text = textRectOf(info.cellRect, indexFor(info.row, 0), nullptr);
    info.cellRect = text;
    info.innerRect = text;
    return AbstractModelGrid::editorRect(info);
}

void AbstractTreeGrid::onCellMouseDown(GridCellEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    AbstractModelGrid::onCellMouseDown(event);
    if (!self || !model() || !event.mouse || !event.mouse->LeftDown())
        return;
    wxRect box = expanderRect(event.row);
    box.Inflate(3);
    if (box.Contains(event.x, event.y))
        toggleRow(event.row);
}

void AbstractTreeGrid::onCellDoubleClick(GridCellEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    Model* shown = model();
    AbstractModelGrid::onCellDoubleClick(event);
    if (!self || model() != shown || !shown || !expandOnDoubleClick)
        return;
    toggleRow(event.row);
}

TreeGrid::TreeGrid(wxWindow* parent, long style) : AbstractTreeGrid(parent, style)
{
}

TreeGrid::~TreeGrid() = default;

namespace {
gui::GridAxis* autoTreeColumns()
{
    auto* axis = new gui::GridAxisAutoVariable();
    axis->setMinimumSize(10.0f);
    axis->setNewCellSize(20.0f);
    return axis;
}
} // namespace

TreeGridAuto::TreeGridAuto(wxWindow* parent, long style) : AbstractTreeGrid(parent, autoTreeColumns(), style)
{
    setEllipsizeText(true);
}

TreeGridAuto::~TreeGridAuto() = default;

} // namespace orvo::gui::wx
