#include "orvocom/orvocom_calibrationaspect.h"

namespace orvocom {

std::shared_ptr<CalibrationAspect::Item> CalibrationAspect::createItem()
{
    return std::make_shared<Item>();
}

} // namespace orvocom
