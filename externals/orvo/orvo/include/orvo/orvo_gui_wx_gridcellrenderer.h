#pragma once
// Cell renderers of the owner-drawn grids: the interface, the counted base, and the template
// that draws through a render policy in one fixed order (the renderer's prepareDC, then the
// policy's inner rectangle, background step and aligned text). Renderers are shared freely
// between grids and draw on the GUI thread only.

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/pen.h>

#include "orvo/orvo_gui_wx_gridcellrenderinfo.h"
#include "orvo/orvo_rcobject.h"

class wxWindow;

namespace orvo::gui::wx {

class IconSource;
class IGridCellRenderer;
struct GridCellRenderInfo;

/// The grid's window, or null without a grid.
const wxWindow* GridWindowOf(const GridCellRenderInfo& info);
/// The alignment of the cell's column (0 left, 1 centre, 2 right).
int GridColumnAlignmentOf(const GridCellRenderInfo& info);

enum GridCellParts : int {
    GridCellPartInner = 1,
    GridCellPartBackground = 2,
    GridCellPartText = 4,
};

class IGridCellRenderer
{
public:
    virtual ~IGridCellRenderer();
    virtual void draw(GridCellRenderInfo& info) = 0;
    virtual int rowHeight(const wxWindow& window) = 0;
    virtual int preferredWidth(GridCellRenderInfo& info) = 0;
    virtual wxRect editorRect(GridCellRenderInfo& info) = 0;
    virtual wxSize contentSize(GridCellRenderInfo& info) = 0;
    virtual void drawParts(GridCellRenderInfo& info, int parts) = 0;
    /// Where a check box sits in the rectangle for a column alignment (0 left, 1 centre, 2 right).
    virtual wxRect checkBoxRect(const wxRect& rect, int alignment, const wxWindow* window) = 0;
    /// The cell's text and colours from the grid; the DC takes the text colour.
    virtual void prepareDC(GridCellRenderInfo& info) = 0;
    /// Throws: "IGridCellRenderer::drawDefault not overridden".
    virtual void drawDefault();
};

class GridCellRenderer : public IGridCellRenderer, public RCObject
{
public:
    GridCellRenderer();
    ~GridCellRenderer() override;
};

struct GridCellStyle
{
    int horizontalInset = 2;
    int verticalInset = 2;
    wxPen pen;
    wxBrush brush;
};

/// Background, an optional check box, and text.
struct BasicGridCellRenderPolicy
{
    GridCellStyle style;

    void innerRect(GridCellRenderInfo& info) const;
    /// Fills the cell; a check-box cell gets its box and the inner rectangle moves past it.
    void drawBackground(GridCellRenderInfo& info, IGridCellRenderer& renderer) const;
    /// Alignments 0 left/top, 1 centre, 2 right/bottom.
    void drawText(GridCellRenderInfo& info, int horizontal, int vertical) const;
    /// With the column's alignment and the grid's vertical alignment.
    void drawTextAligned(GridCellRenderInfo& info) const;
    /// State 1 ticked, 2 undetermined, else empty.
    void drawCheckBox(GridCellRenderInfo& info, int state, const wxRect& box) const;
    int rowHeight(const wxWindow& window) const;
    int preferredWidth(GridCellRenderInfo& info) const;
    wxSize contentSize(GridCellRenderInfo& info) const;
    wxRect editorRect(const GridCellRenderInfo& info) const;
};

/// A bitmap left or right of the text.
struct BitmapGridCellRenderPolicy : BasicGridCellRenderPolicy
{
    explicit BitmapGridCellRenderPolicy(int size = 16) : minimumRowHeight(size), bitmapWidth(size) {}

    /// Places the bitmap, then the basic background on what is left.
    void drawBackground(GridCellRenderInfo& info, IGridCellRenderer& renderer) const;
    int rowHeight(const wxWindow& window) const;
    int preferredWidth(GridCellRenderInfo& info) const;
    wxSize contentSize(GridCellRenderInfo& info) const;
    wxRect editorRect(const GridCellRenderInfo& info) const;

    wxBitmap bitmap;
    int rightAligned = 0;
    int minimumRowHeight;
    int bitmapWidth;
    int editorLeft = 0;
    int editorTop = 0;
    int editorRight = 0;
    int editorBottom = 0;
};

template <class Policy>
class TemplateGridCellRenderer : public GridCellRenderer
{
public:
    TemplateGridCellRenderer() = default;
    explicit TemplateGridCellRenderer(const Policy& policy) : m_policy(policy) {}

    void draw(GridCellRenderInfo& info) override
    {
        prepareDC(info);
        m_policy.innerRect(info);
        m_policy.drawBackground(info, *this);
        m_policy.drawTextAligned(info);
    }
    int rowHeight(const wxWindow& window) override
    {
        return m_policy.rowHeight(window);
    }
    int preferredWidth(GridCellRenderInfo& info) override
    {
        return m_policy.preferredWidth(info);
    }
    wxRect editorRect(GridCellRenderInfo& info) override
    {
        return m_policy.editorRect(info);
    }
    wxSize contentSize(GridCellRenderInfo& info) override
    {
        return m_policy.contentSize(info);
    }
    void drawParts(GridCellRenderInfo& info, int parts) override
    {
        if (parts & GridCellPartInner)
            m_policy.innerRect(info);
        if (parts & GridCellPartBackground)
            m_policy.drawBackground(info, *this);
        if (parts & GridCellPartText)
            m_policy.drawTextAligned(info);
    }
    wxRect checkBoxRect(const wxRect& rect, int alignment, const wxWindow* window) override
    {
        return defaultCheckBoxRect(rect, alignment, window);
    }
    void prepareDC(GridCellRenderInfo& info) override
    {
        defaultPrepareDC(info);
    }

    void innerRect(GridCellRenderInfo& info) const
    {
        m_policy.innerRect(info);
    }
    void drawBackground(GridCellRenderInfo& info)
    {
        m_policy.drawBackground(info, *this);
    }
    void drawText(GridCellRenderInfo& info, int horizontal, int vertical) const
    {
        m_policy.drawText(info, horizontal, vertical);
    }
    void drawTextAligned(GridCellRenderInfo& info) const
    {
        m_policy.drawTextAligned(info);
    }
    void drawCheckBox(GridCellRenderInfo& info, int state)
    {
        m_policy.drawCheckBox(info, state, checkBoxRect(info.cellRect, GridColumnAlignmentOf(info), GridWindowOf(info)));
    }
    Policy& policy() noexcept
    {
        return m_policy;
    }
    const Policy& policy() const noexcept
    {
        return m_policy;
    }

    static wxRect defaultCheckBoxRect(const wxRect& rect, int alignment, const wxWindow* window);
    static void defaultPrepareDC(GridCellRenderInfo& info);

protected:
    Policy m_policy;
};

/// The themed check box size (the window's, or the screen's for null).
wxSize GridCheckBoxSize(const wxWindow* window);
/// Where the renderer's default puts a check box.
wxRect GridCheckBoxRect(const wxRect& rect, int alignment, const wxWindow* window);
/// Loads the cell's text and colours from the grid and gives the DC the text colour.
void GridPrepareDC(GridCellRenderInfo& info);
/// 5 % of the window's scale percentage: 5 pixels at 96 DPI.
int GridCellIndent(const wxWindow* window);
/// The text shortened to the width with one trailing ellipsis character when it is wider.
String ShortenText(wxDC& dc, const String& text, int width);
/// A bold copy of the font, cached for the process.
const wxFont& BoldFontOf(const wxFont& font);
/// A bare native check box in a cell, centred whatever the column's alignment.
void drawCellCheckBox(bool ticked, GridCellRenderInfo& info, IGridCellRenderer& renderer);

template <class Policy>
wxRect TemplateGridCellRenderer<Policy>::defaultCheckBoxRect(const wxRect& rect, int alignment,
                                                             const wxWindow* window)
{
    return GridCheckBoxRect(rect, alignment, window);
}

template <class Policy>
void TemplateGridCellRenderer<Policy>::defaultPrepareDC(GridCellRenderInfo& info)
{
    GridPrepareDC(info);
}

} // namespace orvo::gui::wx
