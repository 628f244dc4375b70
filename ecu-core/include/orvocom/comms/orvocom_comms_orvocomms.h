#pragma once
// The native-protocol communication engine. So far it only holds what it is made from: the
// engine settings and the factory its gateway asks for a port at each connect.

#include <memory>

#include "orvocom/orvocom_comms.h"
#include "orvocom/orvocom_commssettings.h"

namespace orvocom {
class OrvoCommsFactory;
}

namespace orvocom::comms {

class OrvoComms : public Comms
{
public:
    OrvoComms(const CommsSettings& settings, std::shared_ptr<OrvoCommsFactory> factory);
    ~OrvoComms() override;

    const CommsSettings& settings() const noexcept
    {
        return m_settings;
    }
    const std::shared_ptr<OrvoCommsFactory>& factory() const noexcept
    {
        return m_factory;
    }

private:
    CommsSettings m_settings;
    std::shared_ptr<OrvoCommsFactory> m_factory;
};

} // namespace orvocom::comms
