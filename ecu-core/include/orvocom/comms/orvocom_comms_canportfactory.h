#pragma once
// Comms factory of a CAN link: the CAN port comes from a maker at every connect, so the port a
// settings panel holds is shared rather than opened twice.

#include <cstdint>
#include <functional>

#include "orvo/orvo_canid.h"
#include "orvo/orvo_canport.h"
#include "orvo/orvo_guardedobject.h"
#include "orvocom/orvocom_orvocommsfactory.h"

namespace orvocom::comms {

struct CanPortSettings
{
    std::uint32_t bitRate = 500000;
    orvo::CanId rxId = orvo::CanId(7000, true);
    orvo::CanId txId = orvo::CanId(7001, true);
};

class CanPortFactory : public OrvoCommsFactory
{
public:
    using PortMaker = std::function<orvo::RefCountedGuardedPtr<orvo::CanPort>()>;

    CanPortFactory(const CommsSettings& settings, PortMaker maker, const CanPortSettings& canSettings);
    ~CanPortFactory() override;

    /// A PortAdapterCan over the maker's port; null when the maker yields no live port.
    std::unique_ptr<Port> createPort() override;

    const CanPortSettings& canSettings() const noexcept
    {
        return m_canSettings;
    }

private:
    PortMaker m_maker;
    CanPortSettings m_canSettings;
};

} // namespace orvocom::comms
