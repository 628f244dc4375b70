// Redrawing a two-dimensional chart of 1,000,000 samples at 1920 pixels: the line reduced to
// the pixel columns alone, and the whole chart (background, grid, axes, titles, line and border)
// laid out and drawn into a 1920 x 1080 bitmap through the graphics-context renderer. Needs an
// X display (run it under xvfb-run).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/init.h>

#include "orvo/orvo_chartline.h"
#include "orvo/orvo_gui_wx_chart2d.h"
#include "orvo/orvo_gui_wx_chartrenderer.h"

namespace {

constexpr int kSamples = 1000000;

double wave(double s)
{
    return std::sin(s * 1.5e-5) * 650.0 + std::sin(s * 2e-3) * 180.0 + std::sin(s * 0.9) * 60.0;
}

/// The samples as a data file gives them: a table of values read per sample.
const std::vector<double>& samples()
{
    static const std::vector<double> values = [] {
        std::vector<double> v(kSamples);
        for (int i = 0; i < kSamples; ++i)
            v[std::size_t(i)] = wave(i);
        return v;
    }();
    return values;
}

const std::vector<double>* g_samples = &samples();

double sampleAt(double s)
{
    const auto i = std::size_t(s);
    return i < g_samples->size() ? (*g_samples)[i] : 0.0;
}

void BM_ChartLineColumns(benchmark::State& state)
{
    // One value call per sample on each axis, the data set's plain form.
    using namespace orvo::gui::wx;
    samples();
    const orvo::gui::GridRect plot{60, 10, 1920, 1000};
    ChartTransform t;
    t.map(0, kSamples - 1, -1000, 1000, plot);
    std::vector<ChartPoint> points;
    for (auto _ : state) {
        ComputeChartLinePoints(0, kSamples - 1, 1, [](double s) { return s; }, sampleAt, t, true, plot, points);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = double(points.size());
    state.counters["samples/s"] = benchmark::Counter(double(kSamples), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ChartLineColumns)->Unit(benchmark::kMillisecond);

/// The toolkit started once, as a GUI application.
bool startToolkit()
{
    static int argc = 1;
    static char name[] = "chart_bench";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
}

void BM_ChartRedraw(benchmark::State& state)
{
    using namespace orvo::gui::wx;
    static const bool started = startToolkit();
    if (!started) {
        state.SkipWithError("no display");
        return;
    }
    samples();
    auto x = ChartAxis::create();
    x->horizontal = true;
    x->range = {0, kSamples - 1};
    x->title = L"sample";
    auto y = ChartAxis::create();
    y->horizontal = false;
    y->range = {-1000, 1000};
    y->title = L"value";
    auto data = std::make_shared<ChartDataSet>();
    data->start = 0;
    data->end = kSamples - 1;
    // The sample number itself along X: no value function.
    data->dimensions.push_back(ChartDimension{{}, [](double v) { return v; }, x, {}});
    // Held in memory: the values come a block at a time, unless the benchmark asks otherwise.
    ChartBulkValues bulk;
    if (state.range(1) != 0)
        bulk = [](const double* s, std::size_t n, double* out) {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = sampleAt(s[i]);
        };
    data->dimensions.push_back(ChartDimension{sampleAt, {}, y, bulk});
    auto layer = std::make_shared<ChartLayer2DLine>();
    layer->dataSet = data;
    layer->lineWidth = double(state.range(0));
    Chart2D chart;
    chart.addLayer(layer);
    // The plot itself 1920 pixels wide, with room for the axes around it.
    wxBitmap bitmap(1920 + 120, 1080, 24);
    ChartRendererGC renderer;
    for (auto _ : state) {
        renderer.begin(bitmap);
        chart.layout(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()), renderer);
        chart.draw(renderer);
        renderer.end();
    }
    state.counters["plot width"] = chart.plotRect().width;
    state.counters["points"] = double(layer->points.size());
}
// Arguments: line width; values in blocks (1) or one call per sample (0).
BENCHMARK(BM_ChartRedraw)->Args({1, 1})->Args({2, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);

} // namespace
