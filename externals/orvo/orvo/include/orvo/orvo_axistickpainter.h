#pragma once
// Where the scale of an axis goes, without drawing it: the tick painter walks the ticks of an
// AxisTickGen along one edge of a rectangle and gives each tick line and label rectangle; the
// index-axis placement labels equally spaced positions, thinned by the prime factors of the
// interval count so that labels never overlap. The axis renderers of the GUI library draw
// what these compute.

#include <functional>
#include <vector>

#include "orvo/orvo_axistickgen.h"
#include "orvo/orvo_gridgeometry.h"

namespace orvo::gui::wx {

/// The geometry part of an axis style.
struct AxisLayoutStyle
{
    bool horizontal = true;
    /// Ticks and labels above a horizontal axis or right of a vertical one.
    bool oppositeSide = false;
    bool showGrid = true;
    bool showLabels = true;
    int minorTickLength = 2;
    int majorTickLength = 4;
    /// Between a tick and its label.
    int labelPadding = 2;
};

using AxisTextMeasure = std::function<AxisTextExtent(const String& text)>;

class AxisTickPainter
{
public:
    /// The generator is prepared for the rectangle's length along the axis.
    AxisTickPainter(AxisTickGen& ticks, const AxisLayoutStyle& style, const GridRect& rect, bool drawLabels,
                    AxisTextMeasure measure);

    /// The next tick; false when there are no more.
    bool next();

    /// The current tick lies beyond the rectangle and is not drawn.
    bool skip() const noexcept
    {
        return m_skip;
    }
    bool isMinor() const noexcept
    {
        return m_isMinor;
    }
    bool hasLabel() const noexcept
    {
        return m_labelWidth > 0 || m_labelHeight > 0;
    }
    int offset() const noexcept
    {
        return m_offset;
    }
    /// The tick line: horizontal axes from (x1, y1) to (x1, y1 + tickLength), vertical ones from
    /// (x1 - tickLength, y1) to (x1, y1); the length is negative on the opposite side.
    int x1() const noexcept
    {
        return m_x1;
    }
    int y1() const noexcept
    {
        return m_y1;
    }
    int tickLength() const noexcept
    {
        return m_length;
    }
    const String& labelText() const noexcept
    {
        return m_text;
    }
    GridRect labelRect() const noexcept
    {
        return GridRect{m_labelX, m_labelY, m_labelWidth, m_labelHeight};
    }

    /// Walks every remaining tick: the union of the label rectangles, grown towards the axis
    /// by the long tick length and the gap; empty when no label is drawn.
    GridRect measureLabels();

private:
    AxisTickGen& m_ticks;
    AxisLayoutStyle m_style;
    GridRect m_rect;
    bool m_drawLabels;
    AxisTextMeasure m_measure;
    int m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
    int m_offset = 0;
    bool m_isMinor = false;
    bool m_tickHasLabel = false;
    int m_length = 0;
    int m_magnitude = 0;
    int m_labelWidth = 0, m_labelHeight = 0;
    int m_labelX = 0, m_labelY = 0;
    bool m_skip = false;
    String m_text;
};

/// The prime factors in ascending order, each as often as it divides n; none for n < 2.
std::vector<int> PrimeFactors(int n);

struct IndexAxisLabel
{
    int index = 0;
    /// The label's text extent grown by twice the padding; the text stands padding inside.
    GridRect rect;
};

struct IndexAxisTick
{
    /// The pixel along the axis (x on horizontal axes, y on vertical ones).
    int pixel = 0;
    bool major = false;
};

class IndexAxisLayout
{
public:
    /// Positions 0..n-1; the factors of n - 1 are computed here.
    void setCount(int n);
    int count() const noexcept
    {
        return m_count;
    }
    const std::vector<int>& factors() const noexcept
    {
        return m_factors;
    }
    int initialStep() const noexcept
    {
        return m_initialStep;
    }
    /// The pixel of a position: from the left edge, or up from the bottom row.
    int pixelOf(int index, const AxisLayoutStyle& style, const GridRect& rect) const;
    /// Places the labels: the ends first, then ever finer multiples while they fit.
    std::vector<IndexAxisLabel> place(const AxisLayoutStyle& style, const GridRect& rect,
                                      const std::function<AxisTextExtent(int index)>& extentOf) const;
    /// A major tick at each placed label, minor ticks as dense as keeps them 2 pixels apart.
    std::vector<IndexAxisTick> ticks(const AxisLayoutStyle& style, const GridRect& rect,
                                     const std::vector<IndexAxisLabel>& placed) const;

private:
    int m_count = 0;
    std::vector<int> m_factors;
    int m_initialStep = 1;
};

} // namespace orvo::gui::wx
