// The chart's number crunching on arbitrary values, as ranges, lengths and views come from data
// files and window sizes: tick generation (linear, logarithmic, time) ends after a bounded number
// of ticks with labels that measure without faults, the label band measures, the item-range zoom
// geometry neither overflows nor leaves its range, a decimated line stays within four points
// per pixel column whether its values come one or a block at a time, and lines and fills of any
// points and rectangles stay inside a small pixel buffer.
#include "orvo/orvo_axistickgen.h"
#include "orvo/orvo_axistickpainter.h"
#include "orvo/orvo_chartline.h"
#include "orvo/orvo_zoomscrollgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

/// Reads fixed-size values from the input; zeros once it runs out.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    template <typename T>
    T next()
    {
        T value{};
        const std::size_t n = std::min(sizeof(T), m_size - m_at);
        std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

struct SevenPixels : orvo::gui::wx::AxisTickGenMetrics
{
    void begin() override {}
    void end() override {}
    orvo::gui::wx::AxisTextExtent textExtent(const orvo::String& text) override
    {
        return {int(text.length()) * 7, 13};
    }
};

void ticks(Reader& in)
{
    using namespace orvo::gui::wx;
    const double min = in.next<double>();
    const double max = in.next<double>();
    const int length = int(in.next<std::int16_t>());
    const std::uint8_t flags = in.next<std::uint8_t>();
    AxisTickGen gen;
    gen.minLabelSpacing = int(in.next<std::int8_t>());
    gen.minTimeLabelSpacing = gen.minLabelSpacing;
    gen.decimalsFromValues = (flags & 8) != 0;
    gen.swapExtent = (flags & 16) != 0;
    gen.configure(length, std::make_shared<SevenPixels>(), (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, min,
                  max);
    bool minor = false, labelled = false;
    int position = 0;
    long count = 0;
    while (gen.nextTick(minor, labelled, position)) {
        if (++count > 200000)
            std::abort(); // the tick count has a cap
        if (labelled && count < 2000) {
            orvo::String text;
            gen.currentLabel(text);
        }
    }
    orvo::String widest;
    gen.widestLabel(widest);
    (void)gen.zeroPosition();

    AxisLayoutStyle style;
    style.horizontal = (flags & 32) != 0;
    style.oppositeSide = (flags & 64) != 0;
    const int side = std::abs(length % 2000);
    AxisTickPainter painter(gen, style, orvo::gui::GridRect{5, 5, side, side}, true,
                            [](const orvo::String& text) { return AxisTextExtent{int(text.length()) * 7, 13}; });
    (void)painter.measureLabels();

    IndexAxisLayout index;
    index.setCount(int(in.next<std::int16_t>()));
    const int track = std::abs(int(in.next<std::int16_t>()));
    const auto labels = index.place(style, orvo::gui::GridRect{0, 0, track, track},
                                    [](int i) { return AxisTextExtent{8 + (i % 5) * 7, 12}; });
    (void)index.ticks(style, orvo::gui::GridRect{0, 0, track, track}, labels);
}

void zoom(Reader& in)
{
    using namespace orvo::gui::wx;
    ZoomScrollRange r;
    r.total = in.next<std::int64_t>();
    r.length = in.next<std::int64_t>();
    r.position = in.next<std::int64_t>();
    r.minLength = in.next<std::int64_t>();
    r.maxLength = in.next<std::int64_t>();
    const int track = int(in.next<std::int16_t>());
    const int minimum = int(in.next<std::int8_t>());
    const int d = in.next<std::int32_t>();
    (void)r.limitLength(r.length);
    (void)r.visibleFraction();
    (void)r.positionFraction();
    int start = 0, length = 0;
    r.thumb(track, minimum, start, length);
    (void)r.scrolledByPixels(d, track);
    for (const int part : {int(ZoomScrollRange::DragMiddle), int(ZoomScrollRange::DragStartGrip),
                           int(ZoomScrollRange::DragEndGrip)}) {
        std::int64_t p = 0, l = 0;
        r.drag(part, r.position, r.position / 2 + r.length / 2, d, track, minimum, p, l);
    }
    const ZoomScrollRule rule{track, minimum, std::fabs(in.next<double>())};
    double z = rule.clampZoom(in.next<double>());
    double s = ZoomScrollRule::clampScroll(in.next<double>());
    (void)rule.thumbLength(z);
    (void)rule.thumbOffset(z, s);
    (void)rule.scrollByPixels(z, s, d);
    rule.drag(1 + std::abs(d % 3), start, length, d, z, s);
}

void line(Reader& in)
{
    using namespace orvo::gui::wx;
    const double start = in.next<double>();
    const double end = in.next<double>();
    const double step = in.next<double>();
    const double a = in.next<double>();
    const double b = in.next<double>();
    const int width = std::abs(int(in.next<std::int16_t>()) % 4000);
    const bool direct = (in.next<std::uint8_t>() & 1) != 0;
    // Long lines are the benchmark's business: keep each input quick.
    if (!(step > 0.0) || !((end - start) / step < 200000.0))
        return;
    ChartTransform t;
    const orvo::gui::GridRect plot{10, 10, width, 300};
    if (!t.map(start, end, -1.0, 1.0, plot))
        return;
    std::vector<ChartPoint> points;
    ComputeChartLinePoints(
        start, end, step, [](double s) { return s; }, [a, b](double s) { return std::sin(s * a) * b; }, t, direct,
        plot, points);
    if (points.size() > std::size_t(4 * (width + 8) + 8))
        std::abort();
    std::vector<ChartPoint> bulk;
    const ChartBulkValues same = [](const double* s, std::size_t n, double* out) { std::copy(s, s + n, out); };
    const ChartBulkValues wave = [a, b](const double* s, std::size_t n, double* out) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::sin(s[i] * a) * b;
    };
    ComputeChartLinePoints(
        start, end, step, [](double s) { return s; }, [a, b](double s) { return std::sin(s * a) * b; }, same, wave, t,
        direct, plot, bulk);
    if (bulk.size() > std::size_t(4 * (width + 8) + 8))
        std::abort();
    (void)ChartReadoutRound(a, b);
    (void)ChartNumberText(a);
}

/// Points, a line width, a colour and clip rectangles from the input, drawn into a buffer with a
/// guard row either side that must stay untouched.
void pixels(Reader& in)
{
    using namespace orvo::gui::wx;
    constexpr int W = 23, H = 17, Stride = W * 4 + 8;
    std::vector<std::uint8_t> buffer(std::size_t(Stride) * (H + 2), 0x5a);
    const ChartPixels target{buffer.data() + Stride, W, H, Stride};
    const double width = in.next<double>();
    const orvo::ColourRgba colour{in.next<std::uint8_t>(), in.next<std::uint8_t>(), in.next<std::uint8_t>(),
                            in.next<std::uint8_t>()};
    const orvo::gui::GridRect clip{in.next<std::int8_t>(), in.next<std::int8_t>(), in.next<std::int8_t>(),
                                   in.next<std::int8_t>()};
    const std::size_t count = in.next<std::uint8_t>();
    std::vector<ChartPoint> points(count);
    const bool small = (in.next<std::uint8_t>() & 1) != 0;
    for (ChartPoint& p : points) {
        if (small) {
            p.x = in.next<std::int8_t>() / 4.0;
            p.y = in.next<std::int8_t>() / 4.0;
        } else {
            p.x = in.next<double>();
            p.y = in.next<double>();
        }
    }
    RasteriseChartLine(points.data(), points.size(), width, colour, target, clip);
    FillChartPixels(target, clip, colour);
    for (int i = 0; i < Stride; ++i)
        if (buffer[std::size_t(i)] != 0x5a || buffer[buffer.size() - 1 - std::size_t(i)] != 0x5a)
            std::abort();
    for (int row = 1; row <= H; ++row)
        for (int i = W * 4; i < Stride; ++i)
            if (buffer[std::size_t(row * Stride + i)] != 0x5a)
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    ticks(in);
    zoom(in);
    line(in);
    pixels(in);
    return 0;
}
