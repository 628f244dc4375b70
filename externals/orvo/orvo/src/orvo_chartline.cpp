#include "orvo/orvo_chartline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "orvo/orvo_round.h"

namespace orvo::gui::wx {

namespace {

// Rasterisers keep coordinates in fixed point (cairo: 24.8 bits); far beyond the plot a point
// is as good as any other on its line.
constexpr double kChartCoordinateLimit = 4.0e6;
constexpr double kMaxSamples = double(1 << 26);

double chartHold(double v)
{
    return std::clamp(v, -kChartCoordinateLimit, kChartCoordinateLimit);
}

} // namespace

bool ChartTransform::map(double xMin, double xMax, double yMin, double yMax, const GridRect& plot)
{
    const double xs = double(plot.width) / (xMax - xMin);
    const double ys = -double(plot.height) / (yMax - yMin);
    if (!std::isfinite(xs) || !std::isfinite(ys) || xs == 0.0 || ys == 0.0)
        return false;
    xScale = xs;
    xOffset = plot.x - xMin * xs;
    yScale = ys;
    yOffset = plot.y + plot.height - yMin * ys;
    return std::isfinite(xOffset) && std::isfinite(yOffset);
}

// ---- ChartColumnReducer ----------------------------------------------------------------------

ChartColumnReducer::ChartColumnReducer(std::vector<ChartPoint>& out, double left, double right)
    : m_out(out), m_left(left), m_right(right), m_columnStart(std::numeric_limits<double>::infinity()),
      m_columnEnd(-std::numeric_limits<double>::infinity())
{
}

void ChartColumnReducer::open(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    if (m_columnStart <= m_columnEnd)
        flush();
    // The column the point falls into: a pixel column of the plot, or the run on either side.
    constexpr double lowest = std::numeric_limits<double>::lowest();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (x < m_left) {
        m_columnStart = lowest;
        m_columnEnd = m_left;
        m_run = true;
    } else if (x > m_right) {
        m_columnStart = std::nextafter(m_right, infinity);
        m_columnEnd = infinity;
        m_run = true;
    } else {
        const double column = std::floor(x);
        m_columnStart = std::max(column, m_left);
        m_columnEnd = column + 1.0 > m_right ? std::nextafter(m_right, infinity) : column + 1.0;
        m_run = false;
    }
    m_first = m_low = m_high = m_last = ChartPoint{x, y};
    m_firstOrder = m_lowOrder = m_highOrder = m_lastOrder = m_count++;
}

void ChartColumnReducer::flush()
{
    auto put = [this](const ChartPoint& p) { m_out.push_back(ChartPoint{chartHold(p.x), chartHold(p.y)}); };
    put(m_first);
    // A run beside the plot is never seen: only where it begins and ends matters.
    if (!m_run) {
        const bool lowFirst = m_lowOrder <= m_highOrder;
        const ChartPoint& a = lowFirst ? m_low : m_high;
        const ChartPoint& b = lowFirst ? m_high : m_low;
        const long long ao = lowFirst ? m_lowOrder : m_highOrder;
        const long long bo = lowFirst ? m_highOrder : m_lowOrder;
        if (ao != m_firstOrder && ao != m_lastOrder)
            put(a);
        if (bo != m_firstOrder && bo != m_lastOrder && bo != ao)
            put(b);
    }
    if (m_lastOrder != m_firstOrder)
        put(m_last);
}

void ChartColumnReducer::addBlock(const double* xs, const double* ys, std::size_t count, double xScale,
                                  double xOffset, double yScale, double yOffset)
{
    double start = m_columnStart, end = m_columnEnd;
    ChartPoint low = m_low, high = m_high, last = m_last;
    long long lowOrder = m_lowOrder, highOrder = m_highOrder, lastOrder = m_lastOrder, order = m_count;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = xs[i] * xScale + xOffset;
        const double y = ys[i] * yScale + yOffset;
        if (x >= start && x < end && std::isfinite(y)) {
            if (y < low.y) {
                low = ChartPoint{x, y};
                lowOrder = order;
            } else if (y > high.y) {
                high = ChartPoint{x, y};
                highOrder = order;
            }
            last = ChartPoint{x, y};
            lastOrder = order;
            ++order;
            continue;
        }
        m_low = low;
        m_high = high;
        m_last = last;
        m_lowOrder = lowOrder;
        m_highOrder = highOrder;
        m_lastOrder = lastOrder;
        m_count = order;
        open(x, y);
        start = m_columnStart;
        end = m_columnEnd;
        low = m_low;
        high = m_high;
        last = m_last;
        lowOrder = m_lowOrder;
        highOrder = m_highOrder;
        lastOrder = m_lastOrder;
        order = m_count;
    }
    m_low = low;
    m_high = high;
    m_last = last;
    m_lowOrder = lowOrder;
    m_highOrder = highOrder;
    m_lastOrder = lastOrder;
    m_count = order;
}

void ChartColumnReducer::finish()
{
    if (m_columnStart <= m_columnEnd)
        flush();
    m_columnStart = std::numeric_limits<double>::infinity();
    m_columnEnd = -std::numeric_limits<double>::infinity();
}

// ---- the line ---------------------------------------------------------------------------------

void ComputeChartLinePoints(double start, double end, double step, const std::function<double(double)>& xValue,
                            const std::function<double(double)>& yValue, const ChartTransform& t, bool connectDirect,
                            const GridRect& plot, std::vector<ChartPoint>& points)
{
    ComputeChartLinePoints(start, end, step, xValue, yValue, ChartBulkValues(), ChartBulkValues(), t, connectDirect,
                           plot, points);
}

void ComputeChartLinePoints(double start, double end, double step, const std::function<double(double)>& xValue,
                            const std::function<double(double)>& yValue, const ChartBulkValues& xValues,
                            const ChartBulkValues& yValues, const ChartTransform& t, bool connectDirect,
                            const GridRect& plot, std::vector<ChartPoint>& points)
{
    points.clear();
    if (!xValue || !yValue)
        return;
    ChartColumnReducer reducer(points, plot.x - 2.0, plot.x + plot.width + 2.0);
    double count = 0.0;
    const bool forward = std::isfinite(start) && std::isfinite(end) && end > start;
    if (forward && !(step > 0.0 && std::isfinite(step))) {
        // No usable step: the line still joins start and end.
        count = 1.0;
        step = end - start;
    } else if (forward) {
        count = std::ceil((end - start) / step);
        // Counted, not summed: a step that does not divide the range still ends at end.
        if (count > kMaxSamples) {
            step = (end - start) / kMaxSamples;
            count = kMaxSamples;
        }
    }
    const long long n = (long long)count;
    const double xs = t.xScale, xo = t.xOffset, ys = t.yScale, yo = t.yOffset;
    if (connectDirect && xValues && yValues) {
        // A block of samples, their coordinates in two calls, then the reducer's tight loop.
        constexpr long long kBlock = 1024;
        double samples[kBlock], xs1[kBlock], ys1[kBlock];
        for (long long first = 0; first < n; first += kBlock) {
            const long long wanted = std::min(kBlock, n - first);
            long long taken = 0;
            for (; taken < wanted; ++taken) {
                const double s = start + double(first + taken) * step;
                if (!(s < end))
                    break;
                samples[taken] = s;
            }
            xValues(samples, std::size_t(taken), xs1);
            yValues(samples, std::size_t(taken), ys1);
            reducer.addBlock(xs1, ys1, std::size_t(taken), xs, xo, ys, yo);
            if (taken < wanted)
                break;
        }
        reducer.add(xValue(end) * xs + xo, yValue(end) * ys + yo);
        reducer.finish();
        return;
    }
    if (connectDirect) {
        // The hot loop of a long line: two value calls and a comparison or two per sample.
        for (long long i = 0; i < n; ++i) {
            const double s = start + double(i) * step;
            if (!(s < end))
                break;
            reducer.add(xValue(s) * xs + xo, yValue(s) * ys + yo);
        }
        reducer.add(xValue(end) * xs + xo, yValue(end) * ys + yo);
        reducer.finish();
        return;
    }
    bool havePrevious = false;
    double previousY = 0.0;
    auto stair = [&](double s) {
        const double px = xValue(s) * xs + xo;
        const double py = yValue(s) * ys + yo;
        if (havePrevious)
            reducer.add(px, previousY);
        reducer.add(px, py);
        if (std::isfinite(px) && std::isfinite(py)) {
            havePrevious = true;
            previousY = py;
        }
    };
    for (long long i = 0; i < n; ++i) {
        const double s = start + double(i) * step;
        if (!(s < end))
            break;
        stair(s);
    }
    stair(end);
    reducer.finish();
}

// ---- pixels ------------------------------------------------------------------------------------

namespace {

/// Blends a premultiplied colour into one pixel at a coverage of 0..255.
struct ChartBlend
{
    explicit ChartBlend(ColourRgba c)
        : alpha(c.alpha), b(c.blue * c.alpha / 255), g(c.green * c.alpha / 255), r(c.red * c.alpha / 255)
    {
    }
    void put(std::uint8_t* p, unsigned cover) const
    {
        if (cover >= 255 && alpha == 255) {
            p[0] = std::uint8_t(b);
            p[1] = std::uint8_t(g);
            p[2] = std::uint8_t(r);
            p[3] = 255;
            return;
        }
        const unsigned k = alpha * cover / 255; // the share of the source
        const unsigned keep = 255 - k;
        p[0] = std::uint8_t((b * cover + p[0] * keep + 127) / 255);
        p[1] = std::uint8_t((g * cover + p[1] * keep + 127) / 255);
        p[2] = std::uint8_t((r * cover + p[2] * keep + 127) / 255);
        p[3] = std::uint8_t((255 * k + p[3] * keep + 127) / 255);
    }
    unsigned alpha, b, g, r;
};

/// A pixel index in [lo, hi] from a coordinate of any size.
int chartIndex(double v, int lo, int hi)
{
    return int(std::clamp(v, double(lo), double(hi)));
}

double chartOverlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

} // namespace

void RasteriseChartLine(const ChartPoint* points, std::size_t count, double width, ColourRgba colour,
                        const ChartPixels& pixels, const GridRect& clip)
{
    if (!points || count == 0 || !pixels.topRow || colour.alpha == 0)
        return;
    const int cx0 = std::max(0, clip.x);
    const int cy0 = std::max(0, clip.y);
    const int cx1 = std::min(pixels.width, clip.x + clip.width); // exclusive
    const int cy1 = std::min(pixels.height, clip.y + clip.height);
    if (cx0 >= cx1 || cy0 >= cy1)
        return;
    const double half = std::max(0.5, (std::isfinite(width) ? width : 1.0) / 2.0);
    const ChartBlend blend(colour);
    // The rows of one column between top and bottom, the column covered by across of its width.
    auto rows = [&](int c, double top, double bottom, double across) {
        const int firstRow = chartIndex(std::floor(top), cy0, cy1 - 1);
        const int lastRow = chartIndex(std::ceil(bottom) - 1.0, cy0, cy1 - 1);
        const unsigned full = unsigned(std::lround(std::min(1.0, across) * 255.0));
        // The rows wholly inside take the column's coverage; only the two ends are measured.
        const int innerFirst = std::max(firstRow, chartIndex(std::ceil(top), cy0, cy1));
        const int innerLast = std::min(lastRow, chartIndex(std::floor(bottom) - 1.0, cy0 - 1, cy1 - 1));
        std::uint8_t* const column = pixels.topRow + std::ptrdiff_t(c) * 4;
        auto edge = [&](int row) {
            const double down = chartOverlap(top, bottom, row, row + 1.0);
            const unsigned cover = unsigned(std::lround(down * full));
            if (cover > 0)
                blend.put(column + std::ptrdiff_t(row) * pixels.stride, cover);
        };
        if (innerFirst > innerLast) {
            for (int row = firstRow; row <= lastRow; ++row)
                edge(row);
            return;
        }
        for (int row = firstRow; row < innerFirst; ++row)
            edge(row);
        std::uint8_t* p = column + std::ptrdiff_t(innerFirst) * pixels.stride;
        for (int row = innerFirst; row <= innerLast; ++row, p += pixels.stride)
            blend.put(p, full);
        for (int row = innerLast + 1; row <= lastRow; ++row)
            edge(row);
    };
    // Every column a segment crosses, widened by half the width: how much of the column it
    // covers across, and the rows of its centre line there (its nearer end beside it), widened
    // likewise.
    auto forColumns = [&](const ChartPoint& a, const ChartPoint& b, auto&& visit) {
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
            return;
        const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
        const double left = minX - half, right = maxX + half;
        if (right < cx0 || left >= cx1)
            return;
        const int firstColumn = chartIndex(std::floor(left), cx0, cx1 - 1);
        const int lastColumn = chartIndex(std::floor(right), cx0, cx1 - 1);
        const double dx = b.x - a.x;
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const double across = chartOverlap(left, right, c, c + 1.0);
            if (across <= 0.0)
                continue;
            const double u0 = std::clamp(double(c), minX, maxX);
            const double u1 = std::clamp(c + 1.0, minX, maxX);
            double ya = a.y, yb = b.y;
            if (dx != 0.0) {
                ya = a.y + (b.y - a.y) * (u0 - a.x) / dx;
                yb = a.y + (b.y - a.y) * (u1 - a.x) / dx;
            }
            visit(c, std::min(ya, yb) - half, std::max(ya, yb) + half, across);
        }
    };
    auto segment = [&](const ChartPoint& a, const ChartPoint& b) {
        forColumns(a, b, [&](int c, double top, double bottom, double across) {
            if (bottom > cy0 && top < cy1)
                rows(c, top, bottom, across);
        });
    };
    bool ordered = true;
    for (std::size_t i = 1; i < count && ordered; ++i)
        ordered = points[i].x >= points[i - 1].x;
    if (!ordered || count == 1) {
        if (count == 1)
            segment(points[0], points[0]);
        for (std::size_t i = 1; i < count; ++i)
            segment(points[i - 1], points[i]);
        return;
    }
    // A line that runs left to right covers one stretch of rows in each column: the union of
    // its segments there, drawn once.
    struct Span
    {
        double top = std::numeric_limits<double>::infinity();
        double bottom = -std::numeric_limits<double>::infinity();
        double across = 0.0;
    };
    std::vector<Span> spans(std::size_t(cx1 - cx0));
    for (std::size_t i = 1; i < count; ++i) {
        forColumns(points[i - 1], points[i], [&](int c, double top, double bottom, double across) {
            Span& span = spans[std::size_t(c - cx0)];
            span.top = std::min(span.top, top);
            span.bottom = std::max(span.bottom, bottom);
            span.across = std::max(span.across, across);
        });
    }
    for (int c = cx0; c < cx1; ++c) {
        const Span& span = spans[std::size_t(c - cx0)];
        if (!(span.top < span.bottom) || span.bottom <= cy0 || span.top >= cy1)
            continue;
        rows(c, span.top, span.bottom, span.across);
    }
}

void FillChartPixels(const ChartPixels& pixels, const GridRect& rect, ColourRgba colour)
{
    if (!pixels.topRow || colour.alpha == 0)
        return;
    const int x0 = std::max(0, rect.x), y0 = std::max(0, rect.y);
    const int x1 = std::min(pixels.width, rect.x + rect.width), y1 = std::min(pixels.height, rect.y + rect.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    const ChartBlend blend(colour);
    if (colour.alpha == 255) {
        // Opaque: one 32-bit value for every pixel, a row at a time.
        const std::uint8_t bytes[4] = {colour.blue, colour.green, colour.red, 255};
        std::uint32_t value = 0;
        std::memcpy(&value, bytes, 4);
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* p = pixels.topRow + std::ptrdiff_t(y) * pixels.stride + std::ptrdiff_t(x0) * 4;
            if (reinterpret_cast<std::uintptr_t>(p) % alignof(std::uint32_t) == 0) {
                std::fill_n(reinterpret_cast<std::uint32_t*>(p), x1 - x0, value);
            } else {
                for (int x = x0; x < x1; ++x, p += 4)
                    std::memcpy(p, bytes, 4);
            }
        }
        return;
    }
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* p = pixels.topRow + std::ptrdiff_t(y) * pixels.stride + std::ptrdiff_t(x0) * 4;
        for (int x = x0; x < x1; ++x, p += 4)
            blend.put(p, 255);
    }
}

double ChartReadoutRound(double x, double span)
{
    if (!(span > 0.0) || !std::isfinite(span) || !std::isfinite(x))
        return x;
    const int k = int(std::trunc(std::log10(span))) - 3;
    if (k > 0)
        return Round(x);
    // Dividing by the exact power of ten gives the double nearest the decimal multiple.
    const double scale = std::pow(10.0, -k);
    if (!std::isfinite(scale) || !std::isfinite(x * scale))
        return x;
    return Round(x * scale) / scale + 0.0;
}

String ChartNumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::general);
    return String(buffer, std::size_t(result.ptr - buffer));
}

} // namespace orvo::gui::wx
