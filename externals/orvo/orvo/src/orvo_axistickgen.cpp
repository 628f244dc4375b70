#include "orvo/orvo_axistickgen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "orvo/orvo_round.h"

namespace orvo::gui::wx {

namespace {

constexpr int kLabelGap = 5;
constexpr int kNoDecimals = 9999;
// Mantissas within this of a step limit count as the limit: 0.1 * 3 / 3 must not become 2.
constexpr double kMantissaSlack = 1e-9;
constexpr double kMaxTickCount = 100000.0;

/// |x| as mantissa in [1, 10) and its power of ten (1 for 0 and non-finite values).
double axisMantissa(double x, double& power)
{
    double a = std::fabs(x);
    if (a == 0.0 || !std::isfinite(a))
        a = 1.0;
    power = std::pow(10.0, std::floor(std::log10(a)));
    double m = a / power;
    if (m >= 10.0) {
        m /= 10.0;
        power *= 10.0;
    } else if (m < 1.0) {
        m *= 10.0;
        power /= 10.0;
    }
    return m;
}

bool axisAbove(double mantissa, double limit)
{
    return mantissa > limit * (1.0 + kMantissaSlack);
}

int axisClampToInt(double v)
{
    if (!(v > -1e9))
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    return int(v);
}

/// Releases the metrics also when measuring throws.
class AxisMeasureScope
{
public:
    explicit AxisMeasureScope(AxisTickGenMetrics& metrics) : m_metrics(metrics)
    {
        m_metrics.begin();
    }
    ~AxisMeasureScope()
    {
        m_metrics.end();
    }
    AxisMeasureScope(const AxisMeasureScope&) = delete;
    AxisMeasureScope& operator=(const AxisMeasureScope&) = delete;

private:
    AxisTickGenMetrics& m_metrics;
};

} // namespace

AxisTickGenMetrics::~AxisTickGenMetrics() = default;

double AxisNiceNumber(double x, unsigned& subdivisions)
{
    double power = 1.0;
    const double m = axisMantissa(x, power);
    double nice = 1.0;
    if (axisAbove(m, 5.0)) {
        nice = 10.0;
        subdivisions = 10;
    } else if (axisAbove(m, 2.0)) {
        nice = 5.0;
        subdivisions = 5;
    } else if (axisAbove(m, 1.0)) {
        nice = 2.0;
        subdivisions = 2;
    } else {
        subdivisions = 1;
    }
    return std::copysign(nice * power, x == 0.0 ? 1.0 : x);
}

double AxisNiceTime(double x, double span, double min, unsigned& subdivisions)
{
    if (std::max(span, min) < 600.0)
        return AxisNiceNumber(x, subdivisions);
    double power = 1.0;
    const double m = axisMantissa(x, power);
    double nice = 1.5;
    subdivisions = 1;
    if (axisAbove(m, 9.0)) {
        nice = 10.0;
        subdivisions = 10;
    } else if (axisAbove(m, 6.0)) {
        nice = 9.0;
        subdivisions = 3;
    } else if (axisAbove(m, 3.0)) {
        nice = 6.0;
        subdivisions = 6;
    } else if (axisAbove(m, 1.5)) {
        nice = 3.0;
        subdivisions = 3;
    }
    return std::copysign(nice * power, x == 0.0 ? 1.0 : x);
}

int AxisValueDecimals(double value)
{
    if (value == 0.0)
        return kNoDecimals;
    const double nearest = Round(value);
    if (std::fabs(value - nearest) < 1e-7)
        return 0;
    double rest = value - nearest;
    int count = 0;
    // The nearest whole number, not the integer part: 0.7 * 10 lands just below 7.
    while (count < 15) {
        rest *= 10.0;
        ++count;
        if (std::fabs(rest - Round(rest)) < 1e-7)
            break;
    }
    return count;
}

int AxisDecimalsFromCounts(const int* counts, int n)
{
    int best = kNoDecimals;
    int second = kNoDecimals;
    int ties = 0;
    for (int i = 0; i < n; ++i) {
        const int c = counts[i];
        if (c < best) {
            best = c;
            ties = 1;
        } else if (c == best) {
            second = c;
            ++ties;
        } else if (c < second) {
            second = c;
        }
    }
    if (second == kNoDecimals)
        return best == kNoDecimals ? -1 : best;
    return ties > 2 ? second : best + 1;
}

String AxisTimeLabel(double seconds, int decimals)
{
    decimals = std::clamp(decimals, 0, 9);
    if (!std::isfinite(seconds))
        return FormatDouble(seconds, 'g', -1);
    // Rounded first, so 899.9999 s reads 15:00 and not 14:60.
    const double scale = std::pow(10.0, decimals);
    double s = Round(seconds * scale) / scale;
    String out;
    if (s < 0.0) {
        out += L"-";
        s = -s;
    }
    bool hours = false;
    if (s > 3600.0) {
        const double h = std::trunc(s / 3600.0);
        out += FormatDouble(h, 'f', 0);
        out += L"h";
        s -= h * 3600.0;
        hours = true;
    }
    double m = std::trunc(s / 60.0);
    double rest = Round((s - m * 60.0) * scale) / scale;
    if (rest >= 60.0) {
        m += 1.0;
        rest -= 60.0;
    }
    String minutes = FormatDouble(m, 'f', 0);
    if (hours && minutes.length() < 2)
        minutes = L"0" + minutes;
    out += minutes;
    out += rest < 10.0 ? L":0" : L":";
    out += FormatDouble(rest, 'f', decimals);
    return out;
}

// ---- AxisTickGen -----------------------------------------------------------------------------

void AxisTickGen::configure(int newLength, std::shared_ptr<AxisTickGenMetrics> newMetrics, bool time, bool isHorizontal,
                            bool isLog, double newMin, double newMax)
{
    length = newLength;
    metrics = std::move(newMetrics);
    timeLabels = time;
    horizontal = isHorizontal;
    logScale = isLog;
    min = newMin;
    max = newMax;
    if (length != 0)
        generate();
}

void AxisTickGen::resetIteration()
{
    m_nextStep = 0;
    m_lastIndex = -1;
    m_lastPosition = 0;
    m_lastLabelEnd = 0;
    m_labelKept = false;
}

void AxisTickGen::generate()
{
    resetIteration();
    span = max - min;
    tickCount = -1;
    labelEvery = 1;
    majorCount = 0;
    m_reversed = span < 0.0;
    m_precision = 10;
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(span) || span == 0.0 || length <= 0)
        return;
    const double lo = std::min(min, max);
    const double hi = std::max(min, max);
    if (logScale)
        computeLogSteps(lo, hi);
    else
        computeLinearSteps(lo, hi);
    if (tickCount < 0)
        return;
    computeDecimals();
    computeLabelEvery();
}

int AxisTickGen::minimumMajorDistance() const
{
    if (timeLabels && minTimeLabelSpacing > 0)
        return minTimeLabelSpacing;
    if (!timeLabels && minLabelSpacing > 0)
        return minLabelSpacing;
    const int w = measure(L"00").width;
    return timeLabels ? std::max(40, 6 * w) : std::max(40, 4 * w);
}

void AxisTickGen::computeLinearSteps(double lo, double hi)
{
    const double absSpan = hi - lo;
    const int n = std::clamp(length / std::max(1, minimumMajorDistance()), 1, 100);
    unsigned subdivisions = 1;
    majorStep = timeLabels ? AxisNiceTime(absSpan / n, absSpan, lo, subdivisions) : AxisNiceNumber(absSpan / n, subdivisions);
    minorPerMajor = std::max(1u, subdivisions);
    minorStep = majorStep / minorPerMajor;
    const double minorCount = std::ceil(absSpan / minorStep);
    if (!(minorStep > 0.0) || !std::isfinite(minorStep) || !(minorCount < kMaxTickCount))
        return;
    majorCount = int(std::trunc(absSpan / majorStep));
    // The remainder above the multiple of the step below: fmod keeps the sign of a negative
    // minimum, which would put the major ticks off the multiples of the step.
    double r = lo - std::floor(lo / majorStep) * majorStep;
    if (r < majorStep * 1e-9 || majorStep - r < majorStep * 1e-9)
        r = 0.0;
    if (r == 0.0) {
        firstMajorIndex = 0;
        firstTick = lo;
    } else {
        const double t = std::floor((majorStep - r) / minorStep);
        firstMajorIndex = unsigned(std::max(0.0, t));
        firstTick = lo - r + majorStep - double(firstMajorIndex) * minorStep;
    }
    tickCount = int(minorCount) + 1;
    const double largest = std::max(std::fabs(lo), std::fabs(hi));
    if (largest > 0.0)
        m_precision = std::clamp(int(std::floor(std::log10(largest)) - std::floor(std::log10(majorStep))) + 1, 10, 17);
}

void AxisTickGen::computeLogSteps(double lo, double hi)
{
    if (!(lo > 0.0))
        return;
    logMinExponent = std::log10(lo);
    logMaxExponent = std::log10(hi);
    logRange = AxisLogRange{logMinExponent, logMaxExponent - logMinExponent, lo, hi};
    if (!(logRange.log10Span > 0.0))
        return;
    minorPerMajor = 10;
    // Decades counted from the minimum (whose multiples by ten are the majors) up past the
    // maximum; at least the one the range lies in.
    const double decades = std::ceil(logRange.log10Span) - 1.0;
    const int d = int(std::clamp(decades, 0.0, 100.0));
    firstMajorIndex = 10;
    majorCount = d + 1;
    majorStep = 10.0;
    minorStep = 1.0;
    firstTick = lo;
    tickCount = 10 * (d + 2) + 1;
}

void AxisTickGen::computeDecimals()
{
    if (timeLabels || !decimalsFromValues) {
        double step = majorStep;
        if (logScale) {
            const double e = std::log10(logRange.min);
            step = std::pow(10.0, e < 0.0 ? std::floor(e) : std::ceil(e));
        }
        const double fraction = std::fabs(step - std::trunc(step));
        decimals = fraction != 0.0 && fraction < 1.0 ? int(-std::floor(std::log10(fraction))) : 0;
        return;
    }
    std::vector<int> counts;
    for (int i = int(firstMajorIndex); i <= tickCount; i += int(minorPerMajor))
        counts.push_back(AxisValueDecimals(tickValue(i)));
    decimals = AxisDecimalsFromCounts(counts.data(), int(counts.size()));
}

void AxisTickGen::computeLabelEvery()
{
    struct Major
    {
        int index;
        int position;
        int extent;
    };
    std::vector<Major> majors;
    for (int step = 0; step <= tickCount; ++step) {
        const int i = indexAtStep(step);
        if (tickIsMinor(i))
            continue;
        const int p = tickPosition(i);
        if (p < 0 || p > length)
            continue;
        majors.push_back({i, p, labelExtent(i)});
    }
    const int count = int(majors.size());
    for (int every = 1; every <= std::max(1, count); ++every) {
        bool fits = true;
        const Major* previous = nullptr;
        for (const Major& m : majors) {
            if ((int(m.index - firstMajorIndex) / int(minorPerMajor)) % every != 0)
                continue;
            if (previous && m.position < previous->position + previous->extent + kLabelGap) {
                fits = false;
                break;
            }
            previous = &m;
        }
        if (fits) {
            labelEvery = every;
            return;
        }
    }
    labelEvery = std::max(1, count);
}

int AxisTickGen::indexAtStep(int step) const noexcept
{
    return m_reversed ? tickCount - step : step;
}

double AxisTickGen::tickValue(int index) const
{
    if (logScale) {
        const int k = index >= 10 ? (index - 10) / 10 : -1;
        const int j = index >= 10 ? (index - 10) % 10 : index;
        const double p = std::pow(10.0, logRange.log10Min + k);
        return p + (10.0 * p - p) * j / 10.0;
    }
    const double raw = index * minorStep + firstTick;
    // On the multiple of the step it stands for: no -0 and no 5.55e-17 in place of 0.
    const double steps = raw / minorStep;
    if (std::fabs(steps) < 4e15)
        return Round(steps) * minorStep + 0.0;
    return raw;
}

int AxisTickGen::tickPosition(int index) const
{
    double fraction = 0.0;
    if (logScale) {
        const double v = tickValue(index);
        const double lv = v > 0.0 ? std::log10(v) : -std::numeric_limits<double>::infinity();
        fraction = (lv - logRange.log10Min) / logRange.log10Span;
    } else {
        const double lo = std::min(min, max);
        fraction = (index * minorStep + firstTick - lo) / std::fabs(span);
    }
    if (m_reversed)
        fraction = 1.0 - fraction;
    return axisClampToInt(fraction * length);
}

bool AxisTickGen::tickIsMinor(int index) const
{
    return index < int(firstMajorIndex) || (unsigned(index) - firstMajorIndex) % minorPerMajor != 0;
}

bool AxisTickGen::tickHasLabel(int index) const
{
    if (tickIsMinor(index))
        return false;
    return ((unsigned(index) - firstMajorIndex) / minorPerMajor) % unsigned(std::max(1, labelEvery)) == 0;
}

bool AxisTickGen::nextTick(bool& isMinor, bool& hasLabel, int& position)
{
    while (tickCount >= 0 && m_nextStep <= tickCount) {
        const int i = indexAtStep(m_nextStep++);
        const int p = tickPosition(i);
        // A reversed axis starts from ticks beyond its far end; they would lie before pixel 0.
        if (m_reversed && p < 0)
            continue;
        isMinor = tickIsMinor(i);
        hasLabel = tickHasLabel(i);
        position = p;
        m_lastIndex = i;
        m_lastPosition = p;
        return true;
    }
    return false;
}

bool AxisTickGen::nextTick(Tick& tick)
{
    if (!nextTick(tick.isMinor, tick.hasLabel, tick.position))
        return false;
    tick.index = m_lastIndex;
    return true;
}

String AxisTickGen::labelText(int index) const
{
    const double v = tickValue(index);
    if (timeLabels)
        return AxisTimeLabel(v, decimals);
    if (decimalsFromValues && decimals >= 0) {
        const String plain = FormatDouble(v, 'f', -1);
        const std::size_t separator = plain.find_first_of(L".,");
        const std::size_t shown = separator == String::npos ? 0 : plain.length() - separator - 1;
        if (shown > std::size_t(decimals))
            return String();
        return FormatDouble(v, 'f', decimals);
    }
    return FormatDouble(v, 'g', logScale ? 10 : m_precision);
}

AxisTextExtent AxisTickGen::measure(const String& text) const
{
    if (!metrics)
        return {};
    AxisMeasureScope scope(*metrics);
    return metrics->textExtent(text);
}

int AxisTickGen::labelExtent(int index) const
{
    const String text = labelText(index);
    if (text.empty())
        return 0;
    const AxisTextExtent e = measure(text);
    return horizontal != swapExtent ? e.width : e.height;
}

void AxisTickGen::currentLabel(String& text)
{
    if (m_lastIndex < 0) {
        text.clear();
        return;
    }
    text = labelText(m_lastIndex);
    const int extent = text.empty() ? 0 : labelExtent(m_lastIndex);
    // The first label of a pass always stays, also when it starts at pixel 0.
    if (!m_labelKept) {
        m_labelKept = true;
        m_lastLabelEnd = m_lastPosition + extent;
        return;
    }
    if (m_lastPosition < m_lastLabelEnd + kLabelGap) {
        text.clear();
        return;
    }
    m_lastLabelEnd = m_lastPosition + extent;
}

void AxisTickGen::widestLabel(String& text) const
{
    text.clear();
    if (tickCount < 0)
        return;
    for (int i = int(firstMajorIndex); i <= tickCount; i += int(minorPerMajor)) {
        const int p = tickPosition(i);
        if (p < 0 || p > length)
            continue;
        String candidate = labelText(i);
        if (candidate.length() > text.length())
            text = std::move(candidate);
    }
}

double AxisTickGen::zeroPosition() const
{
    if (logScale)
        return -1.0;
    return -min / (span / length);
}

} // namespace orvo::gui::wx
