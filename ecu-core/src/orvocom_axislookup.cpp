#include "orvocom/orvocom_axislookup.h"

#include "orvo/orvo_round.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_metaobject.h"
#include "orvocom/orvocom_table.h"

#include <algorithm>
#include <cmath>

namespace orvocom {

namespace {

bool sameBits(const Var& a, const Var& b) { return a.type == b.type && a.payload == b.payload; }

double difference(const Var& a, const Var& b) { return a.toDouble() - b.toDouble(); }

/// Where the scan over the values stopped, with the virtual values past the ends added.
struct Bracket
{
    std::int32_t i = 0;
    Var prev;
    Var cur;
};

// The first value not below x (or the last one), then a virtual interval below the first value
// or above the last one when x lies there.
template <class Value, class Read>
Bracket scan(const Var& x, std::int32_t last, const Value& v, const Read& w)
{
    Bracket b;
    for (std::int32_t k = 0;; ++k) {
        b.cur = v(k);
        b.i = k;
        if (!(b.cur < x) || k >= last)
            break;
        b.prev = b.cur;
    }
    // The virtual values are doubles: below an unsigned first value one would wrap around.
    if (x <= b.cur && b.i == 0) {
        b.prev = Var::fromDouble(2 * b.cur.toDouble() - w(std::min(1, last)).toDouble());
    } else if (x > b.cur) {
        b.prev = b.cur;
        // A single value has no interval to repeat: the virtual one is empty.
        b.cur = Var::fromDouble(2 * b.cur.toDouble() - w(std::max(b.i - 1, 0)).toDouble());
        ++b.i;
    }
    return b;
}

// The nearer of the two values bracketing x by the fraction f of the interval between them.
void placeByFraction(const Var& x, const Bracket& b, std::int32_t last, double f, std::int32_t& index,
                     double& fraction)
{
    if (f >= 0.5) {
        if (b.i > last) {
            index = last;
            fraction = x > b.prev ? 0.5 : f - 1.0;
        } else {
            index = b.i;
            fraction = f - 1.0;
        }
    } else if (b.i == 0) {
        index = 0;
        fraction = -0.5;
    } else {
        index = b.i - 1;
        fraction = f;
    }
    if (fraction > 0.5)
        fraction = 0.5;
}

// The stored word of the axis, unless that word is the index of the option holding the count.
std::int32_t storedPointCount(const MetaObject& object)
{
    const MetaObject* axis = object.getAxis(0);
    if (const Axis* a = axis ? axis->asAxis() : nullptr)
        return a->countFromOption() ? a->getElementCount() : a->getPointCount();
    return object.getElementCount();
}

bool noChannel(std::int32_t& index, double& fraction)
{
    index = -1;
    fraction = 0.0;
    return false;
}

} // namespace

bool findSiteInValues(const MetaObject& object, const Var& x, std::int32_t& index, double& fraction)
{
    const std::int32_t n = storedPointCount(object);
    if (n <= 0)
        return noChannel(index, fraction);
    const std::int32_t last = n - 1;
    auto v = [&object](std::int32_t k) {
        const Axes at{k};
        return object.rawToReal(object.readRaw(at, nullptr, nullptr), at, nullptr);
    };
    auto w = [&object](std::int32_t k) { return object.readReal(Axes{k}, nullptr, nullptr); };
    const Bracket b = scan(x, last, v, w);
    if (sameBits(x, b.cur)) {
        index = std::min(b.i, last);
        fraction = 0.0;
        return true;
    }
    if (x < b.prev) {
        index = std::max(b.i - 1, 0);
        fraction = -0.5;
        return true;
    }
    const double width = difference(b.cur, b.prev);
    const double d = difference(x, b.prev);
    if (width == 0.0) {
        // An empty interval (repeated values) past the end still names a real point.
        index = std::min(b.i, last);
        fraction = std::fabs(d) < 1e-6 ? 0.0 : (d > 0 ? 0.5 : -0.5);
        return true;
    }
    placeByFraction(x, b, last, d / width, index, fraction);
    return true;
}

bool findSiteAlongAxis(std::int32_t a, const MetaObject& object, const Var& x, std::int32_t& index, double& fraction)
{
    const std::int32_t axisCount = object.getAxisCount();
    if (a < 0 || a >= axisCount)
        return false;
    const MetaObject* axis = object.getAxis(a);
    const std::int32_t n = axis ? axis->getElementCount() : object.getElementCount();
    if (n <= 0)
        return noChannel(index, fraction);
    const std::int32_t last = n - 1;
    Axes at = Axes::ofCount(std::size_t(std::min(axisCount, 3)));
    auto w = [&object, &at, a](std::int32_t k) {
        at.setIndex(std::size_t(a), k);
        return object.readReal(at, nullptr, nullptr);
    };
    const Bracket b = scan(x, last, w, w);
    if (sameBits(b.cur, b.prev)) {
        index = 0;
        fraction = -0.5;
        return true;
    }
    if (x < b.prev) {
        index = std::max(b.i - 1, 0);
        fraction = 0.0;
        return true;
    }
    placeByFraction(x, b, last, difference(x, b.prev) / difference(b.cur, b.prev), index, fraction);
    return true;
}

bool findSiteOnAxis(const Axis& axis, const Var& x, std::int32_t& index, double& fraction)
{
    if (axis.isTableSourced()) {
        const Table* table = axis.getTable(nullptr);
        return table && findSiteInValues(*table, x, index, fraction);
    }
    const Var d = x - axis.computedStart(nullptr);
    const Var s = axis.computedStep(nullptr);
    if (s.payload == 0) {
        index = -1;
        fraction = 0.0;
        return true;
    }
    const double q = (d / s).toDouble();
    const std::uint32_t n = std::uint32_t(axis.getPointCount());
    if (q < -0.25) {
        index = 0;
        fraction = -0.25;
    } else if (q > double(n) - 0.75) {
        index = std::int32_t(n - 1);
        fraction = 0.25;
    } else {
        index = std::int32_t(orvo::Round(q));
        fraction = q - index;
    }
    return true;
}

bool findSiteInValuesRaw(const MetaObject& table, const Var& raw, std::int32_t& index, double& fraction)
{
    const MetaObject* axis = table.getAxis(0);
    const Axis* a = axis ? axis->asAxis() : nullptr;
    const MetaObject* channel = a ? a->getChannel(nullptr) : nullptr;
    if (!channel)
        return noChannel(index, fraction);
    return findSiteInValues(table, channel->rawToReal(raw, Axes::empty(), nullptr), index, fraction);
}

bool findSiteAlongAxisRaw(const MetaObject& object, std::int32_t axisIndex, const Var& raw, std::int32_t& index,
                          double& fraction)
{
    const MetaObject* channel = object.getAxisChannel(axisIndex);
    if (!channel)
        return noChannel(index, fraction);
    return findSiteAlongAxis(axisIndex, object, channel->rawToReal(raw, Axes::empty(), nullptr), index, fraction);
}

bool findSiteOnAxisRaw(const Axis& axis, const Var& raw, std::int32_t& index, double& fraction)
{
    const MetaObject* channel = axis.getChannel(nullptr);
    if (!channel)
        return noChannel(index, fraction);
    return findSiteOnAxis(axis, channel->rawToReal(raw, Axes::empty(), nullptr), index, fraction);
}

} // namespace orvocom
