#include "orvo/orvo_chartline.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "orvo/orvo_round.h"

namespace orvo::gui::wx {

namespace {

// Rasterisers keep coordinates in fixed point (cairo: 24.8 bits); far beyond the plot a point
// is as good as any other on its line.
constexpr double kChartCoordinateLimit = 4.0e6;
constexpr long long kLeftRun = LLONG_MIN;
constexpr long long kRightRun = LLONG_MAX;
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
    : m_out(out), m_left(left), m_right(right)
{
}

void ChartColumnReducer::add(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    long long column;
    if (x < m_left)
        column = kLeftRun;
    else if (x > m_right)
        column = kRightRun;
    else
        column = (long long)std::floor(x);
    const Sample s{ChartPoint{chartHold(x), chartHold(y)}, m_count++};
    if (m_open && column == m_column) {
        if (s.point.y < m_low.point.y)
            m_low = s;
        if (s.point.y > m_high.point.y)
            m_high = s;
        m_last = s;
        return;
    }
    if (m_open)
        flush();
    m_open = true;
    m_column = column;
    m_first = m_low = m_high = m_last = s;
}

void ChartColumnReducer::flush()
{
    m_out.push_back(m_first.point);
    // A run beside the plot is never seen: only where it begins and ends matters.
    if (m_column != kLeftRun && m_column != kRightRun) {
        const Sample* a = &m_low;
        const Sample* b = &m_high;
        if (b->order < a->order)
            std::swap(a, b);
        if (a->order != m_first.order && a->order != m_last.order)
            m_out.push_back(a->point);
        if (b->order != m_first.order && b->order != m_last.order && b->order != a->order)
            m_out.push_back(b->point);
    }
    if (m_last.order != m_first.order)
        m_out.push_back(m_last.point);
}

void ChartColumnReducer::finish()
{
    if (m_open)
        flush();
    m_open = false;
}

// ---- the line ---------------------------------------------------------------------------------

void ComputeChartLinePoints(double start, double end, double step, const std::function<double(double)>& xValue,
                            const std::function<double(double)>& yValue, const ChartTransform& t, bool connectDirect,
                            const GridRect& plot, std::vector<ChartPoint>& points)
{
    points.clear();
    if (!xValue || !yValue)
        return;
    ChartColumnReducer reducer(points, plot.x - 2.0, plot.x + plot.width + 2.0);
    bool havePrevious = false;
    double previousY = 0.0;
    auto emit = [&](double s) {
        const double px = xValue(s) * t.xScale + t.xOffset;
        const double py = yValue(s) * t.yScale + t.yOffset;
        if (!connectDirect && havePrevious)
            reducer.add(px, previousY);
        reducer.add(px, py);
        if (std::isfinite(px) && std::isfinite(py)) {
            havePrevious = true;
            previousY = py;
        }
    };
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
    for (long long i = 0; i < n; ++i) {
        const double s = start + double(i) * step;
        if (!(s < end))
            break;
        emit(s);
    }
    emit(end);
    reducer.finish();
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
