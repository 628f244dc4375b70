#include "orvocom/orvocom_nullcalibration.h"

#include <algorithm>

namespace orvocom {

EcuRaw NullCalibration::readRaw(const EcuDataRef&, std::uint8_t* state)
{
    if (state)
        *state = NoDataState;
    return EcuRaw();
}

bool NullCalibration::readBytes(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states)
{
    if (bytes)
        std::fill_n(bytes, range.size, std::uint8_t(0));
    if (states)
        std::fill_n(states, range.size, std::uint8_t(0));
    return true;
}

} // namespace orvocom
