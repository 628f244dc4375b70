#include "orvocom/xcp/orvocom_xcpsettings.h"

#include <string>

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"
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

XcpSettings XcpSettings::fromDefinition(const Kiv* definition, const std::string& libraryFolder)
{
    XcpSettings settings;
    if (!definition)
        return settings;
    for (std::size_t i = 0; i < settings.timeouts.size(); ++i)
        // A definition made by hand may carry no time-out; a zero one would fail every command.
        if (definition->timings[i] > 0)
            settings.timeouts[i] = std::uint32_t(definition->timings[i]);
    const KivXcpSettings& xcp = definition->xcp;
    settings.addressOffset = std::uint32_t(xcp.calibrationOffset);
    settings.padFrames = xcp.can.maxDlcRequired;
    for (std::int32_t i = 0; i < definition->regions().count(); ++i)
    {
        const XcpSegmentInfo& segment = definition->getRegion(i)->xcpSegment;
        settings.mappings.push_back(XcpAddressMapping{segment.addressExtension, std::uint32_t(segment.mappingSource),
                                                      std::uint32_t(segment.mappingDestination),
                                                      std::uint32_t(segment.mappingLength)});
    }
    if (!xcp.seedAndKeyLibraries.empty() && !libraryFolder.empty())
    {
        std::vector<std::string> names;
        for (const orvo::String& name : xcp.seedAndKeyLibraries)
            names.push_back(orvo::ToUtf8(name));
        settings.seedAndKey = seedAndKeyLibraries(libraryFolder, std::move(names));
    }
    settings.flashLibraryFolder = libraryFolder;
    return settings;
}

} // namespace orvocom
