#pragma once
// The points of a chart line without a renderer: samples of a data set mapped into pixels by
// the axes' ranges, reduced per pixel column so a million samples draw as a few thousand
// points that cover the same pixels (each column keeps its first, lowest, highest and last
// point in the order they came; runs left or right of the plot keep their first and last),
// and the rounding of the value readout under the mouse. No GUI headers.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "orvo/orvo_colourrgba.h"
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
    void add(double x, double y)
    {
        // Most points fall into the column already open: two comparisons decide it, and few
        // of them are a new extreme there.
        if (x >= m_columnStart && x < m_columnEnd && std::isfinite(y)) {
            const long long order = m_count++;
            if (y < m_low.y) {
                m_low = ChartPoint{x, y};
                m_lowOrder = order;
            } else if (y > m_high.y) {
                m_high = ChartPoint{x, y};
                m_highOrder = order;
            }
            m_last = ChartPoint{x, y};
            m_lastOrder = order;
            return;
        }
        open(x, y);
    }
    /// add for a block of values mapped by x * xScale + xOffset and y * yScale + yOffset, with
    /// the column's state held in registers.
    void addBlock(const double* xs, const double* ys, std::size_t count, double xScale, double xOffset, double yScale,
                  double yOffset);
    /// Writes the last column.
    void finish();

private:
    void open(double x, double y);
    void flush();

    std::vector<ChartPoint>& m_out;
    double m_left;
    double m_right;
    /// The open column takes x in [start, end); nothing is open while start > end.
    double m_columnStart;
    double m_columnEnd;
    bool m_run = false;
    long long m_count = 0;
    ChartPoint m_first{}, m_low{}, m_high{}, m_last{};
    long long m_firstOrder = 0, m_lowOrder = 0, m_highOrder = 0, m_lastOrder = 0;
};

/// The coordinates of many samples at once: out[i] for samples[i], i < count; what the value
/// function would give for each.
using ChartBulkValues = std::function<void(const double* samples, std::size_t count, double* out)>;

/// The samples s = start, start + step, ... below end, and once more end itself, as pixels.
/// Staircase lines (connectDirect false) put a point at the new x and the previous y before
/// each point. A step that is not positive gives start and end only; more than 2^26 samples
/// are thinned by a coarser step.
void ComputeChartLinePoints(double start, double end, double step, const std::function<double(double)>& xValue,
                            const std::function<double(double)>& yValue, const ChartTransform& transform,
                            bool connectDirect, const GridRect& plot, std::vector<ChartPoint>& points);
/// The same; where both bulk forms are given a direct line takes its samples a block at a
/// time through them (one call per block instead of two per sample).
void ComputeChartLinePoints(double start, double end, double step, const std::function<double(double)>& xValue,
                            const std::function<double(double)>& yValue, const ChartBulkValues& xValues,
                            const ChartBulkValues& yValues, const ChartTransform& transform, bool connectDirect,
                            const GridRect& plot, std::vector<ChartPoint>& points);

/// 32-bit pixels in memory: blue, green, red and alpha bytes (alpha premultiplied), rows stride
/// bytes apart from the top row.
struct ChartPixels
{
    std::uint8_t* topRow = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

/// A line of many points straight into pixels, a pixel column at a time: in every column a
/// segment crosses (widened by half the line width on either side) it covers the rows between
/// its lowest and highest point there, widened likewise, with the part-covered pixels at the
/// edges blended by how much of them it covers. Made for dense lines (more points than columns),
/// which polygon rasterisers stroke slowly; clipped to the rectangle and the pixels.
void RasteriseChartLine(const ChartPoint* points, std::size_t count, double width, ColourRgba colour,
                        const ChartPixels& pixels, const GridRect& clip);
/// Whole pixels of a rectangle, clipped to the pixels; the colour blended by its alpha.
void FillChartPixels(const ChartPixels& pixels, const GridRect& rect, ColourRgba colour);

/// The readout's X: with k = trunc(log10(span)) - 3, a multiple of 10^k for k <= 0, else a
/// whole number (halves away from zero); unchanged for an empty or non-finite span.
double ChartReadoutRound(double x, double span);
/// The shortest text that reads back as the same double, in general notation.
String ChartNumberText(double value);

} // namespace orvo::gui::wx
