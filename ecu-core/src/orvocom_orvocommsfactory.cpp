#include "orvocom/orvocom_orvocommsfactory.h"

#include "orvocom/comms/orvocom_comms_orvocomms.h"

namespace orvocom {

OrvoCommsFactory::~OrvoCommsFactory() = default;

std::unique_ptr<Comms> OrvoCommsFactory::createComms(const CommsSettings& settings)
{
    return std::make_unique<comms::OrvoComms>(settings,
                                              std::static_pointer_cast<OrvoCommsFactory>(shared_from_this()));
}

} // namespace orvocom
