#pragma once
// The site of a live value on one dimension of a map or table: the nearest breakpoint and the
// signed distance from it in units of the enclosing interval, so that index + fraction is the
// value's position in breakpoint units. Inside the axis the fraction lies in [-0.5, +0.5];
// outside it is held at a bound that depends on the search. Linear scans: axes are short.

#include <cstdint>

namespace orvocom {

class Axis;
class MetaObject;
class Var;

/// On the breakpoints of an axis: a table-sourced axis searches its table's values (false when
/// the table is missing, nothing set); a computed axis divides by its step (held at -0.25 and
/// +0.25 beyond the ends; a zero step gives index -1).
bool findSiteOnAxis(const Axis& axis, const Var& value, std::int32_t& index, double& fraction);
/// Among the values of a one-dimensional object, which must rise with the index. False with
/// index -1 only when the object has no points.
bool findSiteInValues(const MetaObject& object, const Var& value, std::int32_t& index, double& fraction);
/// Among the values along one axis of an object, every other axis at its first point; false
/// when the object has no such axis.
bool findSiteAlongAxis(std::int32_t axisIndex, const MetaObject& object, const Var& value, std::int32_t& index,
                       double& fraction);

// The same from the live channel's raw value, converted by that channel first; without a
// channel index -1, fraction 0.0 and false.
bool findSiteInValuesRaw(const MetaObject& table, const Var& raw, std::int32_t& index, double& fraction);
bool findSiteAlongAxisRaw(const MetaObject& object, std::int32_t axisIndex, const Var& raw, std::int32_t& index,
                          double& fraction);
bool findSiteOnAxisRaw(const Axis& axis, const Var& raw, std::int32_t& index, double& fraction);

} // namespace orvocom
