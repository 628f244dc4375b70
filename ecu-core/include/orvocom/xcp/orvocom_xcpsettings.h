#pragma once
// The XCP settings of one session: time-outs, address translation and the seed-and-key handlers,
// taken from the loaded description as plain values (the ECU core never reads descriptions).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvocom_ecudataref.h"

namespace orvocom {

class Kiv;
class XcpSeedAndKey;

struct XcpAddressMapping
{
    std::uint8_t addressExtension = 0;
    std::uint32_t sourceAddress = 0;
    std::uint32_t targetAddress = 0;
    std::uint32_t length = 0;
};

struct XcpSettings
{
    using SeedAndKeySource = std::function<std::vector<std::shared_ptr<XcpSeedAndKey>>()>;

    /// Added to every address.
    std::uint32_t addressOffset = 0;
    /// T1 to T7 in ms; T1 is every command's time-out.
    std::array<std::uint32_t, 7> timeouts{500, 500, 500, 500, 500, 500, 500};
    /// Pad CAN frames to the largest data length.
    bool padFrames = true;
    /// Further blocks of the description, carried unchanged.
    std::array<std::vector<std::uint8_t>, 3> blocks;
    std::vector<XcpAddressMapping> mappings;
    SeedAndKeySource seedAndKey;
    /// Absolute folder holding the external flash library; empty: none is loaded.
    std::string flashLibraryFolder;

    std::uint32_t t1() const { return timeouts[0]; }
    /// The settings of a loaded definition: its time-outs, calibration offset, CAN padding, one
    /// address mapping per region (from the region's XCP segment) and the seed-and-key libraries
    /// it names, looked up in the folder (absolute; empty loads none). Defaults without one.
    static XcpSettings fromDefinition(const Kiv* definition, const std::string& libraryFolder = {});
    /// Offset first, then the first mapping whose source range holds the address.
    EcuDataRef translate(const EcuDataRef& range) const;
};

/// Handlers for the named libraries, each loaded from the folder when first asked for.
XcpSettings::SeedAndKeySource seedAndKeyLibraries(std::string folder, std::vector<std::string> names);

} // namespace orvocom
