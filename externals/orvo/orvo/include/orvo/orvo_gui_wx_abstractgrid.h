#pragma once
// The owner-drawn grid control every grid of the library derives from. It knows nothing of
// models: two axes give the geometry, virtual operations give texts, spans, states and colours,
// one cell renderer draws every cell into a back buffer that survives between paints, and at
// most one in-place editor is open. Two windows: the grid (a scrolled window that also holds
// the optional headers and corner window) and its viewport, the scroll target that shows the
// cells and receives the mouse and the keys. GUI thread only.

#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/weakref.h>

#include "orvo/orvo_gridgeometry.h"
#include "orvo/orvo_gui_wx_gridcellrenderer.h"
#include "orvo/orvo_gui_wx_gridheader.h"
#include "orvo/orvo_gui_wx_gridkbdfindcontroller.h"
#include "orvo/orvo_gui_wx_gridscrolledwindow.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_modeleditorfactory.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_signal.h"

class wxMemoryDC;

namespace orvo {
class Model;
/// Marks the library's grids.
class Grids
{
};
} // namespace orvo

namespace orvo::gui {
class GridAxis;
}

namespace orvo::gui::wx {

class AbstractGrid;
class AutoScroller;

/// The cells' window of a grid.
class GridViewport : public Panel
{
public:
    GridViewport(AbstractGrid* grid, long style);
    ~GridViewport() override;
    AbstractGrid* grid() const noexcept
    {
        return m_grid;
    }
    void onPaint(wxPaintEvent& event) override;
    void onEraseBackground(wxEraseEvent& event) override;

private:
    AbstractGrid* m_grid;
};

struct GridCellEvent
{
    int column = -1;
    int row = -1;
    /// Content coordinates.
    int x = 0;
    int y = 0;
    wxMouseEvent* mouse = nullptr;
};

enum GridOptions : int {
    GridEditOnPress = 0x01,
    GridEditOnPressSelected = 0x02,
    GridEditOnDoubleClick = 0x04,
    GridEditOnSlowDoubleClick = 0x08,
    GridEditOnKey = 0x10,
    GridEditOnClick = 0x20,
    GridEditOnClickSelected = 0x40,
    GridEditOnAnyKey = 0x80,
};

class AbstractGrid : public GridScrolledWindow, public Grids, public ModelEditorHost, public gui::GridSpans
{
public:
    /// Takes ownership of the axes; a null axis is created on first use.
    AbstractGrid(wxWindow* parent, gui::GridAxis* columnAxis, gui::GridAxis* rowAxis, long style);
    ~AbstractGrid() override;

    // ---- signals
    Signal<int, int> scrolled;
    Signal<GridCellEvent&> cellPressed;
    Signal<GridCellEvent&> cellClicked;
    Signal<GridCellEvent&> cellDoubleClicked;
    /// Viewport client coordinates.
    Signal<int, int> contextMenu;
    Signal<int, int> columnResized;
    Signal<int, int> rowResized;
    /// (editor, action, keep, disposed): a slot may keep the editor open.
    Signal<wxWindow*, CloseEditorAction, bool&, bool&> editorClosing;

    // ---- the grid's own virtual operations
    virtual String cellText(int row, int column);
    virtual String toolTipText(int row, int column);
    int columnSpan(int row, int column) const override;
    int rowSpan(int row, int column) const override;
    virtual void setColumnHeader(const RefCountedGuardedPtr<GridHeader>& header);
    virtual void setRowHeader(const RefCountedGuardedPtr<GridHeader>& header);
    virtual void setRowCount(int count);
    virtual void setColumnCount(int count);
    /// Content coordinates, without the grid line that ends the cell.
    virtual wxRect cellRect(int row, int column);
    virtual int cellStateFlags(int row, int column);
    virtual Model* model() const;
    virtual ModelIndex indexAtPoint(const wxPoint& point);
    virtual ModelIndex indexFor(int row, int column) const;
    virtual ModelIndex viewIndexFor(int row, int column) const;
    virtual ModelIndex mapToModel(const ModelIndex& index) const;
    virtual ModelIndex mapFromModel(const ModelIndex& index) const;
    virtual ModelSelection& selection();
    virtual ModelSelection& secondarySelection();
    /// Returns the update counter.
    virtual int freeze(bool start);
    virtual void refresh();
    virtual void layoutChanged();
    virtual void refreshCells(const ModelSelection& cells);
    virtual void setCellsToRepaint(const ModelSelection& cells);
    virtual void stretchColumn(int column);
    virtual void setSelectionUnit(int unit);
    virtual void setSelectionMode(int mode);
    virtual void setOptions(int flags);
    virtual void selectIndexes(const ModelSelection& selection);
    virtual bool moveCursor(int dx, int dy);
    virtual void ensureCurrentVisible();
    virtual void ensureIndexVisible(const ModelIndex& index);
    virtual bool deleteSelection();
    virtual int findRowByPrefix(const String& text, int column, int firstRow);
    virtual bool selectRowByPrefix(const String& text, int column, int firstRow);
    virtual int findRowByText(const String& text, int column, int firstRow);
    virtual bool selectRowByText(const String& text, int column, int firstRow);
    virtual void editCurrent(bool focus);
    virtual void clearSelection();
    virtual bool isSelected(int row, int column);
    virtual void cellColours(GridCellRenderInfo& info, wxColour& background, wxColour& text);
    /// Focus mode 1 gives the editor the focus.
    virtual wxWindow* edit(int row, int column, int focusMode);
    virtual bool setEditor(wxWindow* editor, int row, int column, int focusMode);
    virtual bool tabMovesBetweenCells();
    virtual void drawCell(GridCellRenderInfo& info);
    virtual wxRect editorRect(GridCellRenderInfo& info);
    virtual void onSysColourChanged(wxSysColourChangedEvent& event);
    virtual void onClose(wxCloseEvent& event);
    void onPaint(wxPaintEvent& event) override;
    virtual void onViewportPaint(wxPaintEvent& event);
    virtual void renderToBuffer(wxMemoryDC& dc);
    virtual void blitBuffer(wxMemoryDC& buffer, wxDC& target);
    virtual void onMouse(wxMouseEvent& event);
    virtual void updateExtents();
    virtual void onCaptureLost(wxMouseCaptureLostEvent& event);
    virtual void onSize(wxSizeEvent& event);
    virtual void paintArea(wxDC& dc, const wxRect& rect);
    virtual void paintOverlay(wxDC& dc, const wxRect& rect);
    virtual void paintGridLines(wxDC& dc, const wxRect& rect);
    virtual void paintAllCells(wxDC& dc, const wxRect& rect);
    virtual void paintCells(wxDC& dc, const wxRect& rect);
    virtual void onContextMenu(wxContextMenuEvent& event);
    virtual void onCellMouseDown(GridCellEvent& event);
    virtual void onCellMouseUp(GridCellEvent& event);
    virtual void onCellClick(GridCellEvent& event);
    virtual void onCellDoubleClick(GridCellEvent& event);
    virtual void onCellDrag(GridCellEvent& event);
    virtual void onColumnResize(int column);
    virtual void onRowResize(int row);
    void onScroll(wxScrollWinEvent& event) override;
    virtual void onCellEnter(GridCellEvent& event);
    virtual void onCellLeave(GridCellEvent& event);
    virtual void onEditorClosed(wxCloseEvent& event);
    virtual void onNavigationKey(wxNavigationKeyEvent& event);
    virtual wxWindow* createEditor(int row, int column);
    virtual void destroyEditor(wxWindow* editor, CloseEditorAction action);
    virtual void disposeEditor(wxWindow* editor, int row, int column);
    virtual void onCharHook(wxKeyEvent& event);
    virtual void onKeyDown(wxKeyEvent& event);
    virtual void onKeyUp(wxKeyEvent& event);
    virtual void onAutoScroll(int orientation, int step);

    /// The ModelEditorHost operation.
    void closeEditor(CloseEditorAction action) override;

    // ---- window operations
    bool Enable(bool enable = true) override;
    bool HasFocus() const override;
    bool AcceptsFocus() const override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;
    wxSize DoGetBestSize() const override;
    void onColourChanged(IColourSource* changed) override;
    wxSize scrollTargetSize(const wxRect& content) const override;
    void layoutScrollTarget(const wxRect& content) override;
    void scrollPositionChanged() override;

    // ---- geometry, layout and settings
    gui::GridAxis& columnAxis();
    gui::GridAxis& rowAxis();
    const gui::GridAxis& columnAxis() const;
    const gui::GridAxis& rowAxis() const;
    void setColumnAxis(gui::GridAxis* axis);
    void setRowAxis(gui::GridAxis* axis);
    int rowHeight() const;
    int columnCount() const;
    int rowCount() const;
    void setColWidth(int column, float width);
    void setRowSize(int row, float height);
    void setRowHeight(int height);
    void resetRowHeight();
    void setDefaultColumnWidth(float width);
    void setMinimumColumnWidth(float width);
    void setGridLineWidth(int pixels);
    void setCellRenderer(const RCPtr<GridCellRenderer>& renderer);
    void setCellRendererRaw(GridCellRenderer* renderer);
    IGridCellRenderer* cellRenderer() const noexcept
    {
        return m_rendererRaw;
    }
    void setCornerWindow(wxWindow* window);
    void setColumnAlignment(int column, int alignment);
    int columnAlignment(int column) const;
    void setDefaultAlignment(int alignment);
    int defaultAlignment() const noexcept
    {
        return m_defaultAlignment;
    }
    int verticalAlignment() const noexcept
    {
        return m_verticalAlignment;
    }
    void centreTextVertically();
    void setHideSelectionWhenUnfocused(bool hide);
    void enableToolTips();
    void enableFontRowHeight();
    void setStretchColumn(int column);
    void stretchLastColumn();
    int stretchColumnIndex() const noexcept
    {
        return m_stretchColumn;
    }
    void resizeColumn(int column, float width);
    void setEllipsizeText(bool ellipsize);
    bool ellipsizesText() const noexcept
    {
        return m_ellipsize;
    }
    void enableAlternateRowColours();
    void setGreyWhenDisabled();
    void forceDisabledLook();
    void hideScrollBars();
    void hideHorizontalScrollBar();
    void setHoverHighlighting(bool on);
    void setAutoScrolling(bool on);
    void setCloseEditorOnFocusLoss(bool on);
    void setHandleDeleteKeys(bool on);
    void setDimSelectionWhenUnfocused(bool on);
    void setBackground(const SmartColour& colour);
    void setTextColour(const SmartColour& colour);
    void setGridLineColour(const SmartColour& colour);
    const SmartColour& backgroundColourSource() const noexcept
    {
        return m_colours[Background];
    }
    const SmartColour& textColourSource() const noexcept
    {
        return m_colours[Text];
    }

    wxPoint scrollOffset() const;
    void scrollToPixel(const wxPoint& point);
    void scrollToEnd();
    bool isScrolledToEnd() const;
    void ensureCellVisible(int row, int column);
    wxRect cellClientRect(int row, int column);
    wxRect visibleCellRect(int row, int column);
    bool isCellVisible(int row, int column);
    wxRect rowRect(int row);
    wxRect rowClientRect(int row);
    wxRect visibleRowRect(int row);
    bool isRowVisible(int row);
    void visibleRows(int& first, int& last);
    void findCoveringCell(int x, int y, int& row, int& column) const;
    wxRect selectionBoundingRect();
    void layoutViewport();
    void layoutHeaders();
    void syncColumnHeader();
    void syncRowHeader();
    void positionEditor();
    /// The cell area: the content area without the headers, in grid client coordinates.
    wxRect cellArea() const;

    GridViewport* viewport() const noexcept
    {
        return m_viewport;
    }
    wxWindow* editor() const noexcept
    {
        return m_editor;
    }
    int editedRow() const noexcept
    {
        return m_editRow;
    }
    int editedColumn() const noexcept
    {
        return m_editColumn;
    }
    int selectionUnit() const noexcept
    {
        return m_selectionUnit;
    }
    int selectionMode() const noexcept
    {
        return m_selectionMode;
    }
    int options() const noexcept
    {
        return m_options;
    }
    bool isFrozenGrid() const noexcept
    {
        return m_updateCounter > 0;
    }
    bool focusInside() const noexcept
    {
        return m_focusInside;
    }
    GridHeader* columnHeader() const
    {
        return m_columnHeader.get();
    }
    GridHeader* rowHeader() const
    {
        return m_rowHeader.get();
    }
    wxWindow* cornerWindow() const noexcept
    {
        return m_corner;
    }
    AutoScroller& autoScroller();
    /// The adapter through which a type-to-find controller searches this grid.
    GridKbdFindController::Grid& findTarget();

    /// What the last renderToBuffer did: whether it repainted everything, the areas it
    /// painted and how many cells it drew.
    struct PaintRecord
    {
        bool full = false;
        std::vector<wxRect> areas;
        int cells = 0;
    };
    const PaintRecord& lastPaint() const noexcept
    {
        return m_lastPaint;
    }
    const ModelSelection& cellsToRepaint() const noexcept
    {
        return m_repaint;
    }

protected:
    enum Colour {
        GridLines,
        AlternateRows,
        Background,
        Text,
        SelectionBackground,
        SelectionText,
        DisabledBackground,
        DisabledText,
        DisabledSelectionBackground,
        DisabledSelectionText,
        ColourCount
    };
    wxColour colourOf(Colour which) const;
    bool disabledLook() const;
    /// A render info for the cell with its rectangles and state.
    GridCellRenderInfo renderInfoFor(wxDC& dc, int row, int column);
    /// Moves the open editor to another cell (its model row moved) and places it there.
    void setEditedCell(int row, int column);
    /// Forgets per-model state (hover, pressed cell, editor position); derived grids extend it.
    virtual void forgetState(int reason);
    void updateVirtualSize();
    void onFocusChange(wxWindow* old, wxWindow* now);
    void endHover(GridCellEvent& event);
    /// Every call into overridable code ends with this check.
    bool alive(const GuardedPtr<GuardedObject>& self) const
    {
        return self.isAlive();
    }

    // ---- selection and editing settings
    int m_selectionUnit = 0;
    int m_selectionMode = 1;
    int m_options = 0x16;

    // ---- input state
    bool m_captured = false;
    bool m_dragSelecting = false;
    bool m_columnResize = false;
    bool m_rowResize = false;
    int m_resizeIndex = 0;
    int m_dragStart = 0;
    int m_startSize = 0;
    int m_lastMouseRow = -1;
    int m_lastMouseColumn = -1;
    int m_hoverRow = -1;
    int m_hoverColumn = -1;
    int m_pressedColumn = -1;
    int m_pressedRow = -1;
    bool m_pressedWasSelected = false;
    int m_dragColumn = -1;
    int m_dragRow = -1;
    std::unique_ptr<wxMouseEvent> m_dragEvent;

private:
    void init(long style);
    void bindEvents();
    void moveEditorBy(int columns, int rows);
    void onViewportMouse(wxMouseEvent& event);
    void onViewportKeyDown(wxKeyEvent& event);
    void onViewportKeyUp(wxKeyEvent& event);
    void onViewportCharHook(wxKeyEvent& event);
    void onViewportCaptureLost(wxMouseCaptureLostEvent& event);
    void onEditorCloseEvent(wxCloseEvent& event);
    void handleMouse(wxMouseEvent& event);
    void enlargeBuffer(int width, int height, bool keep);
    /// Selects the back buffer into the DC with the origin, colours and font of a paint.
    void selectBuffer(wxMemoryDC& dc);
    void fill(wxDC& dc, const wxRect& rect);
    void applyFontRowHeight();

    class FindTarget;

    RCPtr<GridCellRenderer> m_renderer;
    IGridCellRenderer* m_rendererRaw = nullptr;
    RefCountedGuardedPtr<GridHeader> m_columnHeader;
    RefCountedGuardedPtr<GridHeader> m_rowHeader;
    SignalConnectionTemporary m_columnHeaderLink;
    SignalConnectionTemporary m_rowHeaderLink;
    wxWindow* m_corner = nullptr;
    mutable std::unique_ptr<gui::GridAxis> m_columns;
    mutable std::unique_ptr<gui::GridAxis> m_rows;
    GridViewport* m_viewport = nullptr;
    SmartColour m_colours[ColourCount];

    bool m_alternateRows = false;
    bool m_showToolTips = true;
    bool m_fontRowHeight = false;
    bool m_hideSelectionUnfocused = false;
    bool m_ellipsize = false;
    bool m_closeEditorOnFocusLoss = false;
    bool m_focusInside = false;
    bool m_dimSelectionUnfocused = true;
    bool m_handleDelete = true;
    bool m_greyWhenDisabled = true;
    bool m_forceDisabledLook = false;
    bool m_hover = false;
    bool m_autoScrolling = false;
    bool m_rememberedFocus = false;
    int m_stretchColumn = -1;
    int m_updateCounter = 0;
    int m_defaultAlignment = 0;
    std::vector<int> m_alignments;
    int m_verticalAlignment = 0;

    wxWindow* m_editor = nullptr;
    int m_editRow = -1;
    int m_editColumn = -1;
    std::unique_ptr<AutoScroller> m_autoScroller;

    wxBitmap m_buffer;
    wxSize m_bufferLargest{0, 0};
    wxSize m_bufferLogical{0, 0};
    wxPoint m_lastPaintScroll{0, 0};
    bool m_fullRepaint = true;
    ModelSelection m_repaint;
    PaintRecord m_lastPaint;

    ModelSelection m_selection;
    ModelSelection m_secondarySelection;
    std::unique_ptr<FindTarget> m_findTarget;
};

} // namespace orvo::gui::wx
