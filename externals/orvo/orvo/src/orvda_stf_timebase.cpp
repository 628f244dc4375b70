#include "orvo/orvda_stf_timebase.h"

namespace orvda::stf {

TimeBase TimeBase::inNanoseconds() const
{
    const Fraction perSecond{1000000000, 1};
    TimeBase ns;
    ns.scale = scale * perSecond;
    ns.offset = offset * perSecond;
    return ns;
}

} // namespace orvda::stf
