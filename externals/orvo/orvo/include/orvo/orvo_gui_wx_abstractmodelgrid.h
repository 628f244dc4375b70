#pragma once
// The owner-drawn grid bound to an item model: cell texts, spans, flags, check states and
// colours come from the model; the selection is kept in the grid's model and mirrored into the
// root model of its proxy chain; in-place editors come from an editor factory, with the grid as
// their host. The grid follows the model's signals and keeps the selection on the same items
// of the root model across inserted and removed rows. GUI thread only.

#include "orvo/orvo_gui_propertygridcellrenderer.h"
#include "orvo/orvo_gui_wx_abstractgrid.h"

namespace orvo::gui::wx {

class ModelEditorFactory;

class AbstractModelGrid : public AbstractGrid, public PropertyGridCellRenderer::Grid
{
public:
    AbstractModelGrid(wxWindow* parent, long style);
    AbstractModelGrid(wxWindow* parent, gui::GridAxis* columnAxis, gui::GridAxis* rowAxis, long style);
    ~AbstractModelGrid() override;

    // ---- signals
    Signal<const ModelSelection&> selectionChanged;
    Signal<const ModelSelection&> rootSelectionChanged;
    Signal<const ModelIndex&> cellPressed;
    Signal<const ModelIndex&> cellDoubleClicked;
    Signal<const ModelIndex&> cellActivated;
    Signal<const ModelIndex&> rootCellPressed;
    Signal<const ModelIndex&> rootCellDoubleClicked;
    Signal<GridCellEvent&> dragRequested;
    Signal<Model*> modelChanged;
    Signal<const ModelIndex&> contextMenuRequested;
    Signal<const ModelIndex&, const wxPoint&> contextMenuRequestedAt;
    Signal<const ModelIndex&, bool> checkToggled;

    // ---- operations added by the model grid
    virtual void setModel(Model* model);
    virtual ModelIndex indexAtWindowPoint(int x, int y);
    virtual void setRootSelection(const ModelSelection& selection);
    virtual void setSelectionFromModel(Model* model, const ModelSelection& selection);
    virtual void extendSelection(int dx, int dy);
    virtual void expandAll(bool expand);
    virtual void setExpanded(const ModelIndex& index, bool expand);
    virtual ModelSelection selectionInModel(Model* model);
    virtual void setEditorFactory(ModelEditorFactory* factory);
    virtual void refreshLayout();
    virtual void detachModel();
    virtual void ensureRootIndexVisible(const ModelIndex& index);
    virtual void ensureSelectionVisible(const ModelSelection& rootSelection);
    virtual wxRect contentRect(const wxRect& rect, const ModelIndex& index);
    virtual void toggleCheck(const ModelIndex& index);
    virtual void setDropIndicator(const ModelIndex& index, int position);
    virtual void setHighlight(const ModelIndex& index);
    virtual void clearIndicators();
    virtual void revalidateSelection();
    virtual void startDrag(GridCellEvent& event);
    virtual void onRowsInserted(const ModelIndex& parent, int first, int last);
    virtual void onRowsRemoved(const ModelIndex& parent, int first, int last);
    virtual void onModelChanged(const ModelSelection& changed);
    virtual void onModelSignal(Model* a, Model* b);
    virtual void onModelReset();

    void disableToggleCheckOnKey()
    {
        m_toggleCheckOnKey = false;
    }
    void disableToggleCheckOnDoubleClick()
    {
        m_toggleCheckOnDoubleClick = false;
    }
    bool hasSelection()
    {
        return !selection().empty();
    }
    bool hasRootSelection()
    {
        return !secondarySelection().empty();
    }
    ModelEditorFactory* editorFactory() const noexcept
    {
        return m_editorFactory;
    }
    const ModelIndex& anchorIndex() const noexcept
    {
        return m_anchor;
    }
    const ModelIndex& currentIndex() const noexcept
    {
        return m_current;
    }
    const ModelIndex& dropIndex() const noexcept
    {
        return m_dropIndex;
    }
    const ModelIndex& highlightIndex() const noexcept
    {
        return m_highlight;
    }
    /// The root selection, in the root model.
    const ModelSelection& rootSelection()
    {
        return secondarySelection();
    }
    bool rightClickSelects = true;
    bool keepSelectionOnChange = false;
    /// The grid's editor style value handed to the factory.
    int editorStyle = 0;

    // ---- the grid operations over the model
    String cellText(int row, int column) override;
    String toolTipText(int row, int column) override;
    int columnSpan(int row, int column) const override;
    int rowSpan(int row, int column) const override;
    int cellStateFlags(int row, int column) override;
    Model* model() const override;
    ModelIndex indexAtPoint(const wxPoint& point) override;
    ModelIndex indexFor(int row, int column) const override;
    ModelIndex viewIndexFor(int row, int column) const override;
    ModelIndex mapToModel(const ModelIndex& index) const override;
    ModelIndex mapFromModel(const ModelIndex& index) const override;
    void layoutChanged() override;
    void refreshCells(const ModelSelection& cells) override;
    void selectIndexes(const ModelSelection& selection) override;
    bool moveCursor(int dx, int dy) override;
    void ensureCurrentVisible() override;
    void ensureIndexVisible(const ModelIndex& index) override;
    bool deleteSelection() override;
    void editCurrent(bool focus) override;
    void clearSelection() override;
    bool isSelected(int row, int column) override;
    void cellColours(GridCellRenderInfo& info, wxColour& background, wxColour& text) override;
    bool tabMovesBetweenCells() override;
    void onMouse(wxMouseEvent& event) override;
    void onCaptureLost(wxMouseCaptureLostEvent& event) override;
    void paintOverlay(wxDC& dc, const wxRect& rect) override;
    void onContextMenu(wxContextMenuEvent& event) override;
    void onCellMouseDown(GridCellEvent& event) override;
    void onCellClick(GridCellEvent& event) override;
    void onCellDoubleClick(GridCellEvent& event) override;
    void onCellDrag(GridCellEvent& event) override;
    void onColumnResize(int column) override;
    wxWindow* edit(int row, int column, int focusMode) override;
    wxWindow* createEditor(int row, int column) override;
    void disposeEditor(wxWindow* editor, int row, int column) override;
    void onKeyDown(wxKeyEvent& event) override;
    void onKeyUp(wxKeyEvent& event) override;

protected:
    /// Whole rows or columns as the selection unit says.
    void normalize(ModelSelection& selection) const;
    void recomputeRootSelection();
    void connectModel(Model* model);
    void disconnectModel(Model* model);
    /// The first selected index, or the invalid one.
    ModelIndex firstSelected();
    bool liveModel() const
    {
        return m_model.get() != nullptr;
    }

private:
    void init();
    void onRootRowsInserted(const ModelIndex& parent, int first, int last);
    void onRootRowsRemoved(const ModelIndex& parent, int first, int last);
    /// Moves the root selection with rows inserted (count > 0) or removed in the root model.
    void shiftRootSelection(const ModelIndex& parent, int first, int last, bool inserted);
    void followModelRows(const ModelIndex& parent, int first);
    /// The selection, cursor and open editor put back on the root items they name.
    void syncFromRoot();
    void noteCursorInRoot();
    /// syncFromRoot now, and the root selection pruned of hidden items after the event.
    void followRoot();
    bool canToggle(const ModelIndex& index) const;

    GuardedPtr<Model> m_model;
    GuardedPtr<Model> m_rootWatched;
    ModelEditorFactory* m_editorFactory = nullptr;
    bool m_pressPending = false;
    ModelIndex m_pressedIndex;
    ModelSelection m_dragBase;
    bool m_dragBaseTaken = false;
    ModelIndex m_anchor;
    ModelIndex m_current;
    /// The root-model items of the cursor and of the open editor, kept across row changes.
    ModelIndex m_currentRoot;
    ModelIndex m_anchorRoot;
    ModelIndex m_editedRoot;
    bool m_prunePending = false;
    ModelIndex m_dropIndex;
    int m_dropPosition = 0;
    ModelIndex m_highlight;
    bool m_toggleCheckOnKey = true;
    bool m_toggleCheckOnDoubleClick = true;
    wxPoint m_dragStartPoint{0, 0};
    bool m_enterPressed = false;
};

/// A model's cell colour (0xRRGGBB) as a toolkit colour.
wxColour ModelColour(std::uint32_t rgb);

} // namespace orvo::gui::wx
