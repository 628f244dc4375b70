#pragma once
// What every numeric control offers another one that drives it (a drag controller, a knob
// next to an edit): its value as a double, a way to set it, and its range.

#include <functional>

namespace orvo::gui::wx {

struct BuddyRange
{
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 1.0;
};

class Buddyable
{
public:
    virtual ~Buddyable();
    /// The current value.
    virtual double buddyValue() const = 0;
    /// Sets the value, repaints the control at once and reports the change on its own signal.
    virtual void setBuddyValue(double value) = 0;
    virtual BuddyRange buddyRange() const = 0;

    /// When set, drivers use it instead of buddyRange().
    std::function<BuddyRange()> rangeFunction;
};

} // namespace orvo::gui::wx
