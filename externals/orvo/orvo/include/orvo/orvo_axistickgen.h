#pragma once
// Ticks of one plot axis: from a value range and an axis length in pixels, minor and major
// ticks with nice steps (1, 2, 5 for numbers; 1.5, 3, 6, 9 for times), decades on logarithmic
// axes, which major ticks carry a label so that labels never collide, and the label texts
// (numbers or h:mm:ss). Text is measured through an AxisTickGenMetrics, so the chart, the axis
// renderer and the map graphs each measure in their own way. No GUI headers.

#include <memory>

#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

struct AxisTextExtent
{
    int width = 0;
    int height = 0;

    friend bool operator==(const AxisTextExtent&, const AxisTextExtent&) = default;
};

class AxisTickGenMetrics
{
public:
    virtual ~AxisTickGenMetrics();
    /// Measuring runs between begin and end.
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual AxisTextExtent textExtent(const String& text) = 0;
};

/// The logarithmic scale of an axis: log10 of its minimum, the span in decades, the range.
struct AxisLogRange
{
    double log10Min = 0.0;
    double log10Span = 1.0;
    double min = 1.0;
    double max = 10.0;

    friend bool operator==(const AxisLogRange&, const AxisLogRange&) = default;
};

struct AxisTickGen
{
    struct Tick
    {
        int index = 0;
        bool isMinor = false;
        bool hasLabel = false;
        /// Pixels from the start of the axis.
        int position = 0;
    };

    /// Stores the values and generates the ticks unless the length is 0.
    void configure(int length, std::shared_ptr<AxisTickGenMetrics> metrics, bool timeLabels, bool horizontal,
                   bool logScale, double min, double max);
    /// Restarts the iteration and computes the steps, decimals and label spacing.
    void generate();
    /// Back to the first tick without computing anything.
    void resetIteration();
    /// False once every tick was returned (at once for an empty or invalid range).
    bool nextTick(bool& isMinor, bool& hasLabel, int& position);
    bool nextTick(Tick& tick);

    double tickValue(int index) const;
    int tickPosition(int index) const;
    bool tickIsMinor(int index) const;
    bool tickHasLabel(int index) const;
    String labelText(int index) const;
    /// Along the axis: the width on horizontal axes, the height otherwise (swapped by swapExtent).
    int labelExtent(int index) const;
    /// The label of the tick last returned, empty when it would start within 5 pixels of the
    /// end of the label kept before it.
    void currentLabel(String& text);
    /// The longest label text (in characters) of the major ticks on the axis.
    void widestLabel(String& text) const;
    /// The pixel of the value 0 on linear axes; -1 on logarithmic ones.
    double zeroPosition() const;
    /// No tick at all: an empty, reversed-to-nothing or non-finite range, or no length.
    bool isEmpty() const noexcept
    {
        return tickCount < 0;
    }
    /// Smallest pixel distance between major ticks (from the spacing fields or the font).
    int minimumMajorDistance() const;

    double min = 0.0;
    double max = 1.0;
    /// max - min; negative for a reversed axis, whose ticks run from its larger end.
    double span = 1.0;
    double minorStep = 1.0;
    double firstTick = 0.0;
    double majorStep = 1.0;
    int labelEvery = 1;
    int length = 1;

    /// Ticks are numbered 0..tickCount; -1 when there are none.
    int tickCount = -1;
    unsigned minorPerMajor = 1;
    int majorCount = 0;
    unsigned firstMajorIndex = 0;
    double logMinExponent = 0.0;
    double logMaxExponent = 1.0;
    /// Label decimals; -1 is the general format.
    int decimals = -1;
    bool timeLabels = false;
    bool horizontal = true;
    /// Measure the label's height instead of its width along the axis (rotated labels).
    bool swapExtent = false;
    bool decimalsFromValues = false;
    std::shared_ptr<AxisTickGenMetrics> metrics;
    /// 0 chooses from the width of "00".
    int minLabelSpacing = 0;
    int minTimeLabelSpacing = 0;
    bool logScale = false;
    AxisLogRange logRange;

private:
    void computeLinearSteps(double lo, double hi);
    void computeLogSteps(double lo, double hi);
    void computeDecimals();
    void computeLabelEvery();
    AxisTextExtent measure(const String& text) const;
    /// The tick index returned at a step of the iteration (reversed axes run backwards).
    int indexAtStep(int step) const noexcept;

    int m_nextStep = 0;
    int m_lastIndex = -1;
    int m_lastPosition = 0;
    int m_lastLabelEnd = 0;
    bool m_labelKept = false;
    bool m_reversed = false;
    /// Significant digits of general-format labels: enough to tell neighbouring majors apart.
    int m_precision = 10;
};

/// The nice step for a raw step: 1, 2, 5 or 10 times a power of ten, with its subdivisions.
double AxisNiceNumber(double x, unsigned& subdivisions);
/// The same for times: decimal below 600 s, else 1.5, 3, 6, 9 or 10 times a power of ten.
double AxisNiceTime(double x, double span, double min, unsigned& subdivisions);
/// Decimals a value needs: 9999 for 0, 0 for whole numbers, at most 15.
int AxisValueDecimals(double value);
/// The decimals of a walk over the major tick values' counts (see AxisTickGen::generate).
int AxisDecimalsFromCounts(const int* counts, int n);
/// Seconds as [h"h"]m:ss[.d]; minutes get two digits after hours.
String AxisTimeLabel(double seconds, int decimals);

} // namespace orvo::gui::wx
