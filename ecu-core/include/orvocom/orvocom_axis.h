#pragma once
// The root of the axes of maps and tables: an object of its own that gives the breakpoints
// along one dimension and names the channel whose live value runs along it.

#include <cstdint>

#include "orvocom/orvocom_metaobject.h"

namespace orvocom {

class Axis : public MetaObject
{
public:
    Axis* asAxis() const override { return const_cast<Axis*>(this); }

    /// The largest number of points the axis can have, for layouts sized to it; 0 when fixed.
    std::int32_t getMaxPointCount() const { return m_maxPointCount; }
    void setMaxPointCount(std::int32_t count) { m_maxPointCount = count; }

private:
    std::int32_t m_maxPointCount = 0;
};

} // namespace orvocom
