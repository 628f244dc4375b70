#include "orvocom/xcp/orvocom_xcpsettings.h"

#include <string>

#include "orvocom/xcp/orvocom_xcpseedandkey.h"

namespace orvocom {

EcuDataRef XcpSettings::translate(const EcuDataRef& range) const
{
    EcuDataRef out = range;
    out.address = range.address + addressOffset;
    for (const XcpAddressMapping& m : mappings)
    {
        if (out.address >= m.sourceAddress && std::uint64_t(out.address) < std::uint64_t(m.sourceAddress) + m.length)
        {
            out.address = out.address + (m.targetAddress - m.sourceAddress);
            out.addressExtension = m.addressExtension;
            break;
        }
    }
    return out;
}

XcpSettings::SeedAndKeySource seedAndKeyLibraries(std::string folder, std::vector<std::string> names)
{
    return [folder = std::move(folder), names = std::move(names)] {
        std::vector<std::shared_ptr<XcpSeedAndKey>> handlers;
        for (const std::string& name : names)
        {
            auto handler = std::make_shared<XcpSeedAndKeyDLL>(folder, name);
            if (handler->isLoaded())
                handlers.push_back(std::move(handler));
        }
        return handlers;
    };
}

} // namespace orvocom
