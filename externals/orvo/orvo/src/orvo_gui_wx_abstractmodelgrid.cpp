#include "orvo/orvo_gui_wx_abstractmodelgrid.h"

#include <wx/settings.h>
#include <wx/wupdlock.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gridselection.h"
#include "orvo/orvo_gui_wx_destroylater.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modeleditorfactory.h"

namespace orvo::gui::wx {

wxColour ModelColour(std::uint32_t rgb)
{
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

namespace {

bool isArrow(int key)
{
    switch (key) {
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
        return true;
    default:
        return false;
    }
}

} // namespace

AbstractModelGrid::AbstractModelGrid(wxWindow* parent, long style) : AbstractGrid(parent, nullptr, nullptr, style)
{
    init();
}

AbstractModelGrid::AbstractModelGrid(wxWindow* parent, gui::GridAxis* columnAxis, gui::GridAxis* rowAxis, long style)
    : AbstractGrid(parent, columnAxis, rowAxis, style)
{
    init();
}

void AbstractModelGrid::init()
{
}

AbstractModelGrid::~AbstractModelGrid()
{
    if (Model* m = m_model.get())
        disconnectModel(m);
}

// ---- the model -------------------------------------------------------------------------------

void AbstractModelGrid::connectModel(Model* model)
{
    model->changed.connect(this, &AbstractModelGrid::onModelChanged);
    model->rowsInserted.connect(this, &AbstractModelGrid::onRowsInserted);
    model->rowsRemoved.connect(this, &AbstractModelGrid::onRowsRemoved);
    model->sourceChanged.connect(this, &AbstractModelGrid::onModelSignal);
    model->reset.connect(this, &AbstractModelGrid::onModelReset);
    Model* root = model->rootModel();
    if (root && root != model) {
        root->rowsInserted.connect(this, &AbstractModelGrid::onRootRowsInserted);
        root->rowsRemoved.connect(this, &AbstractModelGrid::onRootRowsRemoved);
        m_rootWatched = root;
    }
}

void AbstractModelGrid::disconnectModel(Model* model)
{
    model->changed.disconnect(this);
    model->rowsInserted.disconnect(this);
    model->rowsRemoved.disconnect(this);
    model->sourceChanged.disconnect(this);
    model->reset.disconnect(this);
    if (Model* root = m_rootWatched.get()) {
        root->rowsInserted.disconnect(this);
        root->rowsRemoved.disconnect(this);
    }
    m_rootWatched = nullptr;
}

void AbstractModelGrid::setModel(Model* model)
{
    if (model == m_model.get())
        return;
    GuardedPtr<GuardedObject> self(this);
    if (Model* old = m_model.get())
        disconnectModel(old);
    clearSelection();
    if (!self)
        return;
    m_model = nullptr;
    forgetState(0);
    m_model = model;
    refreshLayout();
    if (GridHeader* h = columnHeader())
        h->setModel(model);
    if (GridHeader* h = rowHeader())
        h->setModel(model);
    if (model)
        connectModel(model);
    layoutChanged();
    if (model)
        columnAxis().setCount(model->columnCount(ModelIndex::invalid()));
    if (GridHeader* h = columnHeader())
        h->setModel(model);
    layoutChanged();
    modelChanged.emit(model);
}

void AbstractModelGrid::detachModel()
{
    GuardedPtr<GuardedObject> self(this);
    clearSelection();
    if (!self)
        return;
    if (GridHeader* h = columnHeader())
        h->setModel(nullptr);
    if (GridHeader* h = rowHeader())
        h->setModel(nullptr);
    if (Model* m = m_model.get())
        disconnectModel(m);
    m_model = nullptr;
    forgetState(0);
    refresh();
    modelChanged.emit(nullptr);
}

Model* AbstractModelGrid::model() const
{
    return m_model.get();
}

void AbstractModelGrid::refreshLayout()
{
    layoutChanged();
}

void AbstractModelGrid::layoutChanged()
{
    if (Model* m = m_model.get()) {
        rowAxis().setCount(m->rowCount(ModelIndex::invalid()));
        columnAxis().setCount(m->columnCount(ModelIndex::invalid()));
    }
    AbstractGrid::layoutChanged();
}

void AbstractModelGrid::refreshCells(const ModelSelection& cells)
{
    AbstractGrid::refreshCells(cells);
}

// ---- cells over the model --------------------------------------------------------------------

String AbstractModelGrid::cellText(int row, int column)
{
    Model* m = m_model.get();
    return m ? m->text(m->createIndex(row, column, ModelIndex::invalid()), 5) : String();
}

String AbstractModelGrid::toolTipText(int row, int column)
{
    Model* m = m_model.get();
    return m ? m->text(m->createIndex(row, column, ModelIndex::invalid()), 6) : String();
}

int AbstractModelGrid::columnSpan(int row, int column) const
{
    Model* m = m_model.get();
    return m ? m->columnSpan(m->createIndex(row, column, ModelIndex::invalid())) : 0;
}

int AbstractModelGrid::rowSpan(int row, int column) const
{
    Model* m = m_model.get();
    return m ? m->rowSpan(m->createIndex(row, column, ModelIndex::invalid())) : 0;
}

int AbstractModelGrid::cellStateFlags(int row, int column)
{
    int state = AbstractGrid::cellStateFlags(row, column);
    Model* m = m_model.get();
    if (!m)
        return state;
    const ModelIndex index = m->createIndex(row, column, ModelIndex::invalid());
    const std::uint32_t flags = m->flags(index);
    if (flags & 0x20u) {
        state |= GridCellHasCheckBox;
        const int check = m->data(index, 9).toInt();
        if (check == 1)
            state |= GridCellChecked;
        else if (check == 2)
            state |= GridCellUndetermined;
    }
    if (flags & 0x40u)
        state |= GridCellGreyText;
    if (selection().contains(index))
        state |= GridCellSelected;
    return state;
}

ModelIndex AbstractModelGrid::indexAtPoint(const wxPoint& point)
{
    Model* m = m_model.get();
    if (!m)
        return ModelIndex::invalid();
    int row = -1;
    int column = -1;
    findCoveringCell(point.x, point.y, row, column);
    return m->createIndex(row, column, ModelIndex::invalid());
}

ModelIndex AbstractModelGrid::indexAtWindowPoint(int x, int y)
{
    const wxPoint offset = scrollOffset();
    return indexAtPoint(wxPoint(x + offset.x, y + offset.y));
}

ModelIndex AbstractModelGrid::indexFor(int row, int column) const
{
    Model* m = m_model.get();
    return m ? m->createIndex(row, column, ModelIndex::invalid()) : ModelIndex::invalid();
}

ModelIndex AbstractModelGrid::viewIndexFor(int row, int column) const
{
    Model* m = m_model.get();
    return m ? m->mapToRoot(indexFor(row, column)) : ModelIndex::invalid();
}

ModelIndex AbstractModelGrid::mapToModel(const ModelIndex& index) const
{
    Model* m = m_model.get();
    return m ? m->mapFromRoot(index) : ModelIndex::invalid();
}

ModelIndex AbstractModelGrid::mapFromModel(const ModelIndex& index) const
{
    Model* m = m_model.get();
    return m ? m->mapToRoot(index) : ModelIndex::invalid();
}

bool AbstractModelGrid::isSelected(int row, int column)
{
    return !selection().empty() && selection().contains(indexFor(row, column));
}

bool AbstractModelGrid::deleteSelection()
{
    Model* m = m_model.get();
    return m && !selection().empty() && m->removeRows(selection());
}

ModelIndex AbstractModelGrid::firstSelected()
{
    return selection().empty() ? ModelIndex::invalid() : selection().first();
}

void AbstractModelGrid::editCurrent(bool focus)
{
    const ModelIndex first = firstSelected();
    if (first.row() < 0)
        return;
    // A whole row is edited in its first column.
    edit(first.row(), first.column() < 0 ? 0 : first.column(), focus ? 1 : 0);
}

void AbstractModelGrid::ensureIndexVisible(const ModelIndex& index)
{
    if (index.row() < 0 && index.column() < 0)
        return;
    ensureCellVisible(std::max(index.row(), 0), std::max(index.column(), 0));
}

void AbstractModelGrid::ensureCurrentVisible()
{
    ensureIndexVisible(firstSelected());
}

void AbstractModelGrid::ensureRootIndexVisible(const ModelIndex& index)
{
    if (Model* m = m_model.get())
        ensureIndexVisible(m->mapFromRoot(index));
}

void AbstractModelGrid::ensureSelectionVisible(const ModelSelection& rootSelection)
{
    if (!rootSelection.empty())
        ensureRootIndexVisible(rootSelection.first());
}

wxRect AbstractModelGrid::contentRect(const wxRect& rect, const ModelIndex&)
{
    return rect;
}

// ---- selection -------------------------------------------------------------------------------

void AbstractModelGrid::normalize(ModelSelection& s) const
{
    gui::normalizeSelectionToUnit(s, m_selectionUnit);
}

void AbstractModelGrid::recomputeRootSelection()
{
    Model* m = m_model.get();
    const ModelSelection root = m ? m->mapSelectionToRoot(selection()) : ModelSelection();
    if (root == secondarySelection())
        return;
    secondarySelection() = root;
    rootSelectionChanged.emit(root);
}

void AbstractModelGrid::selectIndexes(const ModelSelection& wanted)
{
    Model* m = m_model.get();
    if (!m || wanted == selection())
        return;
    GuardedPtr<GuardedObject> self(this);
    ModelSelection s = wanted;
    normalize(s);
    selection() = s;
    const ModelSelection root = m->mapSelectionToRoot(s);
    const bool rootChanged = root != secondarySelection();
    if (rootChanged) {
        secondarySelection() = root;
        closeEditor(CloseEditorCommit);
        if (!self)
            return;
    }
    if (editor()) {
        const ModelIndex first = root.empty() ? ModelIndex::invalid() : m->mapFromRoot(root.first());
        if (first.row() < 0) {
            closeEditor(CloseEditorCommit);
            if (!self)
                return;
        } else {
            const wxPoint before = editor()->GetPosition();
            setEditedCell(first.row(), first.column() == -1 ? editedColumn() : first.column());
            const wxPoint after = editor()->GetPosition();
            if (after != before) {
                int ux = 1;
                int uy = 1;
                GetScrollPixelsPerUnit(&ux, &uy);
                const wxPoint offset = scrollOffset();
                Scroll(std::max(0, (offset.x + after.x - before.x) / ux), std::max(0, (offset.y + after.y - before.y) / uy));
                positionEditor();
            }
        }
    }
    selectionChanged.emit(s);
    if (!self)
        return;
    if (rootChanged) {
        rootSelectionChanged.emit(root);
        if (!self)
            return;
    }
    refresh();
    if (s.empty()) {
        m_anchor = ModelIndex::invalid();
        m_current = ModelIndex::invalid();
    } else {
        // An absent index would count as inside every selection (it reads as the whole grid), so
        // a grid without a cursor would never get one from a selection made by code.
        auto held = [&](const ModelIndex& i) { return (i.row() >= 0 || i.column() >= 0) && s.contains(i); };
        if (!held(m_anchor))
            m_anchor = s.current();
        if (!held(m_current))
            m_current = s.current();
    }
    noteCursorInRoot();
}

void AbstractModelGrid::setRootSelection(const ModelSelection& wanted)
{
    Model* m = m_model.get();
    if (!m)
        return;
    GuardedPtr<GuardedObject> self(this);
    closeEditor(CloseEditorCommit);
    if (!self)
        return;
    ModelSelection root = wanted;
    normalize(root);
    secondarySelection() = root;
    ModelSelection mapped = m->mapSelectionFromRoot(root);
    normalize(mapped);
    refreshCells(selection());
    selection() = mapped;
    refreshCells(mapped.empty() ? ModelSelection(ModelIndex(-1, -1)) : mapped);
    selectionChanged.emit(mapped);
    if (!self)
        return;
    rootSelectionChanged.emit(root);
    if (self)
        refresh();
}

void AbstractModelGrid::setSelectionFromModel(Model* from, const ModelSelection& s)
{
    if (Model* m = m_model.get())
        selectIndexes(m->mapSelectionFromModel(from, s));
}

ModelSelection AbstractModelGrid::selectionInModel(Model* target)
{
    Model* m = m_model.get();
    return m ? m->mapSelectionToModel(selection(), target) : ModelSelection();
}

void AbstractModelGrid::clearSelection()
{
    GuardedPtr<GuardedObject> self(this);
    closeEditor(CloseEditorCommit);
    if (!self)
        return;
    if (!selection().empty())
        selectIndexes(ModelSelection());
    if (!self)
        return;
    m_anchor = ModelIndex::invalid();
    m_current = ModelIndex::invalid();
    noteCursorInRoot();
    m_pressPending = false;
}

bool AbstractModelGrid::moveCursor(int dx, int dy)
{
    Model* m = m_model.get();
    if (!m)
        return false;
    if (!selection().empty()) {
        ModelSelection moved = selection();
        if (!moved.offset(m, dx, dy))
            return false;
        ModelIndex anchor = m_anchor;
        ModelIndex current = m_current;
        offsetIndex(*m, anchor, dx, dy);
        offsetIndex(*m, current, dx, dy);
        GuardedPtr<GuardedObject> self(this);
        selectIndexes(moved);
        if (!self)
            return true;
        m_anchor = anchor;
        m_current = current;
        noteCursorInRoot();
        ensureIndexVisible(firstSelected());
        return true;
    }
    const int rows = m->rowCount(ModelIndex::invalid());
    if (rows > 0) {
        const ModelIndex index = m->createIndex(dy <= 0 ? rows - 1 : 0, 0, ModelIndex::invalid());
        GuardedPtr<GuardedObject> self(this);
        selectIndexes(ModelSelection(index));
        if (!self)
            return true;
        m_anchor = m_current = index;
        noteCursorInRoot();
        ensureIndexVisible(index);
    }
    return true;
}

void AbstractModelGrid::extendSelection(int dx, int dy)
{
    Model* m = m_model.get();
    if (!m || selection().empty())
        return;
    const ModelIndex fixed = selection().current().row() >= 0 || selection().current().column() >= 0
                                 ? selection().current()
                                 : selection().first();
    ModelIndex end = selection().anchor().row() >= 0 || selection().anchor().column() >= 0 ? selection().anchor()
                                                                                            : selection().first();
    if (!offsetIndex(*m, end, dx, dy))
        return;
    ModelSelection range;
    range.addRange(fixed, end, m);
    GuardedPtr<GuardedObject> self(this);
    selectIndexes(range);
    if (self)
        ensureIndexVisible(end);
}

void AbstractModelGrid::expandAll(bool)
{
}

void AbstractModelGrid::setExpanded(const ModelIndex&, bool)
{
}

void AbstractModelGrid::setEditorFactory(ModelEditorFactory* factory)
{
    m_editorFactory = factory;
}

void AbstractModelGrid::revalidateSelection()
{
    Model* m = m_model.get();
    if (!m) {
        clearSelection();
        return;
    }
    if (m_rootWatched.get()) {
        // Behind a proxy chain the root selection names the items; the grid follows it.
        followRoot();
        return;
    }
    bool allValid = true;
    for (const ModelIndex& i : selection())
        if (i.row() >= 0 && !m->isValid(i)) {
            allValid = false;
            break;
        }
    if (!allValid) {
        selection().removeIf([m](const ModelIndex& i) { return i.row() >= 0 && !m->isValid(i); });
        GuardedPtr<GuardedObject> self(this);
        selectionChanged.emit(selection());
        if (!self)
            return;
    }
    recomputeRootSelection();
}

// ---- model signals ---------------------------------------------------------------------------

void AbstractModelGrid::followModelRows(const ModelIndex& parent, int first)
{
    Model* m = m_model.get();
    if (!m)
        return;
    columnAxis().setCount(m->columnCount(ModelIndex::invalid()));
    rowAxis().setCount(m->rowCount(ModelIndex::invalid()));
    updateVirtualSize();
    int firstVisible = 0;
    int lastVisible = 0;
    visibleRows(firstVisible, lastVisible);
    if (lastVisible >= first) {
        ModelSelection rows;
        for (int r = std::max(first, firstVisible); r <= lastVisible; ++r)
            rows.add(ModelIndex(r, -1));
        if (!rows.empty())
            AbstractGrid::refreshCells(rows);
    }
    (void)parent;
}

void AbstractModelGrid::onRowsInserted(const ModelIndex& parent, int first, int last)
{
    followModelRows(parent, first);
    if (!m_rootWatched.get() && m_model.get()) {
        shiftRootSelection(parent, first, last, true);
        syncFromRoot();
        return;
    }
    // Behind a proxy chain the grid's rows moved under its selection; the root selection
    // still names the items (the root's own signal shifts it).
    followRoot();
}

void AbstractModelGrid::onRowsRemoved(const ModelIndex& parent, int first, int last)
{
    followModelRows(parent, first);
    if (!m_rootWatched.get() && m_model.get()) {
        shiftRootSelection(parent, first, last, false);
        syncFromRoot();
        return;
    }
    followRoot();
}

void AbstractModelGrid::onRootRowsInserted(const ModelIndex& parent, int first, int last)
{
    shiftRootSelection(parent, first, last, true);
    GuardedPtr<GuardedObject> self(this);
    syncFromRoot();
    if (self)
        recomputeRootSelection();
}

void AbstractModelGrid::onRootRowsRemoved(const ModelIndex& parent, int first, int last)
{
    shiftRootSelection(parent, first, last, false);
    GuardedPtr<GuardedObject> self(this);
    syncFromRoot();
    if (self)
        recomputeRootSelection();
}

void AbstractModelGrid::followRoot()
{
    GuardedPtr<GuardedObject> self(this);
    syncFromRoot();
    if (!self || m_prunePending)
        return;
    // A proxy's signal comes before the root's own one, which shifts the root selection; items
    // the proxies hide leave the root selection once every handler has run.
    m_prunePending = true;
    CallAfter([this, self] {
        if (!self)
            return;
        m_prunePending = false;
        syncFromRoot();
        if (self)
            recomputeRootSelection();
    });
}

void AbstractModelGrid::noteCursorInRoot()
{
    Model* m = m_model.get();
    const auto toRoot = [m](const ModelIndex& i) {
        return m && i.row() >= 0 ? m->mapToRoot(i) : ModelIndex::invalid();
    };
    m_currentRoot = toRoot(m_current);
    m_anchorRoot = toRoot(m_anchor);
}

void AbstractModelGrid::syncFromRoot()
{
    Model* m = m_model.get();
    if (!m)
        return;
    GuardedPtr<GuardedObject> self(this);
    const auto fromRoot = [m](const ModelIndex& i) {
        return i.row() >= 0 ? m->mapFromRoot(i) : ModelIndex::invalid();
    };
    if (editor()) {
        const ModelIndex at = fromRoot(m_editedRoot);
        if (at.row() < 0) {
            // The edited item went, or a filter hides it now.
            closeEditor(CloseEditorDiscard);
            if (!self)
                return;
        } else if (at.row() != editedRow()) {
            setEditedCell(at.row(), editedColumn());
        }
    }
    const ModelIndex current = fromRoot(m_currentRoot);
    const ModelIndex anchor = fromRoot(m_anchorRoot);
    const auto keepColumn = [](ModelIndex at, int column) {
        if (at.row() >= 0)
            at.setColumn(column);
        return at;
    };
    m_current = keepColumn(current, m_current.column());
    m_anchor = keepColumn(anchor, m_anchor.column());
    ModelSelection mapped = m->mapSelectionFromRoot(secondarySelection());
    normalize(mapped);
    if (mapped == selection())
        return;
    selection() = mapped;
    refresh();
    selectionChanged.emit(mapped);
}

void AbstractModelGrid::shiftRootSelection(const ModelIndex& parent, int first, int last, bool inserted)
{
    Model* m = m_model.get();
    Model* root = m ? m->rootModel() : nullptr;
    if (!root)
        return;
    const int n = last - first + 1;
    if (n <= 0)
        return;
    auto shifted = [&](const ModelIndex& i, bool& keep) -> ModelIndex {
        keep = true;
        if (i.row() < 0 || root->parent(i) != parent)
            return i;
        int r = i.row();
        if (inserted) {
            if (r >= first)
                r += n;
        } else if (r >= first && r <= last) {
            keep = false;
            return ModelIndex::invalid();
        } else if (r > last) {
            r -= n;
        }
        if (r == i.row())
            return i;
        return i.node() ? root->createIndex(r, i.column(), parent) : ModelIndex(r, i.column());
    };
    for (ModelIndex* tracked : {&m_editedRoot, &m_currentRoot, &m_anchorRoot}) {
        bool kept = true;
        const ModelIndex moved = shifted(*tracked, kept);
        *tracked = kept ? moved : ModelIndex::invalid();
    }
    if (secondarySelection().empty())
        return;
    ModelSelection out;
    for (const ModelIndex& i : secondarySelection()) {
        bool keep = true;
        const ModelIndex moved = shifted(i, keep);
        if (keep)
            out.add(moved);
    }
    bool keep = true;
    out.setCurrent(shifted(secondarySelection().current(), keep));
    out.setAnchor(shifted(secondarySelection().anchor(), keep));
    secondarySelection() = out;
}

void AbstractModelGrid::onModelChanged(const ModelSelection& changed)
{
    GuardedPtr<GuardedObject> self(this);
    refreshCells(changed);
    if (!self)
        return;
    Model* m = m_model.get();
    if (keepSelectionOnChange && m) {
        bool visible = false;
        for (const ModelIndex& i : selection())
            if (i.row() >= 0 && isRowVisible(i.row())) {
                visible = true;
                break;
            }
        const ModelSelection root = secondarySelection();
        ModelSelection mapped = m->mapSelectionFromRoot(root);
        normalize(mapped);
        if (mapped != selection()) {
            selectIndexes(mapped);
            if (!self)
                return;
        }
        if (secondarySelection() != root) {
            secondarySelection() = root;
            closeEditor(CloseEditorDiscard);
            if (!self)
                return;
        }
        if (visible)
            ensureCurrentVisible();
        return;
    }
    if (m_rootWatched.get()) {
        // A proxy that re-sorted or refiltered moved the rows under the selection.
        followRoot();
        return;
    }
    recomputeRootSelection();
}

void AbstractModelGrid::onModelSignal(Model*, Model*)
{
    onModelReset();
}

void AbstractModelGrid::onModelReset()
{
    Model* m = m_model.get();
    if (m)
        columnAxis().setCount(m->columnCount(ModelIndex::invalid()));
    if (GridHeader* h = columnHeader())
        h->setModel(m);
    refreshLayout();
    revalidateSelection();
}

// ---- mouse -----------------------------------------------------------------------------------

void AbstractModelGrid::onMouse(wxMouseEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    AbstractGrid::onMouse(event);
    if (!self)
        return;
    if (event.LeftUp() && m_pressPending) {
        m_pressPending = false;
        if (m_pressedIndex.row() >= 0 || m_pressedIndex.column() >= 0)
            selectIndexes(ModelSelection(m_pressedIndex));
    }
}

void AbstractModelGrid::onCaptureLost(wxMouseCaptureLostEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    AbstractGrid::onCaptureLost(event);
    if (!self)
        return;
    if (m_pressPending) {
        m_pressPending = false;
        if (m_pressedIndex.row() >= 0 || m_pressedIndex.column() >= 0)
            selectIndexes(ModelSelection(m_pressedIndex));
    }
}

void AbstractModelGrid::onCellMouseDown(GridCellEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    AbstractGrid::onCellMouseDown(event);
    if (!self)
        return;
    Model* m = m_model.get();
    if (!m || !event.mouse)
        return;
    const ModelIndex pressed = m->createIndex(event.row, event.column, ModelIndex::invalid());
    if (cellPressed.hasSlots()) {
        cellPressed.emit(pressed);
        if (!self || !m_model.get())
            return;
    }
    if (rootCellPressed.hasSlots()) {
        rootCellPressed.emit(m->mapToRoot(pressed));
        if (!self || !m_model.get())
            return;
    }
    int row = event.row;
    int column = event.column;
    if (m_selectionUnit == 2)
        row = -1;
    if (m_selectionUnit == 1)
        column = -1;
    const ModelIndex s = m->createIndex(row, column, ModelIndex::invalid());
    m_dragBase.clear();
    m_dragBaseTaken = false;
    wxMouseEvent& mouse = *event.mouse;
    if (mouse.RightDown() && (selection().contains(s) || !rightClickSelects))
        return;
    if (mouse.LeftDown() && dragRequested.hasSlots()) {
        m_dragStartPoint = wxPoint(event.x, event.y);
        if (m_selectionMode == 1) {
            selectIndexes(ModelSelection(s));
            if (!self)
                return;
            m_pressPending = true;
            m_pressedIndex = s;
            return;
        }
        if (selection().contains(s) && !mouse.ControlDown()) {
            m_pressPending = true;
            m_pressedIndex = s;
            return;
        }
        m_pressPending = false;
    }
    if (row == -1 || event.column == -1) {
        clearSelection();
        return;
    }
    const gui::GridPress press = gui::selectionAfterPress(m, m_selectionMode, m_selectionUnit, mouse.ControlDown(),
                                                          mouse.ShiftDown(), selection(), s, m_anchor, m_current);
    if (press.selection.empty())
        clearSelection();
    else
        selectIndexes(press.selection);
    if (!self)
        return;
    m_anchor = press.anchor;
    m_current = press.current;
    noteCursorInRoot();
}

void AbstractModelGrid::onCellDrag(GridCellEvent& event)
{
    Model* m = m_model.get();
    if (!m || selection().empty())
        return;
    if (m_pressPending) {
        const int dx = event.x - m_dragStartPoint.x;
        const int dy = event.y - m_dragStartPoint.y;
        const int dw = ScaleByDpi(this, std::max(1, wxSystemSettings::GetMetric(wxSYS_DRAG_X)));
        const int dh = ScaleByDpi(this, std::max(1, wxSystemSettings::GetMetric(wxSYS_DRAG_Y)));
        if (dx * dx + dy * dy > dw * dw + dh * dh) {
            m_pressPending = false;
            m_pressedIndex = ModelIndex::invalid();
            startDrag(event);
        }
        return;
    }
    const ModelIndex p = m->createIndex(event.row, event.column, ModelIndex::invalid());
    if (p == m_anchor && selection().size() == 1)
        return;
    if (!m_dragBaseTaken) {
        m_dragBase = selection();
        m_dragBaseTaken = true;
    }
    const ModelIndex anchor = m_anchor;
    const ModelIndex current = m_current;
    const ModelSelection next = gui::selectionAfterDrag(m, m_selectionMode, selection(), m_dragBase, anchor, p);
    GuardedPtr<GuardedObject> self(this);
    selectIndexes(next);
    if (!self)
        return;
    m_anchor = anchor;
    m_current = current;
    noteCursorInRoot();
}

void AbstractModelGrid::startDrag(GridCellEvent& event)
{
    m_pressedRow = -1;
    m_pressedColumn = -1;
    dragRequested.emit(event);
}

bool AbstractModelGrid::canToggle(const ModelIndex& index) const
{
    Model* m = m_model.get();
    if (!m)
        return false;
    const std::uint32_t flags = m->flags(index);
    return (flags & 0x20u) != 0 && (flags & 0x80u) == 0;
}

void AbstractModelGrid::toggleCheck(const ModelIndex& index)
{
    Model* m = m_model.get();
    if (!m || !canToggle(index))
        return;
    const bool state = m->data(index, 9).toBool();
    GuardedPtr<GuardedObject> self(this);
    if (m->setData(index, Variant(!state), 9) && self)
        checkToggled.emit(index, !state);
}

void AbstractModelGrid::onCellClick(GridCellEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    Model* m = m_model.get();
    if (m) {
        const ModelIndex index = m->createIndex(event.row, event.column, ModelIndex::invalid());
        if (canToggle(index)) {
            const wxRect box =
                cellRenderer()->checkBoxRect(cellRect(event.row, event.column), columnAlignment(event.column), this);
            if (box.Contains(event.x, event.y)) {
                toggleCheck(index);
                if (!self)
                    return;
            }
        }
    }
    AbstractGrid::onCellClick(event);
}

void AbstractModelGrid::onCellDoubleClick(GridCellEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    Model* m = m_model.get();
    if (!m) {
        AbstractGrid::onCellDoubleClick(event);
        return;
    }
    const ModelIndex index = m->createIndex(event.row, event.column, ModelIndex::invalid());
    if (cellDoubleClicked.hasSlots()) {
        cellDoubleClicked.emit(index);
        if (!self || !m_model.get())
            return;
    }
    if (cellActivated.hasSlots()) {
        cellActivated.emit(index);
        if (!self || !m_model.get())
            return;
    }
    if (rootCellDoubleClicked.hasSlots()) {
        rootCellDoubleClicked.emit(m->mapToRoot(index));
        if (!self || !m_model.get())
            return;
    }
    if (m_toggleCheckOnDoubleClick) {
        toggleCheck(index);
        if (!self)
            return;
    }
    AbstractGrid::onCellDoubleClick(event);
}

void AbstractModelGrid::onColumnResize(int column)
{
    AbstractGrid::onColumnResize(column);
}

void AbstractModelGrid::onContextMenu(wxContextMenuEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    AbstractGrid::onContextMenu(event);
    if (!self)
        return;
    const ModelIndex first =
        secondarySelection().empty() ? ModelIndex::invalid() : secondarySelection().first();
    if (contextMenuRequested.hasSlots()) {
        event.Skip(false);
        contextMenuRequested.emit(first);
        if (!self)
            return;
    }
    if (contextMenuRequestedAt.hasSlots()) {
        event.Skip(false);
        contextMenuRequestedAt.emit(first, event.GetPosition());
    }
}

// ---- keys ------------------------------------------------------------------------------------

void AbstractModelGrid::onKeyDown(wxKeyEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    const int key = event.GetKeyCode();
    m_enterPressed = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    if ((key == WXK_RETURN || key == WXK_SPACE) && m_toggleCheckOnKey && !selection().empty()) {
        toggleCheck(firstSelected());
        if (!self)
            return;
        AbstractGrid::onKeyDown(event);
        return;
    }
    if (isArrow(key) && m_model.get()) {
        const bool left = key == WXK_LEFT || key == WXK_NUMPAD_LEFT;
        const bool right = key == WXK_RIGHT || key == WXK_NUMPAD_RIGHT;
        if ((left || right) && !selection().empty() && columnCount() == 1) {
            setExpanded(firstSelected(), right);
            return;
        }
        const int dx = left ? -1 : right ? 1 : 0;
        const int dy = (key == WXK_UP || key == WXK_NUMPAD_UP) ? -1 : (key == WXK_DOWN || key == WXK_NUMPAD_DOWN) ? 1 : 0;
        if (event.ShiftDown() && m_selectionMode >= 2 && m_selectionMode <= 5)
            extendSelection(dx, dy);
        else
            moveCursor(dx, dy);
        if (self)
            viewport()->SetFocus();
        return;
    }
    AbstractGrid::onKeyDown(event);
}

void AbstractModelGrid::onKeyUp(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && m_enterPressed && cellActivated.hasSlots() &&
        !selection().empty()) {
        m_enterPressed = false;
        cellActivated.emit(firstSelected());
        return;
    }
    m_enterPressed = false;
    AbstractGrid::onKeyUp(event);
}

bool AbstractModelGrid::tabMovesBetweenCells()
{
    return editor() != nullptr;
}

// ---- colours, overlay and editors ------------------------------------------------------------

void AbstractModelGrid::cellColours(GridCellRenderInfo& info, wxColour& background, wxColour& text)
{
    AbstractGrid::cellColours(info, background, text);
    Model* m = m_model.get();
    if (!m || (info.state & GridCellSelected))
        return;
    const ModelIndex index = m->createIndex(info.row, info.column, ModelIndex::invalid());
    std::uint32_t rgb = 0;
    const bool dim = disabledLook();
    if (m->cellColour(index, 16, rgb)) {
        background = ModelColour(rgb);
        if (dim)
            background = BlendColours(background, colourOf(Background), 0.5);
    }
    if (m->cellColour(index, 15, rgb)) {
        text = ModelColour(rgb);
        if (dim)
            text = BlendColours(text, colourOf(Text), 0.5);
    }
}

void AbstractModelGrid::setDropIndicator(const ModelIndex& index, int position)
{
    m_dropIndex = index;
    m_dropPosition = position;
    refresh();
}

void AbstractModelGrid::setHighlight(const ModelIndex& index)
{
    m_highlight = index;
    refresh();
}

void AbstractModelGrid::clearIndicators()
{
    m_dropIndex = ModelIndex::invalid();
    m_highlight = ModelIndex::invalid();
    refresh();
}

void AbstractModelGrid::paintOverlay(wxDC& dc, const wxRect&)
{
    const bool hasHighlight = m_highlight.row() >= 0;
    const ModelIndex indicated = hasHighlight ? m_highlight : m_dropIndex;
    if (indicated.row() < 0)
        return;
    wxRect r = indicated.column() == -1 ? rowRect(indicated.row()) : cellRect(indicated.row(), indicated.column());
    if (indicated.column() <= 0)
        r = contentRect(r, indicated);
    dc.SetPen(wxPen(GetSystemColour(wxSYS_COLOUR_HIGHLIGHT), 3, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (m_dropIndex.row() < 0) {
        dc.DrawRectangle(r.x, r.y, r.width, r.height + 1);
    } else {
        const int y = m_dropPosition == 0 ? r.y + r.height : r.y;
        dc.DrawLine(r.x, y, r.x + r.width - 1, y);
    }
}

wxWindow* AbstractModelGrid::edit(int row, int column, int focusMode)
{
    wxWindow* window = AbstractGrid::edit(row, column, focusMode);
    Model* m = m_model.get();
    m_editedRoot = window && m ? m->mapToRoot(m->createIndex(row, std::max(column, 0), ModelIndex::invalid()))
                               : ModelIndex::invalid();
    return window;
}

wxWindow* AbstractModelGrid::createEditor(int row, int column)
{
    Model* m = m_model.get();
    if (row == -1 || column == -1 || !m_editorFactory || !m)
        return nullptr;
    ModelIndex index = m->createIndex(row, column, ModelIndex::invalid());
    if ((m->flags(index) & 0x02u) == 0)
        return nullptr;
    wxWindowUpdateLocker frozen(viewport());
    Model* target = m;
    if (m_editorFactory->editsRootModel()) {
        index = m->mapToRoot(index);
        target = m->rootModel();
    }
    if (!target)
        return nullptr;
    return m_editorFactory->createEditor(viewport(), *target, index, ModelEditorStyle{columnAlignment(column), editorStyle},
                                         this);
}

void AbstractModelGrid::disposeEditor(wxWindow* editor, int row, int column)
{
    if (!m_editorFactory) {
        DestroyLater(editor);
        return;
    }
    Model* m = m_model.get();
    if (!m)
        throw InternalException(String("Model must not be destroyed before the editor"));
    ModelIndex index = m->createIndex(row, column, ModelIndex::invalid());
    Model* target = m;
    if (m_editorFactory->editsRootModel()) {
        index = m->mapToRoot(index);
        target = m->rootModel();
    }
    m_editorFactory->endEdit(editor, target ? *target : *m, index, ModelEditorStyle{-1, 0}, this);
}

} // namespace orvo::gui::wx
