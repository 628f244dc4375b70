#pragma once
// Comms factory of the native protocol: its engine asks it for a fresh port at every connect.

#include <memory>

#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/orvocom_commsfactory.h"

namespace orvocom {

class OrvoCommsFactory : public CommsFactory
{
public:
    using CommsFactory::CommsFactory;
    ~OrvoCommsFactory() override;

    /// An orvocom::comms::OrvoComms engine over the parameters and this factory.
    std::unique_ptr<Comms> createComms(const CommsParameters& parameters) override;
    /// A new, closed port; null when none can be made.
    virtual std::unique_ptr<comms::Port> createPort() = 0;
};

} // namespace orvocom
