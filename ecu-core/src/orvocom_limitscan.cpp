#include "orvocom/orvocom_limitscan.h"

#include "orvo/orvocom_var.h"

#include <algorithm>

namespace orvocom {

namespace {

std::int32_t pointsToVisit(const LimitScanSubject& subject, std::int32_t axis, ICalibration* calibration)
{
    return std::max<std::int32_t>(1, subject.axisPointCount(axis, calibration));
}

void scanLimits(const LimitScanSubject& subject, const Var& rawMinimum, const Var& rawMaximum, Var& smallest,
                Var& largest, std::int32_t depth, Axes& position, std::int32_t axisCount,
                ICalibration* calibration, bool& first)
{
    if (depth >= axisCount) {
        const Var lo = subject.rawToReal(rawMinimum, position, calibration);
        const Var hi = subject.rawToReal(rawMaximum, position, calibration);
        if (first) {
            first = false;
            smallest = lo;
            largest = hi;
            if (lo > hi)
                std::swap(smallest, largest);
            return;
        }
        // Equal values take the newer one.
        if (!(largest > lo))
            largest = lo;
        if (!(largest > hi))
            largest = hi;
        if (!(smallest < lo))
            smallest = lo;
        if (!(smallest < hi))
            smallest = hi;
        return;
    }
    const std::int32_t n = pointsToVisit(subject, depth, calibration);
    for (std::int32_t i = 0; i < n; ++i) {
        position.setIndex(std::size_t(depth), i);
        scanLimits(subject, rawMinimum, rawMaximum, smallest, largest, depth + 1, position, axisCount, calibration,
                   first);
    }
}

template <class Element, class Better>
Var scanExtreme(const LimitScanSubject& subject, std::int32_t depth, Axes& position, std::int32_t axisCount,
                ICalibration* calibration, Element element, Better better)
{
    if (depth >= axisCount)
        return element(position);
    const std::int32_t n = pointsToVisit(subject, depth, calibration);
    position.setIndex(std::size_t(depth), 0);
    Var result = scanExtreme(subject, depth + 1, position, axisCount, calibration, element, better);
    for (std::int32_t i = 1; i < n; ++i) {
        position.setIndex(std::size_t(depth), i);
        const Var v = scanExtreme(subject, depth + 1, position, axisCount, calibration, element, better);
        if (!better(result, v))
            result = v;
    }
    return result;
}

} // namespace

void scanRealLimits(const LimitScanSubject& subject, const Var& rawMinimum, const Var& rawMaximum, Var& smallest,
                    Var& largest, std::int32_t depth, Axes& position, std::int32_t axisCount,
                    ICalibration* calibration)
{
    bool first = true;
    scanLimits(subject, rawMinimum, rawMaximum, smallest, largest, depth, position, axisCount, calibration, first);
}

Var scanMaximumReal(const LimitScanSubject& subject, std::int32_t depth, Axes& position, std::int32_t axisCount,
                    ICalibration* calibration)
{
    return scanExtreme(
        subject, depth, position, axisCount, calibration,
        [&](const Axes& p) { return subject.elementMaximumReal(p, calibration); },
        [](const Var& current, const Var& v) { return current > v; });
}

Var scanMinimumReal(const LimitScanSubject& subject, std::int32_t depth, Axes& position, std::int32_t axisCount,
                    ICalibration* calibration)
{
    return scanExtreme(
        subject, depth, position, axisCount, calibration,
        [&](const Axes& p) { return subject.elementMinimumReal(p, calibration); },
        [](const Var& current, const Var& v) { return current < v; });
}

void realLimits(const LimitScanSubject& subject, const Var& rawMinimum, const Var& rawMaximum, Var& smallest,
                Var& largest, bool uniformLimits, std::int32_t axisCount, ICalibration* calibration)
{
    if (uniformLimits || axisCount <= 0) {
        smallest = subject.rawToReal(rawMinimum, Axes::empty(), calibration);
        largest = subject.rawToReal(rawMaximum, Axes::empty(), calibration);
        return;
    }
    Axes position = Axes::ofCount(std::size_t(axisCount));
    scanRealLimits(subject, rawMinimum, rawMaximum, smallest, largest, 0, position, axisCount, calibration);
}

Var maximumReal(const LimitScanSubject& subject, bool uniformLimits, std::int32_t axisCount,
                ICalibration* calibration)
{
    if (uniformLimits || axisCount <= 0)
        return subject.elementMaximumReal(Axes::empty(), calibration);
    Axes position = Axes::ofCount(std::size_t(axisCount));
    return scanMaximumReal(subject, 0, position, axisCount, calibration);
}

Var minimumReal(const LimitScanSubject& subject, bool uniformLimits, std::int32_t axisCount,
                ICalibration* calibration)
{
    if (uniformLimits || axisCount <= 0)
        return subject.elementMinimumReal(Axes::empty(), calibration);
    Axes position = Axes::ofCount(std::size_t(axisCount));
    return scanMinimumReal(subject, 0, position, axisCount, calibration);
}

} // namespace orvocom
