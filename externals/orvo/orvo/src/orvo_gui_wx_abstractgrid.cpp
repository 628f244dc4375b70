#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo/orvo_gui_wx_textedit.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <cairo.h>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/textentry.h>
#include <wx/uiaction.h>
#include <wx/wupdlock.h>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_autoscroller.h"
#include "orvo/orvo_gui_wx_basicgridcellrenderer.h"
#include "orvo/orvo_gui_wx_nativetheme.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"

namespace orvo::gui::wx {

namespace {

/// The last double click on any grid, for the slow-double-click edit.
struct LastDoubleClick
{
    std::chrono::steady_clock::time_point time{};
    wxPoint position{-100000, -100000};
    bool valid = false;
};
LastDoubleClick& lastDoubleClick()
{
    static LastDoubleClick last;
    return last;
}

/// Clips the drawing of one cell. The toolkit's clip of a drawing context builds a path object,
/// queries the clip extents and applies pen and brush again at every change, which per cell costs
/// more than the cell's own drawing; on a cairo context the rectangle goes to cairo directly.
/// The toolkit's clip is set again by the caller after the cells.
class CellClip
{
public:
    explicit CellClip(wxDC& dc) : m_dc(dc)
    {
        wxGraphicsContext* gc = dc.GetGraphicsContext();
        if (gc && gc->GetRenderer() == wxGraphicsRenderer::GetCairoRenderer())
            m_cairo = static_cast<cairo_t*>(gc->GetNativeContext());
    }
    void set(const wxRect& r)
    {
        if (!m_cairo) {
            m_dc.DestroyClippingRegion();
            m_dc.SetClippingRegion(r);
            return;
        }
        cairo_reset_clip(m_cairo);
        cairo_new_path(m_cairo);
        cairo_rectangle(m_cairo, r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
        cairo_clip(m_cairo);
    }

private:
    wxDC& m_dc;
    cairo_t* m_cairo = nullptr;
};

wxRect toWx(const gui::GridRect& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

void postToGui(std::function<void()> call)
{
    MessageDelegateServer::instance().post(makeMessageDelegate(std::move(call)));
}

} // namespace

// ---- GridViewport ----------------------------------------------------------------------------

GridViewport::GridViewport(AbstractGrid* grid, long style) : Panel(grid, String("panel"), style), m_grid(grid)
{
    SetMinSize(wxSize(128, 16));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

GridViewport::~GridViewport() = default;

void GridViewport::onPaint(wxPaintEvent& event)
{
    m_grid->onViewportPaint(event);
}

void GridViewport::onEraseBackground(wxEraseEvent&)
{
}

// ---- the type-to-find target -----------------------------------------------------------------

class AbstractGrid::FindTarget : public GridKbdFindController::Grid
{
public:
    explicit FindTarget(AbstractGrid& grid) : m_grid(grid) {}
    wxWindow* clientWindow() const override
    {
        return m_grid.viewport();
    }
    ModelSelection selection() const override
    {
        return m_grid.selection();
    }
    bool findAndSelect(const String& text, int column, int startRow) override
    {
        return m_grid.selectRowByPrefix(text, column, startRow);
    }

private:
    AbstractGrid& m_grid;
};

// ---- construction ----------------------------------------------------------------------------

AbstractGrid::AbstractGrid(wxWindow* parent, gui::GridAxis* columnAxis, gui::GridAxis* rowAxis, long style)
    : GridScrolledWindow(parent, String("panel"), style | wxWANTS_CHARS), m_columns(columnAxis), m_rows(rowAxis)
{
    init(style | wxWANTS_CHARS);
}

void AbstractGrid::init(long style)
{
    m_colours[GridLines] = SystemTintColour(wxSYS_COLOUR_WINDOW, 0.1, wxSYS_COLOUR_WINDOWTEXT);
    m_colours[AlternateRows] = SystemTintColour(wxSYS_COLOUR_WINDOW, 0.05, wxSYS_COLOUR_HIGHLIGHT);
    m_colours[Background] = SmartColour(wxSYS_COLOUR_WINDOW);
    m_colours[Text] = SmartColour(wxSYS_COLOUR_WINDOWTEXT);
    m_colours[SelectionBackground] = SmartColour(wxSYS_COLOUR_HIGHLIGHT);
    m_colours[SelectionText] = SmartColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    m_colours[DisabledBackground] = SmartColour(wxSYS_COLOUR_BTNFACE);
    m_colours[DisabledText] = SmartColour(wxSYS_COLOUR_GRAYTEXT);
    m_colours[DisabledSelectionBackground] = SystemTintColour(wxSYS_COLOUR_BTNFACE, 0.05, wxSYS_COLOUR_HIGHLIGHT);
    m_colours[DisabledSelectionText] = SystemTintColour(wxSYS_COLOUR_GRAYTEXT, 0.05, wxSYS_COLOUR_HIGHLIGHTTEXT);
    for (SmartColour& c : m_colours)
        c.addObserver(this);

    m_renderer = RCPtr<GridCellRenderer>(new DefaultGridCellRenderer());
    m_rendererRaw = m_renderer.get();
    m_autoScroller = std::make_unique<AutoScroller>();
    m_findTarget = std::make_unique<FindTarget>(*this);

    SetMinSize(wxSize(128, 16));
    m_viewport = new GridViewport(this, (style & wxWANTS_CHARS) | wxBORDER_NONE);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    GridScrolledWindow::SetFont(font);
    m_viewport->SetFont(font);
    setScrollTarget(m_viewport);
    SetScrollRate(16, 16);
    bindEvents();
    if (App* app = App::instance())
        app->focusChanged.connect(this, &AbstractGrid::onFocusChange);
    resetRowHeight();
    GuardedPtr<AbstractGrid> self(this);
    m_autoScroller->setStepCallback([self](const wxPoint&, int orientation, int step) {
        if (AbstractGrid* grid = self.get())
            grid->onAutoScroll(orientation, step);
    });
    setBackground(m_colours[Background]);
}

AbstractGrid::~AbstractGrid()
{
    if (m_viewport && m_viewport->HasCapture())
        m_viewport->ReleaseMouse();
    if (m_autoScroller)
        m_autoScroller->stop();
    for (SmartColour& c : m_colours)
        c.removeObserver(this);
    if (GridHeader* h = m_columnHeader.get())
        columnResized.disconnect(h);
    if (GridHeader* h = m_rowHeader.get())
        rowResized.disconnect(h);
}

void AbstractGrid::bindEvents()
{
    Bind(wxEVT_SYS_COLOUR_CHANGED, &AbstractGrid::onSysColourChanged, this);
    Bind(wxEVT_CLOSE_WINDOW, &AbstractGrid::onClose, this);
    Bind(wxEVT_CONTEXT_MENU, &AbstractGrid::onContextMenu, this);
    Bind(wxEVT_KEY_DOWN, &AbstractGrid::onKeyDown, this);
    Bind(wxEVT_KEY_UP, &AbstractGrid::onKeyUp, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
          wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK,
          wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
          wxEVT_MOUSEWHEEL, wxEVT_MAGNIFY})
        m_viewport->Bind(type, &AbstractGrid::onViewportMouse, this);
    m_viewport->Bind(wxEVT_MOUSE_CAPTURE_LOST, &AbstractGrid::onViewportCaptureLost, this);
    m_viewport->Bind(wxEVT_CHAR_HOOK, &AbstractGrid::onViewportCharHook, this);
    m_viewport->Bind(wxEVT_KEY_DOWN, &AbstractGrid::onViewportKeyDown, this);
    m_viewport->Bind(wxEVT_KEY_UP, &AbstractGrid::onViewportKeyUp, this);
    m_viewport->Bind(wxEVT_NAVIGATION_KEY, &AbstractGrid::onNavigationKey, this);
}

// ---- defaults of the virtual operations ------------------------------------------------------

String AbstractGrid::cellText(int, int)
{
    return String();
}

String AbstractGrid::toolTipText(int row, int column)
{
    return cellText(row, column);
}

int AbstractGrid::columnSpan(int, int column) const
{
    return column < 0 ? columnCount() : 1;
}

int AbstractGrid::rowSpan(int row, int) const
{
    return row < 0 ? rowCount() : 1;
}

void AbstractGrid::setColumnHeader(const RefCountedGuardedPtr<GridHeader>& header)
{
    if (GridHeader* old = m_columnHeader.get())
        columnResized.disconnect(old);
    m_columnHeader = header;
    syncColumnHeader();
    layoutHeaders();
    if (GridHeader* h = m_columnHeader.get())
        columnResized.connect(h, &GridHeader::setSectionSize);
    layoutChanged();
    AdjustScrollbars();
}

void AbstractGrid::setRowHeader(const RefCountedGuardedPtr<GridHeader>& header)
{
    if (GridHeader* old = m_rowHeader.get())
        rowResized.disconnect(old);
    m_rowHeader = header;
    syncRowHeader();
    layoutHeaders();
    if (GridHeader* h = m_rowHeader.get())
        rowResized.connect(h, &GridHeader::setSectionSize);
    layoutChanged();
    AdjustScrollbars();
}

void AbstractGrid::setRowCount(int count)
{
    rowAxis().setCount(count);
    layoutChanged();
}

void AbstractGrid::setColumnCount(int count)
{
    columnAxis().setCount(count);
    layoutChanged();
}

wxRect AbstractGrid::cellRect(int row, int column)
{
    return toWx(gui::gridCellRect(columnAxis(), rowAxis(), *this, row, column));
}

int AbstractGrid::cellStateFlags(int row, int column)
{
    if (!m_hover)
        return 0;
    if (m_selectionUnit == 1)
        return row == m_hoverRow && row >= 0 ? int(GridCellHot) : 0;
    return row == m_hoverRow && column == m_hoverColumn && row >= 0 ? int(GridCellHot) : 0;
}

Model* AbstractGrid::model() const
{
    return nullptr;
}

ModelIndex AbstractGrid::indexAtPoint(const wxPoint& point)
{
    int row = -1;
    int column = -1;
    findCoveringCell(point.x, point.y, row, column);
    return indexFor(row, column);
}

ModelIndex AbstractGrid::indexFor(int row, int column) const
{
    return ModelIndex(row, column);
}

ModelIndex AbstractGrid::viewIndexFor(int row, int column) const
{
    return indexFor(row, column);
}

ModelIndex AbstractGrid::mapToModel(const ModelIndex& index) const
{
    return index;
}

ModelIndex AbstractGrid::mapFromModel(const ModelIndex& index) const
{
    return index;
}

ModelSelection& AbstractGrid::selection()
{
    return m_selection;
}

ModelSelection& AbstractGrid::secondarySelection()
{
    return m_secondarySelection;
}

int AbstractGrid::freeze(bool start)
{
    if (start)
        ++m_updateCounter;
    else if (m_updateCounter > 0)
        --m_updateCounter;
    return m_updateCounter;
}

void AbstractGrid::refresh()
{
    m_fullRepaint = true;
    if (m_viewport)
        m_viewport->Refresh(false);
}

void AbstractGrid::layoutChanged()
{
    if (m_updateCounter > 0)
        return;
    refresh();
    syncColumnHeader();
    stretchColumn(m_stretchColumn);
    updateVirtualSize();
    m_viewport->Refresh(false);
}

void AbstractGrid::refreshCells(const ModelSelection& cells)
{
    if (cells.empty()) {
        refresh();
        layoutChanged();
        return;
    }
    ModelSelection merged = m_repaint;
    // Cells are compared by row and column only: tree nodes play no part in painting.
    for (const ModelIndex& i : cells)
        merged.add(ModelIndex(i.row(), i.column()));
    setCellsToRepaint(merged);
    m_viewport->Refresh(false);
}

void AbstractGrid::setCellsToRepaint(const ModelSelection& cells)
{
    m_repaint = cells;
}

void AbstractGrid::stretchColumn(int column)
{
    const int count = columnCount();
    const int c = m_stretchColumn == -2 ? count - 1 : column;
    if (c < 0 || c >= count)
        return;
    setColWidth(c, float(gui::gridStretchedWidth(columnAxis(), c, cellArea().width)));
    layoutHeaders();
    updateVirtualSize();
}

void AbstractGrid::setSelectionUnit(int unit)
{
    clearSelection();
    m_selectionUnit = unit;
}

void AbstractGrid::setSelectionMode(int mode)
{
    clearSelection();
    m_selectionMode = mode;
}

void AbstractGrid::setOptions(int flags)
{
    m_options = flags;
}

void AbstractGrid::selectIndexes(const ModelSelection&)
{
}

bool AbstractGrid::moveCursor(int, int)
{
    return false;
}

void AbstractGrid::ensureCurrentVisible()
{
}

void AbstractGrid::ensureIndexVisible(const ModelIndex&)
{
}

bool AbstractGrid::deleteSelection()
{
    return false;
}

int AbstractGrid::findRowByPrefix(const String& text, int column, int firstRow)
{
    const int rows = rowCount();
    for (int r = std::max(firstRow, 0); r < rows; ++r) {
        String t = cellText(r, column);
        if (t.length() > text.length())
            t.Truncate(text.length());
        if (t.CmpNoCase(text) == 0)
            return r;
    }
    return -1;
}

bool AbstractGrid::selectRowByPrefix(const String& text, int column, int firstRow)
{
    const int row = findRowByPrefix(text, column, firstRow);
    if (row < 0)
        return false;
    GuardedPtr<GuardedObject> self(this);
    selectIndexes(ModelSelection(indexFor(row, column)));
    if (!self)
        return true;
    ensureCurrentVisible();
    if (self)
        m_viewport->SetFocus();
    return true;
}

int AbstractGrid::findRowByText(const String& text, int column, int firstRow)
{
    const int rows = rowCount();
    for (int r = std::max(firstRow, 0); r < rows; ++r) {
        String t = cellText(r, column);
        t.Trim(true);
        if (t.length() == text.length() && t.CmpNoCase(text) == 0)
            return r;
    }
    return -1;
}

bool AbstractGrid::selectRowByText(const String& text, int column, int firstRow)
{
    const int row = findRowByText(text, column, firstRow);
    if (row < 0)
        return false;
    GuardedPtr<GuardedObject> self(this);
    selectIndexes(ModelSelection(indexFor(row, column)));
    if (!self)
        return true;
    ensureCurrentVisible();
    if (self)
        m_viewport->SetFocus();
    return true;
}

void AbstractGrid::editCurrent(bool)
{
}

void AbstractGrid::clearSelection()
{
}

bool AbstractGrid::isSelected(int, int)
{
    return false;
}

wxColour AbstractGrid::colourOf(Colour which) const
{
    return m_colours[which].toWxColour();
}

bool AbstractGrid::disabledLook() const
{
    return m_greyWhenDisabled && (!IsEnabled() || m_forceDisabledLook);
}

void AbstractGrid::cellColours(GridCellRenderInfo& info, wxColour& background, wxColour& text)
{
    const wxColour base = (m_alternateRows && (info.row & 1)) ? colourOf(AlternateRows) : colourOf(Background);
    const bool selected = (info.state & GridCellSelected) != 0;
    if (disabledLook()) {
        if (selected && !m_hideSelectionUnfocused) {
            background = colourOf(DisabledSelectionBackground);
            text = colourOf(DisabledSelectionText);
        } else {
            background = colourOf(DisabledBackground);
            text = colourOf(DisabledText);
        }
        background.Set(background.Red(), background.Green(), background.Blue(), 255);
        text.Set(text.Red(), text.Green(), text.Blue(), 255);
        return;
    }
    if (selected) {
        text = colourOf(SelectionText);
        if (!m_focusInside && m_dimSelectionUnfocused) {
            if (m_hideSelectionUnfocused) {
                background = base;
                text = colourOf(Text);
            } else {
                background = BlendColours(colourOf(Background), colourOf(SelectionBackground), 0.5);
            }
        } else {
            background = colourOf(SelectionBackground);
        }
    } else {
        background = base;
        text = colourOf(Text);
    }
    if (info.state & GridCellGreyText)
        text = selected ? colourOf(DisabledSelectionText) : colourOf(DisabledText);
    if (info.state & GridCellHot) {
        if (background == base)
            background = BlendColours(base, colourOf(SelectionBackground), 0.5);
        else
            background = BlendColours(background, base, 0.5);
    }
    background.Set(background.Red(), background.Green(), background.Blue(), 255);
    text.Set(text.Red(), text.Green(), text.Blue(), 255);
}

wxWindow* AbstractGrid::edit(int row, int column, int focusMode)
{
    if (m_editor && m_editRow == row && m_editColumn == column) {
        if (focusMode == 1)
            m_editor->SetFocus();
        return m_editor;
    }
    GuardedPtr<GuardedObject> self(this);
    if (!setEditor(nullptr, row, column, 0) || !self)
        return nullptr;
    wxWindow* window = createEditor(row, column);
    if (!self || !window)
        return nullptr;
    if (!setEditor(window, row, column, focusMode))
        return nullptr;
    return window;
}

bool AbstractGrid::setEditor(wxWindow* editor, int row, int column, int focusMode)
{
    wxWindowUpdateLocker frozen(m_viewport);
    GuardedPtr<GuardedObject> self(this);
    if (m_editor)
        closeEditor(CloseEditorCommit);
    if (!self)
        return false;
    if (m_editor)
        return false;
    m_editor = editor;
    m_editRow = editor ? row : -1;
    m_editColumn = editor ? column : -1;
    if (editor) {
        editor->Bind(wxEVT_CLOSE_WINDOW, &AbstractGrid::onEditorCloseEvent, this);
        positionEditor();
        if (focusMode == 1)
            editor->SetFocus();
    }
    m_viewport->Refresh(false);
    return true;
}

bool AbstractGrid::tabMovesBetweenCells()
{
    return false;
}

void AbstractGrid::drawCell(GridCellRenderInfo& info)
{
    m_rendererRaw->draw(info);
}

wxRect AbstractGrid::editorRect(GridCellRenderInfo& info)
{
    return m_rendererRaw->editorRect(info);
}

void AbstractGrid::onSysColourChanged(wxSysColourChangedEvent& event)
{
    refresh();
    event.Skip();
}

void AbstractGrid::onClose(wxCloseEvent& event)
{
    closeEditor(CloseEditorDiscard);
    event.Skip();
}

void AbstractGrid::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Only the corner between the scroll bars shows the grid window itself.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colourOf(disabledLook() ? DisabledBackground : Background)));
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
    ThemedBorderRequest request;
    request.message = ThemedBorderMessage::Paint;
    request.dc = &dc;
    HandleThemedBorderMessage(true, this, request);
}

// ---- painting --------------------------------------------------------------------------------

GridCellRenderInfo AbstractGrid::renderInfoFor(wxDC& dc, int row, int column)
{
    GridCellRenderInfo info;
    info.grid = this;
    info.dc = &dc;
    info.cellRect = cellRect(row, column);
    info.innerRect = info.cellRect;
    info.row = row;
    info.column = column;
    info.state = std::uint32_t(cellStateFlags(row, column));
    return info;
}

void AbstractGrid::onViewportPaint(wxPaintEvent&)
{
    wxMemoryDC memory;
    renderToBuffer(memory);
    wxPaintDC paint(m_viewport);
    if (m_buffer.IsOk())
        blitBuffer(memory, paint);
    if (GridHeader* h = m_columnHeader.get())
        if (wxWindow* w = h->window())
            w->Update();
    if (GridHeader* h = m_rowHeader.get())
        if (wxWindow* w = h->window())
            w->Update();
}

void AbstractGrid::enlargeBuffer(int width, int height, bool keep)
{
    if (width <= m_bufferLargest.x && height <= m_bufferLargest.y && m_buffer.IsOk())
        return;
    m_bufferLargest.x = std::max(m_bufferLargest.x, width);
    m_bufferLargest.y = std::max(m_bufferLargest.y, height);
    if (m_bufferLargest.x <= 0 || m_bufferLargest.y <= 0)
        return;
    wxBitmap bigger;
    const double scale = m_viewport->GetContentScaleFactor();
    if (scale > 1.0)
        bigger.CreateWithDIPSize(wxSize(m_bufferLargest.x, m_bufferLargest.y), scale, 32);
    else
        bigger.Create(m_bufferLargest.x, m_bufferLargest.y, 32);
    if (keep && m_buffer.IsOk()) {
        wxMemoryDC to(bigger);
        wxMemoryDC from(m_buffer);
        to.Blit(0, 0, m_buffer.GetWidth(), m_buffer.GetHeight(), &from, 0, 0);
    }
    m_buffer = bigger;
}

void AbstractGrid::selectBuffer(wxMemoryDC& dc)
{
    // A memory DC without a bitmap has no drawing context on GTK: its state can only be set
    // once the buffer is selected.
    dc.SelectObject(m_buffer);
    const wxPoint offset = scrollOffset();
    dc.SetDeviceOrigin(-offset.x, -offset.y);
    const bool grey = disabledLook();
    dc.SetBackground(wxBrush(colourOf(grey ? DisabledBackground : Background)));
    dc.SetTextForeground(colourOf(grey ? DisabledText : Text));
    dc.SetFont(m_viewport->GetFont());
}

void AbstractGrid::renderToBuffer(wxMemoryDC& dc)
{
    m_lastPaint = PaintRecord{};
    if (m_updateCounter > 0) {
        if (m_buffer.IsOk())
            selectBuffer(dc);
        return;
    }
    const wxPoint offset = scrollOffset();
    const wxSize client = m_viewport->GetClientSize();
    const int w = client.x;
    const int h = client.y;
    const int dx = offset.x - m_lastPaintScroll.x;
    const int dy = offset.y - m_lastPaintScroll.y;
    if (m_fullRepaint || std::abs(dx) >= w || std::abs(dy) >= h || !m_buffer.IsOk())
        m_fullRepaint = true;
    if (m_fullRepaint) {
        enlargeBuffer(w, h, false);
        m_bufferLogical = client;
        if (!m_buffer.IsOk())
            return;
        selectBuffer(dc);
        m_lastPaint.full = true;
        paintArea(dc, wxRect(offset.x, offset.y, w, h));
    } else {
        selectBuffer(dc);
        const wxSize old = m_bufferLogical;
        if (dx != 0 || dy != 0) {
            // The still visible part moves; only what scrolled in is painted.
            const wxBitmap copy = m_buffer.GetSubBitmap(wxRect(0, 0, m_buffer.GetWidth(), m_buffer.GetHeight()));
            dc.DrawBitmap(copy, offset.x - dx, offset.y - dy, false);
        }
        if (!m_repaint.empty())
            paintArea(dc, wxRect(offset.x, offset.y, std::min(w, old.x), std::min(h, old.y)));
        if (dx != 0 || dy != 0) {
            m_fullRepaint = true;
            if (dx > 0)
                paintArea(dc, wxRect(offset.x + w - dx, offset.y, dx, h));
            else if (dx < 0)
                paintArea(dc, wxRect(offset.x, offset.y, -dx, h));
            if (dy > 0)
                paintArea(dc, wxRect(offset.x, offset.y + h - dy, w, dy));
            else if (dy < 0)
                paintArea(dc, wxRect(offset.x, offset.y, w, -dy));
        }
        if (client != old) {
            dc.SelectObject(wxNullBitmap);
            enlargeBuffer(w, h, true);
            selectBuffer(dc);
            m_bufferLogical = client;
            m_fullRepaint = true;
            if (w > old.x)
                paintArea(dc, wxRect(offset.x + old.x, offset.y, w - old.x, old.y));
            if (h > old.y)
                paintArea(dc, wxRect(offset.x, offset.y + old.y, w, h - old.y));
        }
    }
    m_lastPaintScroll = offset;
    m_fullRepaint = false;
    dc.DestroyClippingRegion();
}

void AbstractGrid::blitBuffer(wxMemoryDC& buffer, wxDC& target)
{
    const wxSize client = m_viewport->GetClientSize();
    const wxPoint offset = scrollOffset();
    target.Blit(0, 0, client.x + 1, client.y + 1, &buffer, offset.x, offset.y, wxCOPY, false);
}

void AbstractGrid::fill(wxDC& dc, const wxRect& rect)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(dc.GetBackground());
    dc.DrawRectangle(rect);
}

void AbstractGrid::paintArea(wxDC& dc, const wxRect& rect)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    m_lastPaint.areas.push_back(rect);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(rect);
    if (m_fullRepaint)
        fill(dc, rect);
    paintGridLines(dc, rect);
    if (m_fullRepaint || !m_repaint.empty())
        paintCells(dc, rect);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(rect);
    paintOverlay(dc, rect);
    dc.DestroyClippingRegion();
}

void AbstractGrid::paintOverlay(wxDC&, const wxRect&)
{
}

void AbstractGrid::paintGridLines(wxDC& dc, const wxRect& rect)
{
    const gui::GridAxis& columns = columnAxis();
    const gui::GridAxis& rows = rowAxis();
    if (columns.count() <= 0 || rows.count() <= 0)
        return;
    dc.SetBrush(wxBrush(colourOf(GridLines)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    const int lc = columns.lineWidth();
    const int lr = rows.lineWidth();
    const int W = columns.totalSize();
    const int H = rows.totalSize();
    int firstRow = 0;
    int firstColumn = 0;
    findCoveringCell(rect.x, rect.y, firstRow, firstColumn);
    firstRow = std::max(firstRow, 0);
    firstColumn = std::max(firstColumn, 0);
    const int right = rect.x + rect.width - 1;
    const int bottom = rect.y + rect.height - 1;
    if (lc > 0 && H >= rect.y)
        for (int j = std::max(firstColumn, 1); j < columns.count(); ++j) {
            const int x = columns.position(j);
            if (x > right + lc)
                break;
            dc.DrawRectangle(x - lc, rect.y, lc, H - rect.y);
        }
    if (lr > 0 && W >= rect.x)
        for (int i = std::max(firstRow, 1); i < rows.count(); ++i) {
            const int y = rows.position(i);
            if (y > bottom + lr)
                break;
            dc.DrawRectangle(rect.x, y - lr, W - rect.x, lr);
        }
    if (lc > 0 && W - lc <= right && H >= rect.y)
        dc.DrawRectangle(W - lc, rect.y, lc, H - rect.y);
    if (lr > 0 && H - lr <= bottom && W >= rect.x)
        dc.DrawRectangle(rect.x, H - lr, W - rect.x, lr);
}

void AbstractGrid::paintCells(wxDC& dc, const wxRect& rect)
{
    const gui::GridAxis& columns = columnAxis();
    const gui::GridAxis& rows = rowAxis();
    const int rowTotal = rows.count();
    const int columnTotal = columns.count();
    if (rowTotal <= 0 || columnTotal <= 0)
        return;
    int firstRow = 0;
    int firstColumn = 0;
    findCoveringCell(rect.x, rect.y, firstRow, firstColumn);
    firstRow = std::max(firstRow, 0);
    firstColumn = std::max(firstColumn, 0);
    const int right = rect.x + rect.width - 1;
    const int bottom = rect.y + rect.height - 1;
    CellClip clip(dc);
    for (int r = firstRow; r < rowTotal && rows.position(r) <= bottom; ++r) {
        for (int c = firstColumn; c < columnTotal && columns.position(c) <= right; ++c) {
            if (columnSpan(r, c) == 0 || rowSpan(r, c) == 0) {
                if (!m_repaint.empty())
                    m_repaint.remove(ModelIndex(r, c));
                continue;
            }
            const bool wanted = m_fullRepaint || m_repaint.contains(ModelIndex(r, c));
            if (wanted) {
                GridCellRenderInfo info = renderInfoFor(dc, r, c);
                clip.set(info.cellRect.Intersect(rect));
                drawCell(info);
                ++m_lastPaint.cells;
                if (!m_repaint.empty())
                    m_repaint.remove(ModelIndex(r, c));
            }
            if (!m_fullRepaint && m_repaint.empty())
                return;
        }
        if (!m_repaint.empty())
            m_repaint.remove(ModelIndex(r, -1));
    }
    m_repaint.clear();
}

void AbstractGrid::paintAllCells(wxDC& dc, const wxRect& rect)
{
    const gui::GridAxis& columns = columnAxis();
    const gui::GridAxis& rows = rowAxis();
    if (rows.count() <= 0 || columns.count() <= 0)
        return;
    int firstRow = 0;
    int firstColumn = 0;
    findCoveringCell(rect.x, rect.y, firstRow, firstColumn);
    firstRow = std::max(firstRow, 0);
    firstColumn = std::max(firstColumn, 0);
    CellClip clip(dc);
    for (int r = firstRow; r < rows.count() && rows.position(r) < rect.y + rect.height; ++r)
        for (int c = firstColumn; c < columns.count() && columns.position(c) < rect.x + rect.width; ++c) {
            if (columnSpan(r, c) == 0 || rowSpan(r, c) == 0)
                continue;
            GridCellRenderInfo info = renderInfoFor(dc, r, c);
            clip.set(info.cellRect);
            drawCell(info);
        }
    dc.DestroyClippingRegion();
}

// ---- mouse -----------------------------------------------------------------------------------

void AbstractGrid::onViewportMouse(wxMouseEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    onMouse(event);
    if (self)
        event.Skip();
}

void AbstractGrid::onMouse(wxMouseEvent& event)
{
    handleMouse(event);
}

void AbstractGrid::endHover(GridCellEvent& event)
{
    GridCellEvent leave = event;
    leave.row = m_hoverRow;
    leave.column = m_hoverColumn;
    m_hoverRow = -1;
    m_hoverColumn = -1;
    onCellLeave(leave);
}

void AbstractGrid::handleMouse(wxMouseEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    const wxPoint offset = scrollOffset();
    const int px = event.GetX() + offset.x;
    const int py = event.GetY() + offset.y;
    int row = -1;
    int column = -1;
    findCoveringCell(px, py, row, column);

    if (m_showToolTips && (row != m_lastMouseRow || column != m_lastMouseColumn) && row >= 0 && column >= 0) {
        m_viewport->UnsetToolTip();
        const String tip = toolTipText(row, column);
        if (!self)
            return;
        if (!tip.empty())
            m_viewport->SetToolTip(tip);
    }
    m_lastMouseRow = row;
    m_lastMouseColumn = column;

    const int rows = rowCount();
    const int columns = columnCount();
    GridCellEvent cell;
    cell.row = rows > 0 ? std::clamp(row, 0, rows - 1) : 0;
    cell.column = columns > 0 ? std::clamp(column, 0, columns - 1) : 0;
    cell.x = px;
    cell.y = py;
    cell.mouse = &event;
    const int hoverRow = row >= 0 && row < rows ? row : -1;
    const int hoverColumn = column >= 0 && column < columns ? column : -1;

    if (event.Leaving()) {
        if (m_hoverRow >= 0 || m_hoverColumn >= 0)
            endHover(cell);
        if (self)
            m_viewport->SetCursor(wxNullCursor);
        return;
    }
    if (hoverRow != m_hoverRow || hoverColumn != m_hoverColumn) {
        if (m_hoverRow >= 0 || m_hoverColumn >= 0)
            endHover(cell);
        if (!self)
            return;
        m_hoverRow = hoverRow;
        m_hoverColumn = hoverColumn;
        if (hoverRow != -1 || hoverColumn != -1) {
            GridCellEvent enter = cell;
            enter.row = hoverRow;
            enter.column = hoverColumn;
            onCellEnter(enter);
            if (!self)
                return;
        }
    }
    if (event.GetEventType() == wxEVT_MOUSEWHEEL)
        return;

    const bool down = event.ButtonDown();
    const bool up = event.ButtonUp();
    const bool dclick = event.ButtonDClick();
    if (down || dclick) {
        if (!m_captured) {
            if (!m_viewport->HasCapture())
                m_viewport->CaptureMouse();
            m_viewport->SetFocus();
            m_captured = true;
        }
    } else if (up) {
        if (m_captured && m_viewport->HasCapture())
            m_viewport->ReleaseMouse();
        m_captured = false;
    }

    const bool moving = event.Moving();
    const bool dragging = event.Dragging();
    if (!moving && !dragging && (down || up || dclick)) {
        if (event.LeftUp()) {
            m_dragSelecting = false;
        } else if (dclick) {
            m_dragSelecting = false;
            if (m_viewport->HasCapture())
                m_viewport->ReleaseMouse();
            m_captured = false;
            cellDoubleClicked.emit(cell);
            if (!self)
                return;
            onCellDoubleClick(cell);
            if (!self)
                return;
        } else if (down && m_columnResize && event.LeftDown()) {
            m_dragStart = px;
            m_startSize = int(columnAxis().size(m_resizeIndex));
        } else if (down && m_rowResize && event.LeftDown()) {
            m_dragStart = py;
            m_startSize = int(rowAxis().size(m_resizeIndex));
        } else if (down) {
            if (event.LeftDown())
                m_dragSelecting = true;
            const bool outside = !wxRect(m_viewport->GetClientSize()).Contains(event.GetPosition());
            if (!(event.RightDown() && outside)) {
                cellPressed.emit(cell);
                if (!self)
                    return;
                onCellMouseDown(cell);
                if (!self)
                    return;
            }
        }
    } else if (moving) {
        m_columnResize = false;
        m_rowResize = false;
        const gui::GridAxis& cAxis = columnAxis();
        const gui::GridAxis& rAxis = rowAxis();
        if (px > cAxis.lineWidth() + 3 && cAxis.distanceToBoundary(px) < 4) {
            const int c = cAxis.indexAt(cAxis.lineWidth() + cAxis.snapToBoundary(px)) - 1;
            if (cAxis.isResizable(c)) {
                m_viewport->SetCursor(wxCursor(wxCURSOR_SIZEWE));
                m_columnResize = true;
                m_resizeIndex = c;
            }
        }
        if (!m_columnResize && py > rAxis.lineWidth() + 3 && rAxis.distanceToBoundary(py) < 4) {
            const int r = rAxis.indexAt(rAxis.lineWidth() + rAxis.snapToBoundary(py)) - 1;
            if (rAxis.isResizable(r)) {
                m_viewport->SetCursor(wxCursor(wxCURSOR_SIZENS));
                m_rowResize = true;
                m_resizeIndex = r;
            }
        }
        if (!m_columnResize && !m_rowResize) {
            if (m_viewport->HasCapture())
                m_viewport->ReleaseMouse();
            m_captured = false;
            m_viewport->SetCursor(wxNullCursor);
        }
    } else if (dragging) {
        if ((m_columnResize || m_rowResize) && event.LeftIsDown()) {
            if (!m_viewport->HasCapture())
                m_viewport->CaptureMouse();
            m_captured = true;
        } else if (!m_dragSelecting) {
            if (m_viewport->HasCapture())
                m_viewport->ReleaseMouse();
            m_captured = false;
            m_viewport->SetCursor(wxNullCursor);
        }
    }

    // Click detection.
    if (event.LeftDown()) {
        m_pressedColumn = cell.column;
        m_pressedRow = cell.row;
    } else if (cell.column != m_pressedColumn || cell.row != m_pressedRow) {
        m_pressedColumn = -1;
        m_pressedRow = -1;
    }
    if (event.LeftUp()) {
        const bool sameCell = cell.column == m_pressedColumn && cell.row == m_pressedRow;
        onCellMouseUp(cell);
        if (!self)
            return;
        if (sameCell) {
            onCellClick(cell);
            if (!self)
                return;
        }
        m_pressedColumn = -1;
        m_pressedRow = -1;
    }

    if (dragging && m_captured && (m_columnResize || m_rowResize) && event.LeftIsDown()) {
        gui::GridAxis& axis = m_columnResize ? columnAxis() : rowAxis();
        const int current = m_columnResize ? px : py;
        int size = m_startSize - (m_dragStart - current);
        size = std::max({size, 1, int(axis.minimumSize())});
        axis.resize(m_resizeIndex, float(size));
        if (m_columnResize)
            onColumnResize(m_resizeIndex);
        else
            onRowResize(m_resizeIndex);
        if (!self)
            return;
        layoutChanged();
        Update();
        return;
    }

    if (dragging && m_captured && m_dragSelecting) {
        if (!m_autoScrolling) {
            onCellDrag(cell);
            if (!self)
                return;
            ensureCellVisible(cell.row, cell.column);
            return;
        }
        if (!autoScroller().isRunning()) {
            onCellDrag(cell);
            if (!self)
                return;
            m_dragRow = cell.row;
            m_dragColumn = cell.column;
        }
        m_dragEvent = std::make_unique<wxMouseEvent>(event);
        const wxPoint screen = m_viewport->ClientToScreen(event.GetPosition());
        autoScroller().update(this, screen);
        if (!self)
            return;
        const wxRect area(m_viewport->ClientToScreen(wxPoint(0, 0)), m_viewport->GetClientSize());
        const bool inX = screen.x >= area.x && screen.x < area.x + area.width;
        const bool inY = screen.y >= area.y && screen.y < area.y + area.height;
        if (inX && inY) {
            m_dragRow = cell.row;
            m_dragColumn = cell.column;
        } else if (inX) {
            m_dragColumn = cell.column;
        } else if (inY) {
            m_dragRow = cell.row;
        } else {
            return;
        }
        GridCellEvent drag = cell;
        drag.row = m_dragRow;
        drag.column = m_dragColumn;
        onCellDrag(drag);
        if (!self)
            return;
        ensureCellVisible(m_dragRow, m_dragColumn);
    }
}

void AbstractGrid::onCaptureLost(wxMouseCaptureLostEvent&)
{
    m_dragSelecting = false;
    m_captured = false;
    m_columnResize = false;
    m_rowResize = false;
    m_resizeIndex = 0;
    m_viewport->SetCursor(wxNullCursor);
    autoScroller().stop();
    m_dragEvent.reset();
}

void AbstractGrid::onViewportCaptureLost(wxMouseCaptureLostEvent& event)
{
    onCaptureLost(event);
}

void AbstractGrid::onContextMenu(wxContextMenuEvent& event)
{
    if (!contextMenu.hasSlots()) {
        event.Skip();
        return;
    }
    wxPoint p = event.GetPosition();
    p = p == wxDefaultPosition ? wxPoint(0, 0) : m_viewport->ScreenToClient(p);
    contextMenu.emit(p.x, p.y);
}

void AbstractGrid::onCellMouseDown(GridCellEvent& event)
{
    m_pressedWasSelected = isSelected(event.row, event.column);
    wxMouseEvent* mouse = event.mouse;
    if (!mouse || !mouse->LeftDown()) {
        closeEditor(CloseEditorCommit);
        return;
    }
    const LastDoubleClick& last = lastDoubleClick();
    const auto sinceDoubleClick = std::chrono::steady_clock::now() - last.time;
    const int doubleClickMs = std::max(1, wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) > 0
                                              ? wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC)
                                              : 500);
    const int dcx = std::max(1, wxSystemSettings::GetMetric(wxSYS_DCLICK_X));
    const int dcy = std::max(1, wxSystemSettings::GetMetric(wxSYS_DCLICK_Y));
    if (m_options & GridEditOnPress)
        edit(event.row, event.column, 1);
    else if ((m_options & GridEditOnPressSelected) && m_pressedWasSelected)
        edit(event.row, event.column, 1);
    else if ((m_options & GridEditOnSlowDoubleClick) && m_pressedWasSelected && last.valid &&
             std::abs(event.x - last.position.x) <= dcx && std::abs(event.y - last.position.y) <= dcy &&
             sinceDoubleClick <= std::chrono::milliseconds(doubleClickMs))
        edit(event.row, event.column, 1);
    else
        closeEditor(CloseEditorCommit);
}

void AbstractGrid::onCellMouseUp(GridCellEvent&)
{
    autoScroller().stop();
    m_dragEvent.reset();
}

void AbstractGrid::onCellClick(GridCellEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    if (selection().size() <= 1 &&
        ((m_options & GridEditOnClick) || ((m_options & GridEditOnClickSelected) && m_pressedWasSelected)))
        edit(event.row, event.column, 1);
    if (self)
        cellClicked.emit(event);
}

void AbstractGrid::onCellDoubleClick(GridCellEvent& event)
{
    if (m_options & GridEditOnDoubleClick)
        edit(event.row, event.column, 1);
    LastDoubleClick& last = lastDoubleClick();
    last.time = std::chrono::steady_clock::now();
    last.position = wxPoint(event.x, event.y);
    last.valid = true;
}

void AbstractGrid::onCellDrag(GridCellEvent&)
{
}

void AbstractGrid::onCellEnter(GridCellEvent& event)
{
    if (!m_hover)
        return;
    ModelSelection cells;
    cells.add(m_selectionUnit == 1 ? ModelIndex(event.row, -1) : ModelIndex(event.row, event.column));
    refreshCells(cells);
}

void AbstractGrid::onCellLeave(GridCellEvent& event)
{
    if (!m_hover || event.row < 0)
        return;
    ModelSelection cells;
    cells.add(m_selectionUnit == 1 ? ModelIndex(event.row, -1) : ModelIndex(event.row, event.column));
    refreshCells(cells);
}

void AbstractGrid::onAutoScroll(int orientation, int step)
{
    if (!m_dragEvent)
        return;
    if (orientation == wxHORIZONTAL)
        m_dragColumn += sign(step);
    else
        m_dragRow += sign(step);
    m_dragColumn = std::clamp(m_dragColumn, 0, std::max(0, columnCount() - 1));
    m_dragRow = std::clamp(m_dragRow, 0, std::max(0, rowCount() - 1));
    m_lastMouseRow = m_dragRow;
    m_lastMouseColumn = m_dragColumn;
    const wxPoint offset = scrollOffset();
    GridCellEvent drag;
    drag.row = m_dragRow;
    drag.column = m_dragColumn;
    drag.x = m_dragEvent->GetX() + offset.x;
    drag.y = m_dragEvent->GetY() + offset.y;
    drag.mouse = m_dragEvent.get();
    GuardedPtr<GuardedObject> self(this);
    onCellDrag(drag);
    if (self)
        ensureCellVisible(m_dragRow, m_dragColumn);
}

// ---- sizes -----------------------------------------------------------------------------------

void AbstractGrid::onColumnResize(int column)
{
    GuardedPtr<GuardedObject> self(this);
    columnResized.emit(column, int(columnAxis().size(column)));
    if (!self)
        return;
    layoutHeaders();
    const int count = columnCount();
    const bool isStretch = m_stretchColumn == -2 ? column == count - 1 : column == m_stretchColumn;
    if (isStretch)
        updateVirtualSize();
    else
        stretchColumn(m_stretchColumn);
    positionEditor();
    GuardedPtr<AbstractGrid> grid(this);
    postToGui([grid] {
        if (AbstractGrid* g = grid.get())
            g->layoutHeaders();
    });
}

void AbstractGrid::onRowResize(int row)
{
    GuardedPtr<GuardedObject> self(this);
    rowResized.emit(row, int(rowAxis().size(row)));
    if (!self)
        return;
    layoutHeaders();
    positionEditor();
}

void AbstractGrid::setColWidth(int column, float width)
{
    gui::GridAxis& axis = columnAxis();
    const float minimum = std::max(axis.minimumSize(), 0.0f);
    const bool raised = width < minimum;
    const float w = std::max(width, minimum);
    const float old = axis.size(column);
    const bool accepted = axis.resize(column, w);
    const bool changed = accepted && std::fabs(axis.size(column) - old) > 0.0001f;
    if (changed) {
        GuardedPtr<GuardedObject> self(this);
        onColumnResize(column);
        if (!self)
            return;
        layoutChanged();
    } else if (!raised) {
        return;
    }
    GuardedPtr<AbstractGrid> grid(this);
    postToGui([grid] {
        if (AbstractGrid* g = grid.get())
            g->syncColumnHeader();
    });
}

void AbstractGrid::resizeColumn(int column, float width)
{
    gui::GridAxis& axis = columnAxis();
    const float w = std::max(width, std::max(axis.minimumSize(), 0.0f));
    const int count = columnCount();
    const bool isStretch = m_stretchColumn == -2 ? column == count - 1 : column == m_stretchColumn;
    if (!isStretch) {
        setColWidth(column, w);
        return;
    }
    const int last = count - 1;
    if (column == last)
        return;
    const int shrunk = int(axis.size(last)) - (int(w) - int(axis.size(column)));
    if (shrunk <= 0)
        return;
    setColWidth(last, std::max(float(shrunk), axis.minimumSize()));
}

void AbstractGrid::setRowSize(int row, float height)
{
    height = std::max(height, 0.0f);
    if (height == rowAxis().size(row))
        return;
    rowAxis().resize(row, height);
    GuardedPtr<GuardedObject> self(this);
    onRowResize(row);
    if (self)
        layoutChanged();
}

void AbstractGrid::setRowHeight(int height)
{
    height = std::max(height, 1);
    SetScrollRate(16, height);
    rowAxis().setNewCellSize(float(height));
    positionEditor();
    layoutChanged();
}

void AbstractGrid::resetRowHeight()
{
    setRowHeight(m_rendererRaw->rowHeight(*this));
}

void AbstractGrid::setDefaultColumnWidth(float width)
{
    columnAxis().setNewCellSize(width);
    positionEditor();
    layoutChanged();
}

void AbstractGrid::setMinimumColumnWidth(float width)
{
    columnAxis().setMinimumSize(width);
    positionEditor();
    layoutChanged();
}

void AbstractGrid::setGridLineWidth(int pixels)
{
    columnAxis().setLineWidth(pixels);
    rowAxis().setLineWidth(pixels);
    positionEditor();
    layoutChanged();
}

void AbstractGrid::setCellRenderer(const RCPtr<GridCellRenderer>& renderer)
{
    if (renderer.get() == m_renderer.get() && renderer)
        return;
    m_renderer = renderer ? renderer : RCPtr<GridCellRenderer>(new DefaultGridCellRenderer());
    m_rendererRaw = m_renderer.get();
    resetRowHeight();
    refresh();
}

void AbstractGrid::setCellRendererRaw(GridCellRenderer* renderer)
{
    setCellRenderer(RCPtr<GridCellRenderer>(renderer));
}

void AbstractGrid::setCornerWindow(wxWindow* window)
{
    if (m_corner && m_corner != window)
        m_corner->Destroy();
    m_corner = window;
    if (m_corner && m_corner->GetParent() != this)
        m_corner->Reparent(this);
    layoutHeaders();
}

void AbstractGrid::setColumnAlignment(int column, int alignment)
{
    if (column < 0)
        return;
    if (int(m_alignments.size()) <= column)
        m_alignments.resize(std::size_t(column) + 1, -1);
    m_alignments[std::size_t(column)] = alignment;
    if (GridHeader* h = m_columnHeader.get())
        h->setSectionAlignment(column, alignment);
    refresh();
}

int AbstractGrid::columnAlignment(int column) const
{
    if (column >= 0 && column < int(m_alignments.size()) && m_alignments[std::size_t(column)] != -1)
        return m_alignments[std::size_t(column)];
    return m_defaultAlignment;
}

void AbstractGrid::setDefaultAlignment(int alignment)
{
    m_defaultAlignment = alignment;
    refresh();
}

void AbstractGrid::centreTextVertically()
{
    m_verticalAlignment = 1;
}

void AbstractGrid::setHideSelectionWhenUnfocused(bool hide)
{
    m_hideSelectionUnfocused = hide;
}

void AbstractGrid::enableToolTips()
{
    m_showToolTips = true;
}

void AbstractGrid::enableFontRowHeight()
{
    m_fontRowHeight = true;
    resetRowHeight();
}

void AbstractGrid::setStretchColumn(int column)
{
    m_stretchColumn = column;
    stretchColumn(column);
}

void AbstractGrid::stretchLastColumn()
{
    m_stretchColumn = -2;
    stretchColumn(-2);
}

void AbstractGrid::setEllipsizeText(bool ellipsize)
{
    m_ellipsize = ellipsize;
}

void AbstractGrid::enableAlternateRowColours()
{
    m_alternateRows = true;
}

void AbstractGrid::setGreyWhenDisabled()
{
    m_greyWhenDisabled = false;
}

void AbstractGrid::forceDisabledLook()
{
    m_forceDisabledLook = true;
}

void AbstractGrid::hideScrollBars()
{
    GridScrolledWindow::hideScrollBars(true);
    setHorizontalScrollBarAllowed(false);
    setVerticalScrollBarAllowed(false);
}

void AbstractGrid::hideHorizontalScrollBar()
{
    GridScrolledWindow::hideHorizontalScrollBar(true);
    setHorizontalScrollBarAllowed(false);
}

void AbstractGrid::setHoverHighlighting(bool on)
{
    m_hover = on;
}

void AbstractGrid::setAutoScrolling(bool on)
{
    m_autoScrolling = on;
}

void AbstractGrid::setCloseEditorOnFocusLoss(bool on)
{
    m_closeEditorOnFocusLoss = on;
}

void AbstractGrid::setHandleDeleteKeys(bool on)
{
    m_handleDelete = on;
}

void AbstractGrid::setDimSelectionWhenUnfocused(bool on)
{
    m_dimSelectionUnfocused = on;
}

void AbstractGrid::setBackground(const SmartColour& colour)
{
    m_colours[Background] = colour;
    GridScrolledWindow::setBackground(colour);
    if (m_viewport)
        m_viewport->setBackground(colour);
    refresh();
}

void AbstractGrid::setTextColour(const SmartColour& colour)
{
    m_colours[Text] = colour;
    refresh();
}

void AbstractGrid::setGridLineColour(const SmartColour& colour)
{
    m_colours[GridLines] = colour;
    refresh();
}

// ---- window operations -----------------------------------------------------------------------

bool AbstractGrid::Enable(bool enable)
{
    const bool result = GridScrolledWindow::Enable(enable);
    refresh();
    return result;
}

bool AbstractGrid::HasFocus() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == this || focus == m_viewport);
}

bool AbstractGrid::AcceptsFocus() const
{
    return true;
}

bool AbstractGrid::SetBackgroundColour(const wxColour& colour)
{
    const bool result = GridScrolledWindow::SetBackgroundColour(colour);
    m_colours[Background].setColour(ToRgba(colour));
    refresh();
    return result;
}

bool AbstractGrid::SetForegroundColour(const wxColour& colour)
{
    const bool result = GridScrolledWindow::SetForegroundColour(colour);
    m_colours[Text].setColour(ToRgba(colour));
    refresh();
    return result;
}

bool AbstractGrid::SetFont(const wxFont& font)
{
    const bool result = GridScrolledWindow::SetFont(font);
    if (m_viewport)
        m_viewport->SetFont(font);
    if (m_fontRowHeight)
        resetRowHeight();
    refresh();
    return result;
}

wxSize AbstractGrid::DoGetBestSize() const
{
    int headerWidth = 0;
    int headerHeight = 0;
    if (GridHeader* h = m_rowHeader.get())
        headerWidth = h->bestSize().x;
    if (GridHeader* h = m_columnHeader.get())
        headerHeight = h->bestSize().y;
    return wxSize(columnAxis().totalSize() + headerWidth, rowAxis().totalSize() + headerHeight);
}

void AbstractGrid::onColourChanged(IColourSource* changed)
{
    GridScrolledWindow::onColourChanged(changed);
    refresh();
}

wxRect AbstractGrid::cellArea() const
{
    wxRect area = contentRect();
    int headerWidth = 0;
    int headerHeight = 0;
    if (GridHeader* h = m_rowHeader.get())
        headerWidth = h->bestSize().x;
    if (GridHeader* h = m_columnHeader.get())
        headerHeight = h->bestSize().y;
    area.x += headerWidth;
    area.y += headerHeight;
    area.width = std::max(0, area.width - headerWidth);
    area.height = std::max(0, area.height - headerHeight);
    return area;
}

wxSize AbstractGrid::scrollTargetSize(const wxRect& content) const
{
    int headerWidth = 0;
    int headerHeight = 0;
    if (GridHeader* h = m_rowHeader.get())
        headerWidth = h->bestSize().x;
    if (GridHeader* h = m_columnHeader.get())
        headerHeight = h->bestSize().y;
    return wxSize(std::max(0, content.width - headerWidth), std::max(0, content.height - headerHeight));
}

void AbstractGrid::layoutScrollTarget(const wxRect&)
{
    layoutViewport();
    layoutHeaders();
}

void AbstractGrid::scrollPositionChanged()
{
    layoutHeaders();
    const wxPoint offset = scrollOffset();
    scrolled.emit(offset.x, offset.y);
}

void AbstractGrid::onScroll(wxScrollWinEvent& event)
{
    GridScrolledWindow::onScroll(event);
}

void AbstractGrid::onSize(wxSizeEvent& event)
{
    wxWindowUpdateLocker frozen(this);
    event.Skip();
    AdjustScrollbars();
    stretchColumn(m_stretchColumn);
    updateExtents();
    layoutHeaders();
    positionEditor();
}

void AbstractGrid::updateExtents()
{
    layoutViewport();
    const int totalColumns = columnAxis().totalSize();
    const int totalRows = rowAxis().totalSize();
    const wxRect area = cellArea();
    columnAxis().setExtent(std::max(0, area.width));
    rowAxis().setExtent(std::max(0, area.height));
    updateVirtualSize();
    if (totalColumns != columnAxis().totalSize() || totalRows != rowAxis().totalSize()) {
        refresh();
        syncColumnHeader();
        syncRowHeader();
        positionEditor();
    }
}

void AbstractGrid::updateVirtualSize()
{
    setVirtualSize(columnAxis().totalSize(), rowAxis().totalSize());
}

// ---- axes and geometry -----------------------------------------------------------------------

gui::GridAxis& AbstractGrid::columnAxis()
{
    if (!m_columns)
        m_columns = std::make_unique<gui::GridAxisVariable>();
    return *m_columns;
}

gui::GridAxis& AbstractGrid::rowAxis()
{
    if (!m_rows)
        m_rows = std::make_unique<gui::GridAxisFixed>();
    return *m_rows;
}

const gui::GridAxis& AbstractGrid::columnAxis() const
{
    if (!m_columns)
        m_columns = std::make_unique<gui::GridAxisVariable>();
    return *m_columns;
}

const gui::GridAxis& AbstractGrid::rowAxis() const
{
    if (!m_rows)
        m_rows = std::make_unique<gui::GridAxisFixed>();
    return *m_rows;
}

void AbstractGrid::setColumnAxis(gui::GridAxis* axis)
{
    m_columns.reset(axis);
    updateExtents();
}

void AbstractGrid::setRowAxis(gui::GridAxis* axis)
{
    m_rows.reset(axis);
    updateExtents();
}

int AbstractGrid::rowHeight() const
{
    return int(rowAxis().size(0));
}

int AbstractGrid::columnCount() const
{
    return columnAxis().count();
}

int AbstractGrid::rowCount() const
{
    return rowAxis().count();
}

wxPoint AbstractGrid::scrollOffset() const
{
    int ux = 1;
    int uy = 1;
    GetScrollPixelsPerUnit(&ux, &uy);
    const wxPoint start = viewStart();
    return wxPoint(start.x * ux, start.y * uy);
}

void AbstractGrid::scrollToPixel(const wxPoint& point)
{
    int ux = 1;
    int uy = 1;
    GetScrollPixelsPerUnit(&ux, &uy);
    Scroll(std::max(0, point.x / ux), std::max(0, point.y / uy));
    refresh();
}

void AbstractGrid::scrollToEnd()
{
    int uy = 1;
    GetScrollPixelsPerUnit(nullptr, &uy);
    Scroll(-1, virtualSize().y / uy + 1);
}

bool AbstractGrid::isScrolledToEnd() const
{
    int uy = 1;
    GetScrollPixelsPerUnit(nullptr, &uy);
    return scrollOffset().y >= virtualSize().y - m_viewport->GetClientSize().y - uy;
}

void AbstractGrid::ensureCellVisible(int row, int column)
{
    const wxRect r = cellRect(row, column);
    const wxSize client = m_viewport->GetClientSize();
    int ux = 1;
    int uy = 1;
    GetScrollPixelsPerUnit(&ux, &uy);
    const wxPoint offset = scrollOffset();
    const wxPoint start = viewStart();
    const int x = gui::gridScrollUnitToShow(r.x, r.width, columnAxis().lineWidth(), offset.x, client.x, ux, start.x);
    const int y = gui::gridScrollUnitToShow(r.y, r.height, rowAxis().lineWidth(), offset.y, client.y, uy, start.y);
    if (x == start.x && y == start.y)
        return;
    Scroll(x, y);
    refresh();
}

wxRect AbstractGrid::cellClientRect(int row, int column)
{
    wxRect r = cellRect(row, column);
    r.Offset(-scrollOffset());
    return r;
}

wxRect AbstractGrid::visibleCellRect(int row, int column)
{
    return cellClientRect(row, column).Intersect(wxRect(m_viewport->GetClientSize()));
}

bool AbstractGrid::isCellVisible(int row, int column)
{
    const wxRect r = visibleCellRect(row, column);
    return r.width > 0 && r.height > 0;
}

wxRect AbstractGrid::rowRect(int row)
{
    return toWx(gui::gridRowRect(columnAxis(), rowAxis(), *this, row));
}

wxRect AbstractGrid::rowClientRect(int row)
{
    wxRect r = rowRect(row);
    r.Offset(-scrollOffset());
    return r;
}

wxRect AbstractGrid::visibleRowRect(int row)
{
    return rowClientRect(row).Intersect(wxRect(m_viewport->GetClientSize()));
}

bool AbstractGrid::isRowVisible(int row)
{
    const wxRect r = visibleRowRect(row);
    return r.width > 0 && r.height > 0;
}

void AbstractGrid::visibleRows(int& first, int& last)
{
    const wxPoint offset = scrollOffset();
    const wxSize client = m_viewport->GetClientSize();
    int column = 0;
    findCoveringCell(offset.x, offset.y, first, column);
    findCoveringCell(offset.x + client.x, offset.y + client.y, last, column);
    if (last < 0 || last >= rowCount())
        last = rowCount() - 1;
    first = std::max(first, 0);
}

void AbstractGrid::findCoveringCell(int x, int y, int& row, int& column) const
{
    gui::gridFindCoveringCell(columnAxis(), rowAxis(), *this, x, y, row, column);
}

wxRect AbstractGrid::selectionBoundingRect()
{
    wxRect bounds;
    bool any = false;
    for (const ModelIndex& i : selection()) {
        wxRect r;
        if (i.column() == -1 && i.row() >= 0)
            r = rowRect(i.row());
        else if (i.row() < 0 && i.column() >= 0)
            r = wxRect(columnAxis().position(i.column()), 0, int(columnAxis().size(i.column())), rowAxis().totalSize());
        else
            r = cellRect(i.row(), i.column());
        bounds = any ? bounds.Union(r) : r;
        any = true;
    }
    return bounds;
}

void AbstractGrid::layoutViewport()
{
    if (m_viewport)
        m_viewport->SetSize(cellArea());
}

void AbstractGrid::layoutHeaders()
{
    const wxRect area = cellArea();
    const wxPoint offset = scrollOffset();
    int headerHeight = 0;
    int headerWidth = 0;
    if (GridHeader* h = m_columnHeader.get()) {
        headerHeight = h->bestSize().y;
        h->setRect(wxRect(area.x, 0, area.width, headerHeight));
        h->setScrollOffset(offset.x);
    }
    if (GridHeader* h = m_rowHeader.get()) {
        headerWidth = h->bestSize().x;
        h->setRect(wxRect(0, area.y, headerWidth, area.height));
        h->setScrollOffset(offset.y);
    }
    if (m_corner)
        m_corner->SetSize(0, 0, headerWidth, headerHeight);
}

void AbstractGrid::syncColumnHeader()
{
    GridHeader* h = m_columnHeader.get();
    if (!h)
        return;
    const gui::GridAxis& axis = columnAxis();
    if (axis.isFixed()) {
        h->setUniformSize(axis.defaultSize());
        return;
    }
    const int n = std::min(axis.count(), h->sectionCount());
    for (int i = 0; i < n; ++i)
        h->setSectionSize(i, axis.size(i));
}

void AbstractGrid::syncRowHeader()
{
    GridHeader* h = m_rowHeader.get();
    if (!h)
        return;
    const gui::GridAxis& axis = rowAxis();
    if (axis.isFixed()) {
        h->setUniformSize(axis.defaultSize());
        return;
    }
    const int n = std::min(axis.count(), h->sectionCount());
    for (int i = 0; i < n; ++i)
        h->setSectionSize(i, axis.size(i));
}

void AbstractGrid::positionEditor()
{
    if (!m_editor || !m_viewport)
        return;
    wxClientDC dc(m_viewport);
    GridCellRenderInfo info = renderInfoFor(dc, m_editRow, m_editColumn);
    wxRect r = editorRect(info);
    r.Offset(-scrollOffset());
    m_editor->SetSize(r);
}

// ---- editing ---------------------------------------------------------------------------------

void AbstractGrid::closeEditor(CloseEditorAction action)
{
    if (!m_editor)
        return;
    if (m_editRow >= 0 && m_editColumn >= 0) {
        ModelSelection cell;
        cell.add(ModelIndex(m_editRow, m_editColumn));
        refreshCells(cell);
    }
    // Taking the focus away commits a text edit; a cancelled edit must not reach the model.
    if (action == CloseEditorDiscard)
        if (auto* text = dynamic_cast<TextEdit*>(m_editor))
            text->discardEdit();
    if (IsDescendantOf(wxWindow::FindFocus(), m_editor))
        m_viewport->SetFocus();
    GuardedPtr<GuardedObject> self(this);
    destroyEditor(m_editor, action);
    if (self)
        m_viewport->Refresh(false);
}

void AbstractGrid::destroyEditor(wxWindow* editor, CloseEditorAction action)
{
    GuardedPtr<GuardedObject> self(this);
    wxWeakRef<wxWindow> weak(editor);
    const int row = m_editRow;
    const int column = m_editColumn;
    if (action == CloseEditorCommit && editor)
        editor->TransferDataFromWindow();
    if (!self)
        return;
    bool keep = false;
    if (wxWindow* e = weak.get()) {
        bool disposed = false;
        editorClosing.emit(e, action, keep, disposed);
        if (!self)
            return;
        if (!keep && weak.get()) {
            weak->Unbind(wxEVT_CLOSE_WINDOW, &AbstractGrid::onEditorCloseEvent, this);
            disposeEditor(weak.get(), row, column);
            disposed = true;
        }
    }
    if (!self)
        return;
    // A kept editor stays the open one, so that a new edit does not start over it.
    if (!keep || !weak.get()) {
        if (m_editor == editor) {
            m_editor = nullptr;
            m_editRow = -1;
            m_editColumn = -1;
        }
    }
}

void AbstractGrid::setEditedCell(int row, int column)
{
    if (!m_editor)
        return;
    m_editRow = row;
    m_editColumn = column;
    positionEditor();
}

void AbstractGrid::disposeEditor(wxWindow* editor, int, int)
{
    if (editor)
        editor->Destroy();
}

wxWindow* AbstractGrid::createEditor(int, int)
{
    return nullptr;
}

void AbstractGrid::onEditorCloseEvent(wxCloseEvent& event)
{
    if (event.GetEventObject() != m_editor || !m_editor) {
        event.Skip();
        return;
    }
    onEditorClosed(event);
}

void AbstractGrid::onEditorClosed(wxCloseEvent& event)
{
    if (m_editRow >= 0 && m_editColumn >= 0) {
        ModelSelection cell;
        cell.add(ModelIndex(m_editRow, m_editColumn));
        refreshCells(cell);
    }
    if (m_editor)
        m_editor->Unbind(wxEVT_CLOSE_WINDOW, &AbstractGrid::onEditorCloseEvent, this);
    m_editor = nullptr;
    m_editRow = -1;
    m_editColumn = -1;
    m_viewport->SetFocus();
    event.Skip();
}

void AbstractGrid::moveEditorBy(int columns, int)
{
    const int rows = rowCount();
    const int cols = columnCount();
    int row = m_editRow;
    int column = m_editColumn;
    if (columns > 0) {
        if (column < cols - 1)
            ++column;
        else if (row < rows - 1) {
            ++row;
            column = 0;
        } else
            return;
    } else {
        if (column > 0)
            --column;
        else if (row > 0) {
            --row;
            column = cols - 1;
        } else
            return;
    }
    GuardedPtr<GuardedObject> self(this);
    selectIndexes(ModelSelection(indexFor(row, column)));
    if (self)
        edit(row, column, 1);
}

void AbstractGrid::onNavigationKey(wxNavigationKeyEvent& event)
{
    if (!m_editor) {
        event.Skip();
        return;
    }
    moveEditorBy(event.GetDirection() ? 1 : -1, 0);
}

// ---- keys ------------------------------------------------------------------------------------

void AbstractGrid::onViewportKeyDown(wxKeyEvent& event)
{
    onKeyDown(event);
}

void AbstractGrid::onViewportKeyUp(wxKeyEvent& event)
{
    onKeyUp(event);
}

void AbstractGrid::onViewportCharHook(wxKeyEvent& event)
{
    onCharHook(event);
}

void AbstractGrid::onCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && m_editor) {
        closeEditor(CloseEditorDiscard);
        return;
    }
    event.Skip();
}

void AbstractGrid::onKeyDown(wxKeyEvent& event)
{
    GuardedPtr<GuardedObject> self(this);
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    bool handled = false;
    switch (key) {
    case WXK_TAB:
        if (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT) {
            const bool backward = modifiers == wxMOD_SHIFT;
            if (tabMovesBetweenCells()) {
                if (m_editor)
                    moveEditorBy(backward ? -1 : 1, 0);
            } else {
                wxNavigationKeyEvent navigation;
                navigation.SetDirection(!backward);
                navigation.SetEventObject(this);
                navigation.SetCurrentFocus(this);
                if (wxWindow* parent = GetParent())
                    parent->GetEventHandler()->ProcessEvent(navigation);
            }
            handled = true;
        }
        break;
    case WXK_PAGEUP:
    case WXK_PAGEDOWN: {
        int uy = 1;
        GetScrollPixelsPerUnit(nullptr, &uy);
        const int page = std::max(1, m_viewport->GetClientSize().y / uy);
        Scroll(-1, std::max(0, viewStart().y + (key == WXK_PAGEUP ? -page : page)));
        break;
    }
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_F2:
        if (m_options & GridEditOnKey) {
            editCurrent(true);
            handled = true;
        }
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        moveCursor(0, -1);
        handled = true;
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        moveCursor(0, 1);
        handled = true;
        break;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        moveCursor(-1, 0);
        handled = true;
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        moveCursor(1, 0);
        handled = true;
        break;
    case WXK_DELETE:
    case WXK_BACK:
        if (m_handleDelete && deleteSelection())
            handled = true;
        break;
    case WXK_ESCAPE:
        closeEditor(CloseEditorDiscard);
        break;
    default:
        break;
    }
    if (!self || handled)
        return;
    if ((m_options & GridEditOnAnyKey) && key != WXK_ESCAPE) {
        editCurrent(true);
        if (!self)
            return;
        if (m_editor) {
            m_editor->SetFocus();
            // The key that opened the editor is its first key.
            const wxChar typed = event.GetUnicodeKey();
            if (auto* entry = dynamic_cast<wxTextEntry*>(m_editor); entry && typed >= 32 && typed != 127 &&
                                                                   !(modifiers & (wxMOD_CONTROL | wxMOD_ALT))) {
                entry->WriteText(wxString(typed));
            } else {
                wxUIActionSimulator sim;
                sim.Char(key, modifiers);
            }
            return;
        }
    }
    event.Skip();
}

void AbstractGrid::onKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_TAB)
        return;
    event.Skip();
}

// ---- focus and the rest ----------------------------------------------------------------------

void AbstractGrid::onFocusChange(wxWindow*, wxWindow* now)
{
    GuardedPtr<GuardedObject> self(this);
    if (now) {
        if (IsShownOnScreen()) {
            const bool inside = IsDescendantOf(now, this);
            if (inside != m_focusInside) {
                m_focusInside = inside;
                refresh();
                if (!inside && m_closeEditorOnFocusLoss) {
                    closeEditor(CloseEditorDiscard);
                    if (!self)
                        return;
                }
            }
        } else {
            m_focusInside = false;
        }
    }
    const bool focused = HasFocus();
    if (focused != m_rememberedFocus) {
        m_rememberedFocus = focused;
        RefreshWindowFrame(this);
    }
}

void AbstractGrid::forgetState(int)
{
    m_hoverRow = -1;
    m_hoverColumn = -1;
    m_pressedRow = -1;
    m_pressedColumn = -1;
    m_lastMouseRow = -1;
    m_lastMouseColumn = -1;
    m_repaint.clear();
}

AutoScroller& AbstractGrid::autoScroller()
{
    return *m_autoScroller;
}

GridKbdFindController::Grid& AbstractGrid::findTarget()
{
    return *m_findTarget;
}

} // namespace orvo::gui::wx
