#pragma once
// The protocol of XCP connections. The XCP engine frames its own packets, so this variant frames
// nothing; it marks a definition as an XCP one and bounds no address.

#include "orvocom/comms/orvocom_comms_protocolorvo13bit.h"

namespace orvocom {

class IProtocolXcp : public IProtocolInvalid
{
public:
    std::uint32_t maxAddress() const override;
    std::int32_t index() const override;
};

} // namespace orvocom
