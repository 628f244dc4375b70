#pragma once
// The points of a chart line without a renderer: samples of a data set mapped into pixels by
// the axes' ranges, reduced per pixel column so a million samples draw as a few thousand
// points that cover the same pixels (each column keeps its first, lowest, highest and last
// point in the order they came; runs left or right of the plot keep their first and last),
// and the rounding of the value readout under the mouse. No GUI headers.

#include <functional>
#include <vector>

#include "orvo/orvo_gridgeometry.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

struct ChartPoint
{
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

/// Data to pixels: x = value * xScale + xOffset, y likewise (y grows downward).
struct ChartTransform
{
    double xScale = 1.0;
    double xOffset = 0.0;
    double yScale = 1.0;
    double yOffset = 0.0;

    /// x from [xMin, xMax] onto the plot's width, y from [yMin, yMax] up its height; false
    /// (and the transform unchanged) for an empty or non-finite range.
    bool map(double xMin, double xMax, double yMin, double yMax, const GridRect& plot);
    /// The data X under a pixel column.
    double xAt(double pixel) const noexcept
    {
        return (pixel - xOffset) / xScale;
    }
};

class ChartColumnReducer
{
public:
    /// Columns of one pixel between left and right are reduced; every point left of left (or
    /// right of right) belongs to one run on that side.
    ChartColumnReducer(std::vector<ChartPoint>& out, double left, double right);
    /// Non-finite points are dropped; coordinates are held within what a rasteriser takes.
    void add(double x, double y);
    /// Writes the last column.
    void finish();

private:
    struct Sample
    {
        ChartPoint point;
        long long order;
    };
    void flush();

    std::vector<ChartPoint>& m_out;
    double m_left;
    double m_right;
    long long m_column = 0;
    bool m_open = false;
    long long m_count = 0;
    Sample m_first{}, m_low{}, m_high{}, m_last{};
};

/// The samples s = start, start + step, ... below end, and once more end itself, as pixels.
/// Staircase lines (connectDirect false) put a point at the new x and the previous y before
/// each point. A step that is not positive gives start and end only; more than 2^26 samples
/// are thinned by a coarser step.
void ComputeChartLinePoints(double start, double end, double step, const std::function<double(double)>& xValue,
                            const std::function<double(double)>& yValue, const ChartTransform& transform,
                            bool connectDirect, const GridRect& plot, std::vector<ChartPoint>& points);

/// The readout's X: with k = trunc(log10(span)) - 3, a multiple of 10^k for k <= 0, else a
/// whole number (halves away from zero); unchanged for an empty or non-finite span.
double ChartReadoutRound(double x, double span);
/// The shortest text that reads back as the same double, in general notation.
String ChartNumberText(double value);

} // namespace orvo::gui::wx
