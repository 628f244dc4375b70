#include "orvocom/orvocom_comms.h"

namespace orvocom {

Comms::~Comms() = default;

} // namespace orvocom
