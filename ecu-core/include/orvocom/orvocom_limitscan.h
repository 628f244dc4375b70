#pragma once
// Engineering limits of a scaled object whose conversion depends on the element position: the
// scans convert at every position (first axis outermost) and keep the extremes.

#include <cstdint>

#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_axes.h"

namespace orvocom {

class ICalibration;

/// What the scans ask of a scaled object.
class LimitScanSubject
{
public:
    virtual ~LimitScanSubject() = default;
    /// Points of the axis object that axis `axis` refers to.
    virtual std::int32_t axisPointCount(std::int32_t axis, ICalibration* calibration) const = 0;
    virtual Var rawToReal(const Var& raw, const Axes& position, ICalibration* calibration) const = 0;
    virtual Var elementMaximumReal(const Axes& position, ICalibration* calibration) const = 0;
    virtual Var elementMinimumReal(const Axes& position, ICalibration* calibration) const = 0;
};

/// Smallest and largest engineering value of the two raw values over every position; call with
/// depth 0 and a position sized for the axis count. An axis without points still counts index 0.
void scanRealLimits(const LimitScanSubject& subject, const Var& rawMinimum, const Var& rawMaximum, Var& smallest,
                    Var& largest, std::int32_t depth, Axes& position, std::int32_t axisCount,
                    ICalibration* calibration);
Var scanMaximumReal(const LimitScanSubject& subject, std::int32_t depth, Axes& position, std::int32_t axisCount,
                    ICalibration* calibration);
Var scanMinimumReal(const LimitScanSubject& subject, std::int32_t depth, Axes& position, std::int32_t axisCount,
                    ICalibration* calibration);

/// The limit queries of a scaled object: with uniform limits or no axes the raw range converted
/// once at the empty position (not exchanged), else the scans over a position for every axis.
void realLimits(const LimitScanSubject& subject, const Var& rawMinimum, const Var& rawMaximum, Var& smallest,
                Var& largest, bool uniformLimits, std::int32_t axisCount, ICalibration* calibration);
Var maximumReal(const LimitScanSubject& subject, bool uniformLimits, std::int32_t axisCount,
                ICalibration* calibration);
Var minimumReal(const LimitScanSubject& subject, bool uniformLimits, std::int32_t axisCount,
                ICalibration* calibration);

} // namespace orvocom
