#include "orvo/orvo_clocksource.h"

#include "orvo/platform/clock.h"

namespace orvo {

const ClockSource& ClockSource::system()
{
    static const ClockSource source{&platform::tickCountMs, &platform::performanceCounter,
                                    &platform::performanceFrequency, &platform::localTimeOfDayMicroseconds};
    return source;
}

} // namespace orvo
