#include "orvo/orvo_axistickgen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using orvo::String;
using orvo::gui::wx::AxisDecimalsFromCounts;
using orvo::gui::wx::AxisNiceNumber;
using orvo::gui::wx::AxisNiceTime;
using orvo::gui::wx::AxisTextExtent;
using orvo::gui::wx::AxisTickGen;
using orvo::gui::wx::AxisTickGenMetrics;
using orvo::gui::wx::AxisTimeLabel;
using orvo::gui::wx::AxisValueDecimals;

/// Every character 7 pixels wide and 13 high; measuring outside begin/end is a fault.
struct FixedMetrics : AxisTickGenMetrics
{
    void begin() override
    {
        ++depth;
    }
    void end() override
    {
        --depth;
    }
    AxisTextExtent textExtent(const String& text) override
    {
        EXPECT_EQ(1, depth) << "measured outside begin/end";
        ++measured;
        return {int(text.length()) * charWidth, 13};
    }
    int depth = 0;
    int measured = 0;
    int charWidth = 7;
};

struct Drawn
{
    int position;
    std::string label;
};

/// The labels a drawing pass keeps, with their positions, for ticks on the axis.
std::vector<Drawn> drawnLabels(AxisTickGen& gen)
{
    std::vector<Drawn> out;
    gen.resetIteration();
    bool minor = false, labelled = false;
    int position = 0;
    while (gen.nextTick(minor, labelled, position)) {
        if (!labelled || position < 0 || position > gen.length)
            continue;
        String text;
        gen.currentLabel(text);
        if (!text.empty())
            out.push_back({position, text.ToStdString()});
    }
    return out;
}

AxisTickGen makeGen(double min, double max, int length, int spacing, bool log = false, bool time = false)
{
    AxisTickGen gen;
    gen.minLabelSpacing = spacing;
    gen.minTimeLabelSpacing = spacing;
    gen.configure(length, std::make_shared<FixedMetrics>(), time, true, log, min, max);
    return gen;
}

TEST(AxisTickGen, StepsAndLabelsOverRangesOfEveryScale)
{
    struct Case
    {
        const char* name;
        double min, max;
        int length;
        bool log;
        double majorStep;
        unsigned minorPerMajor;
        std::vector<std::string> firstLabels;
        std::string lastLabel;
    };
    const Case cases[] = {
        {"unit range, no minor ticks", 0.0, 1.0, 400, false, 0.1, 1, {"0", "0.1", "0.2", "0.3"}, "1"},
        {"offset start lands on the step", 0.37, 2.0, 400, false, 0.2, 2, {"0.4", "0.6", "0.8", "1"}, "2"},
        {"nanoseconds, every second label", 0.0, 1e-9, 400, false, 1e-10, 1, {"0", "2e-10", "4e-10"}, "1e-09"},
        {"a trillion", 0.0, 1e12, 400, false, 1e11, 1, {"0", "1e+11", "2e+11"}, "1e+12"},
        {"across zero", -5.0, 5.0, 400, false, 1.0, 1, {"-5", "-4", "-3", "-2"}, "5"},
        {"negative only, steps stay on multiples", -0.37, -0.01, 400, false, 0.05, 5, {"-0.35", "-0.3", "-0.25"}, "-0.05"},
        {"tiny span far from zero", 1000.0, 1000.001, 400, false, 1e-4, 10, {"1000", "1000.0002", "1000.0004"}, "1000.001"},
        {"tiny span around zero", -3e-12, 3e-12, 400, false, 1e-12, 10, {"-3e-12", "-2e-12", "-1e-12", "0"}, "3e-12"},
        {"reversed runs from its larger end", 10.0, 0.0, 400, false, 1.0, 1, {"10", "9", "8", "7"}, "0"},
        {"reversed negative", -1.0, -3.0, 400, false, 0.2, 2, {"-1", "-1.2", "-1.4"}, "-3"},
        {"log decades", 1.0, 1e6, 400, true, 10.0, 10, {"1", "10", "100", "1000"}, "1000000"},
        {"log small values", 1e-9, 1e-3, 400, true, 10.0, 10, {"1e-09", "1e-08", "1e-07"}, "0.001"},
        {"log reversed", 1000.0, 1.0, 400, true, 10.0, 10, {"1000", "100", "10"}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisTickGen gen = makeGen(c.min, c.max, c.length, 40, c.log);
        ASSERT_FALSE(gen.isEmpty());
        EXPECT_NEAR(c.majorStep, gen.majorStep, c.majorStep * 1e-9);
        EXPECT_EQ(c.minorPerMajor, gen.minorPerMajor);
        const std::vector<Drawn> labels = drawnLabels(gen);
        ASSERT_GE(labels.size(), c.firstLabels.size());
        for (std::size_t i = 0; i < c.firstLabels.size(); ++i)
            EXPECT_EQ(c.firstLabels[i], labels[i].label) << i;
        EXPECT_EQ(c.lastLabel, labels.back().label);
        // Readable: positions rise, texts differ, no label runs into the next one.
        std::set<std::string> texts;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_TRUE(texts.insert(labels[i].label).second) << labels[i].label;
            if (i > 0) {
                const int previousEnd = labels[i - 1].position + int(labels[i - 1].label.size()) * 7;
                EXPECT_GE(labels[i].position, previousEnd + 5) << labels[i].label;
            }
        }
    }
}

TEST(AxisTickGen, FirstTicksAndDecimalsOfTheDocumentedRanges)
{
    AxisTickGen unit = makeGen(0.0, 1.0, 400, 40);
    EXPECT_EQ(0u, unit.firstMajorIndex);
    EXPECT_DOUBLE_EQ(0.0, unit.firstTick);
    EXPECT_EQ(1, unit.decimals);
    AxisTickGen::Tick tick;
    unit.resetIteration();
    int minors = 0;
    while (unit.nextTick(tick))
        minors += tick.isMinor;
    EXPECT_EQ(0, minors);

    AxisTickGen offset = makeGen(0.37, 2.0, 400, 40);
    EXPECT_DOUBLE_EQ(0.1, offset.minorStep);
    EXPECT_NEAR(0.4, offset.firstTick, 1e-12);
    EXPECT_EQ(0u, offset.firstMajorIndex);
    offset.resetIteration();
    ASSERT_TRUE(offset.nextTick(tick));
    EXPECT_FALSE(tick.isMinor);
    EXPECT_EQ(int((0.4 - 0.37) / 1.63 * 400), tick.position);

    // A minimum below the first major tick starts with minor ticks.
    AxisTickGen below = makeGen(0.25, 2.0, 400, 40);
    EXPECT_EQ(1u, below.firstMajorIndex);
    EXPECT_NEAR(0.3, below.tickValue(0), 1e-12);
    EXPECT_NEAR(0.4, below.tickValue(1), 1e-12);
}

TEST(AxisTickGen, TimeAxesUseMinuteAndHourSteps)
{
    AxisTickGen gen = makeGen(0.0, 7200.0, 400, 40, false, true);
    EXPECT_DOUBLE_EQ(900.0, gen.majorStep);
    EXPECT_EQ(3u, gen.minorPerMajor);
    EXPECT_EQ(0, gen.decimals);
    auto labelOfValue = [&](double v) {
        for (int i = 0; i <= gen.tickCount; ++i)
            if (std::fabs(gen.tickValue(i) - v) < 1e-6)
                return gen.labelText(i).ToStdString();
        return std::string("missing");
    };
    EXPECT_EQ("15:00", labelOfValue(900));
    EXPECT_EQ("60:00", labelOfValue(3600));
    EXPECT_EQ("1h15:00", labelOfValue(4500));
    EXPECT_EQ("2h00:00", labelOfValue(7200));
    // Short time ranges keep decimal steps.
    AxisTickGen shortRange = makeGen(0.0, 10.0, 400, 40, false, true);
    EXPECT_DOUBLE_EQ(1.0, shortRange.majorStep);

    struct Case
    {
        double seconds;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {3725.5, 1, "1h02:05.5"}, {65.0, 0, "1:05"},        {3600.0, 0, "60:00"},   {4500.0, 0, "1h15:00"},
        {899.9999, 0, "15:00"},   {-65.0, 0, "-1:05"},      {59.96, 1, "1:00.0"},   {0.0, 0, "0:00"},
        {7.25, 2, "0:07.25"},     {36000.0, 0, "10h00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, AxisTimeLabel(c.seconds, c.decimals).ToStdString());
    }
}

TEST(AxisTickGen, NiceStepsAndTheirSubdivisions)
{
    struct Case
    {
        double raw;
        double nice;
        unsigned subdivisions;
    };
    const Case numbers[] = {
        {0.163, 0.2, 2}, {0.1, 0.1, 1},  {0.36, 0.5, 5}, {7.0, 10.0, 10}, {0.0, 1.0, 1},
        {-3.0, -5.0, 5}, {1.0000000000000002, 1.0, 1},   {2.0, 2.0, 2},   {5.0, 5.0, 5},
    };
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.raw);
        unsigned sub = 0;
        EXPECT_DOUBLE_EQ(c.nice, AxisNiceNumber(c.raw, sub));
        EXPECT_EQ(c.subdivisions, sub);
    }
    const Case times[] = {{720.0, 900.0, 3}, {100.0, 150.0, 1}, {250.0, 300.0, 3}, {500.0, 600.0, 6}, {950.0, 1000.0, 10}};
    for (const Case& c : times) {
        SCOPED_TRACE(c.raw);
        unsigned sub = 0;
        EXPECT_DOUBLE_EQ(c.nice, AxisNiceTime(c.raw, 7200.0, 0.0, sub));
        EXPECT_EQ(c.subdivisions, sub);
    }
}

TEST(AxisTickGen, DecimalsCountedFromTheValues)
{
    struct Count
    {
        double value;
        int decimals;
    };
    const Count counts[] = {{0.0, 9999}, {3.0, 0}, {0.25, 2}, {0.7, 1}, {-0.3, 1}, {1e-12, 0}, {2.125, 3}};
    for (const Count& c : counts) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.decimals, AxisValueDecimals(c.value));
    }
    struct Walk
    {
        std::vector<int> counts;
        int decimals;
    };
    const Walk walks[] = {{{2, 2, 2, 3}, 2}, {{3, 1, 1, 2}, 2}, {{1, 3}, 2}, {{2, 1}, 1}, {{9999, 9999}, -1}, {{}, -1}};
    for (const Walk& w : walks) {
        SCOPED_TRACE(::testing::PrintToString(w.counts));
        EXPECT_EQ(w.decimals, AxisDecimalsFromCounts(w.counts.data(), int(w.counts.size())));
    }

    AxisTickGen gen;
    gen.minLabelSpacing = 40;
    gen.decimalsFromValues = true;
    gen.configure(400, std::make_shared<FixedMetrics>(), false, true, false, 0.0, 1.0);
    EXPECT_EQ(1, gen.decimals);
    EXPECT_EQ("0.0", gen.labelText(0).ToStdString());
    EXPECT_EQ("0.3", gen.labelText(3).ToStdString());
    // A value that needs more decimals than the axis shows has no label.
    AxisTickGen log;
    log.minLabelSpacing = 40;
    log.decimalsFromValues = true;
    log.configure(400, std::make_shared<FixedMetrics>(), false, true, true, 0.25, 250.0);
    EXPECT_EQ(1, log.decimals);
    EXPECT_EQ("", log.labelText(10).ToStdString());
    EXPECT_EQ("2.5", log.labelText(20).ToStdString());
    EXPECT_EQ("25.0", log.labelText(30).ToStdString());
}

TEST(AxisTickGen, CollidingLabelsAreDroppedWhileDrawing)
{
    // Ticks 40 pixels apart; a label starting 4 pixels after the previous one's end goes.
    for (const int width : {36, 35}) {
        SCOPED_TRACE(width);
        auto metrics = std::make_shared<FixedMetrics>();
        AxisTickGen gen;
        gen.minLabelSpacing = 40;
        gen.configure(400, metrics, false, true, false, 0.0, 10.0);
        metrics->charWidth = width; // labels "0".."9" are one character
        gen.labelEvery = 1;
        const std::vector<Drawn> labels = drawnLabels(gen);
        if (width == 36) {
            ASSERT_EQ(6u, labels.size());
            EXPECT_EQ("0", labels[0].label);
            EXPECT_EQ("2", labels[1].label);
        } else {
            EXPECT_EQ(11u, labels.size());
        }
    }
    // The generator itself spaces labels so that none has to go.
    auto metrics = std::make_shared<FixedMetrics>();
    metrics->charWidth = 36;
    AxisTickGen spaced;
    spaced.minLabelSpacing = 40;
    spaced.configure(400, metrics, false, true, false, 0.0, 10.0);
    EXPECT_EQ(2, spaced.labelEvery);
    EXPECT_EQ(6u, drawnLabels(spaced).size());
}

TEST(AxisTickGen, ExtentsAlongTheAxisAndTheWidestLabel)
{
    auto metrics = std::make_shared<FixedMetrics>();
    AxisTickGen gen;
    gen.minLabelSpacing = 40;
    gen.configure(400, metrics, false, true, false, -10.0, 10.0);
    const int last = gen.tickCount - 1;
    EXPECT_EQ("10", gen.labelText(last).ToStdString());
    EXPECT_EQ(14, gen.labelExtent(last));
    gen.swapExtent = true;
    EXPECT_EQ(13, gen.labelExtent(last));
    gen.horizontal = false;
    EXPECT_EQ(14, gen.labelExtent(last));
    String widest;
    gen.widestLabel(widest);
    EXPECT_EQ("-10", widest.ToStdString());
    EXPECT_EQ(0, metrics->depth);
    EXPECT_DOUBLE_EQ(200.0, gen.zeroPosition());
    AxisTickGen reversed = makeGen(10.0, -10.0, 400, 40);
    EXPECT_DOUBLE_EQ(200.0, reversed.zeroPosition());
    EXPECT_DOUBLE_EQ(-1.0, makeGen(1.0, 100.0, 400, 40, true).zeroPosition());
}

TEST(AxisTickGen, MinimumDistanceFollowsTheFontUnlessSet)
{
    AxisTickGen gen;
    gen.metrics = std::make_shared<FixedMetrics>();
    EXPECT_EQ(56, gen.minimumMajorDistance()); // 4 x "00"
    gen.timeLabels = true;
    EXPECT_EQ(84, gen.minimumMajorDistance()); // 6 x "00"
    gen.minTimeLabelSpacing = 30;
    EXPECT_EQ(30, gen.minimumMajorDistance());
    gen.metrics.reset();
    gen.timeLabels = false;
    EXPECT_EQ(40, gen.minimumMajorDistance());
}

TEST(AxisTickGen, RangesWithoutTicks)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double min, max;
        int length;
        bool log;
    };
    const Case cases[] = {
        {"empty range", 3.0, 3.0, 400, false},    {"no length", 0.0, 1.0, -5, false},
        {"infinite end", 0.0, inf, 400, false},   {"not a number", nan, 1.0, 400, false},
        {"span overflows", -1e308, 1e308, 400, false}, {"log through zero", 0.0, 100.0, 400, true},
        {"log of negatives", -100.0, -1.0, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AxisTickGen gen = makeGen(c.min, c.max, c.length, 40, c.log);
        EXPECT_TRUE(gen.isEmpty());
        bool minor = false, labelled = false;
        int position = 0;
        EXPECT_FALSE(gen.nextTick(minor, labelled, position));
        String text;
        gen.widestLabel(text);
        EXPECT_TRUE(text.empty());
    }
    // A length of 0 leaves the generator as it was.
    AxisTickGen untouched;
    untouched.configure(0, nullptr, false, true, false, 0.0, 5.0);
    EXPECT_DOUBLE_EQ(5.0, untouched.max);
    EXPECT_TRUE(untouched.isEmpty());
}

} // namespace
