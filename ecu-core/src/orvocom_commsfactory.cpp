#include "orvocom/orvocom_commsfactory.h"

namespace orvocom {

CommsFactory::~CommsFactory() = default;

} // namespace orvocom
