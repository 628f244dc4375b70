#include "orvocom/orvocom_orvocommsfactory.h"

#include "orvocom/comms/orvocom_comms_orvocomms.h"

namespace orvocom {

OrvoCommsFactory::~OrvoCommsFactory() = default;

std::unique_ptr<Comms> OrvoCommsFactory::createComms(const CommsParameters& parameters)
{
    return std::make_unique<comms::OrvoComms>(parameters,
                                              std::static_pointer_cast<OrvoCommsFactory>(shared_from_this()));
}

} // namespace orvocom
