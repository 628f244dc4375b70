#include "orvo/orvo_propertybase2.h"

#include "orvo/orvo_stringarg.h"

namespace orvo::detail {

void reportPropertyWriteFailure(const Property& property, const std::exception& e)
{
    logging::logError(String("Property \"%0\": %1").arg(property.name()).arg(String(e.what())));
}

} // namespace orvo::detail
