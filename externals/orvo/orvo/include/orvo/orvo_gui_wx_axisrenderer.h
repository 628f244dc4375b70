#pragma once
// One axis of a plot drawn straight on a DC: grid lines across the plot rectangle, ticks and
// labels along its edge, ticks from an AxisTickGen measured in the DC's font. The index-axis
// renderer labels a fixed number of equally spaced positions (the break points of a table
// axis) with texts from a callback, thinned so that they never overlap.

#include <wx/gdicmn.h>

#include <functional>
#include <vector>

#include "orvo/orvo_axistickgen.h"
#include "orvo/orvo_axistickpainter.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_string.h"

class wxDC;

namespace orvo::gui::wx {

struct AxisStyle : AxisLayoutStyle
{
    SmartColour minorGridColour{ColourRgba{240, 240, 240, 255}};
    SmartColour majorGridColour{ColourRgba{224, 224, 224, 255}};
    SmartColour textColour{*wxBLACK};
};

struct AxisRange
{
    double min = 0.0;
    double max = 1.0;
};

class AxisRenderer
{
public:
    AxisRenderer();
    virtual ~AxisRenderer();

    /// False when the active range is empty or the rectangle has no length along the axis;
    /// otherwise the generator is ready for the rectangle.
    bool prepare(wxDC& dc, const wxRect& rect);
    void draw(wxDC& dc, const wxRect& rect);
    /// Where the labels go, reaching back to the axis; empty when nothing is drawn.
    wxRect measure(wxDC& dc, const wxRect& rect);

    void setMinorGridColour(const SmartColour& colour)
    {
        style.minorGridColour = colour;
    }
    void setMajorGridColour(const SmartColour& colour)
    {
        style.majorGridColour = colour;
    }
    void setTextColour(const SmartColour& colour)
    {
        style.textColour = colour;
    }
    void setHorizontal(bool horizontal)
    {
        style.horizontal = horizontal;
    }
    void setRangeRecord(const AxisLogRange& record)
    {
        logRange = record;
    }
    const AxisRange& activeRange() const noexcept
    {
        return useSecondRange ? range2 : range;
    }

    bool useSecondRange = false;
    bool logScale = false;
    AxisRange range;
    AxisRange range2{0.0, 0.0};
    /// Kept for the owner along with the ranges; drawing reads neither.
    int ownerSetting = 1;
    AxisLogRange logRange;
    bool timeLabels = false;
    AxisStyle style;
    AxisTickGen ticks;

private:
    void drawGrid(wxDC& dc, const wxRect& rect, bool major);
};

class IndexAxisRenderer
{
public:
    void setCount(int n);
    void setLabelText(std::function<String(int index)> text);
    /// Labels, then ticks.
    void draw(wxDC& dc, const wxRect& rect);

    int count() const noexcept
    {
        return m_layout.count();
    }
    const IndexAxisLayout& layout() const noexcept
    {
        return m_layout;
    }
    /// The labels of the last draw.
    const std::vector<IndexAxisLabel>& placedLabels() const noexcept
    {
        return m_placed;
    }

    AxisStyle style;

private:
    std::function<String(int index)> m_labelText;
    IndexAxisLayout m_layout;
    std::vector<IndexAxisLabel> m_placed;
};

} // namespace orvo::gui::wx
