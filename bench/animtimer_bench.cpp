// Tick jitter of the shared animation timer: the benchmark thread plays the GUI thread and
// handles the ticks as they arrive; counters give the mean interval and its deviation from
// the period in milliseconds.
#include "orvo/orvo_gui_wx_animtimer.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

void BM_AnimTimerJitter(benchmark::State& state)
{
    static wxInitializer init;
    const int rate = int(state.range(0));
    using orvo::gui::wx::AnimTimer;
    AnimTimer::setRate(rate);
    std::vector<double> intervals;
    for (auto _ : state)
    {
        AnimTimer timer(rate);
        std::vector<std::chrono::steady_clock::time_point> ticks;
        timer.connect([&] { ticks.push_back(std::chrono::steady_clock::now()); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ticks.size() < 40 && std::chrono::steady_clock::now() < deadline)
            wxTheApp->ProcessPendingEvents();
        timer.stop();
        for (std::size_t i = 1; i < ticks.size(); ++i)
            intervals.push_back(std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
    }
    double sum = 0, worst = 0;
    const double period = double(1000 / rate);
    for (double v : intervals)
        sum += v;
    const double mean = intervals.empty() ? 0 : sum / intervals.size();
    double var = 0;
    for (double v : intervals)
    {
        var += (v - mean) * (v - mean);
        worst = std::max(worst, std::fabs(v - period));
    }
    state.counters["mean_ms"] = mean;
    state.counters["stddev_ms"] = intervals.empty() ? 0 : std::sqrt(var / intervals.size());
    state.counters["worst_dev_ms"] = worst;
}

BENCHMARK(BM_AnimTimerJitter)->Arg(24)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
