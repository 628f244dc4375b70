#include "orvocom/comms/orvocom_comms_orvocomms.h"

#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom::comms {

OrvoComms::OrvoComms(const CommsSettings& settings, std::shared_ptr<OrvoCommsFactory> factory)
    : m_settings(settings), m_factory(std::move(factory))
{
}

OrvoComms::~OrvoComms() = default;

} // namespace orvocom::comms
