#pragma once
// The XCP transport and memory settings a definition carries when it was made from a
// description: the CAN, TCP and UDP settings, the calibration offset, the seed-and-key libraries
// the description names, and per region the segment and page layout. Plain records; the XCP
// engine copies them when the definition is set on it. Time-outs live in Kiv::timings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvocom {

struct XcpDaqListCanId
{
    std::uint16_t daqListNumber = 0;
    bool variable = false;
    std::optional<std::uint32_t> fixedCanId;

    friend bool operator==(const XcpDaqListCanId&, const XcpDaqListCanId&) = default;
};

struct XcpOnCanSettings
{
    std::optional<std::uint32_t> canIdMaster;
    std::optional<std::uint32_t> canIdSlave;
    std::optional<std::uint32_t> canIdBroadcast;
    std::optional<std::uint32_t> baudRate;
    std::optional<std::uint8_t> samplePoint;
    std::optional<std::uint8_t> btlCycles;
    std::optional<std::uint8_t> sjw;
    /// 0 not given, 1 single, 3 triple.
    std::uint8_t sampleRate = 0;
    /// 0 not given, 1 single, 2 dual.
    std::uint8_t syncEdge = 0;
    bool maxDlcRequired = false;
    std::vector<XcpDaqListCanId> daqListCanIds;

    friend bool operator==(const XcpOnCanSettings&, const XcpOnCanSettings&) = default;
};

struct XcpOnIpSettings
{
    std::uint16_t version = 0;
    std::uint16_t port = 0;
    std::optional<std::string> hostName;
    std::optional<std::string> address;
    std::optional<std::string> ipv6Address;
    std::optional<std::uint32_t> maxBusLoad;
    std::optional<std::uint32_t> maxBitRate;
    /// 0 8-bit, 1 16-bit, 2 32-bit.
    std::int32_t packetAlignment = 0;

    friend bool operator==(const XcpOnIpSettings&, const XcpOnIpSettings&) = default;
};

struct XcpPageInfo
{
    std::uint8_t pageNumber = 0;
    /// 0 not allowed, 1 without XCP only, 2 with XCP only, 3 don't care.
    std::int32_t ecuAccess = 3;
    std::int32_t xcpReadAccess = 3;
    std::int32_t xcpWriteAccess = 3;
    std::int32_t initSegment = -1;

    friend bool operator==(const XcpPageInfo&, const XcpPageInfo&) = default;
};

/// All zero for a region no XCP segment describes.
struct XcpSegmentInfo
{
    std::uint8_t segmentNumber = 0;
    std::uint8_t pageCount = 0;
    std::uint8_t addressExtension = 0;
    std::uint8_t compressionMethod = 0;
    std::uint8_t encryptionMethod = 0;
    /// The XCP checksum type code (1 ADD_11 … 9 CRC_32, 255 user defined); 0 none given.
    std::int32_t checksumType = 0;
    std::int32_t mappingSource = 0;
    std::int32_t mappingDestination = 0;
    std::int32_t mappingLength = 0;
    std::vector<XcpPageInfo> pages;

    friend bool operator==(const XcpSegmentInfo&, const XcpSegmentInfo&) = default;
};

struct KivXcpSettings
{
    KivXcpSettings()
    {
        // An empty definition's CAN record: bit timing present at 0, DLC padding asked for.
        can.baudRate = 0;
        can.samplePoint = 0;
        can.btlCycles = 0;
        can.sjw = 0;
        can.maxDlcRequired = true;
        tcp.maxBusLoad = 0;
        tcp.maxBitRate = 0;
        udp.maxBusLoad = 0;
        udp.maxBitRate = 0;
    }

    std::int32_t calibrationOffset = 0;
    XcpOnCanSettings can;
    XcpOnIpSettings tcp;
    XcpOnIpSettings udp;
    /// The seed-and-key libraries the description names, in its order; the XCP engine makes
    /// one provider per name when it needs them (nothing is loaded with the definition).
    std::vector<orvo::String> seedAndKeyLibraries;
};

} // namespace orvocom
