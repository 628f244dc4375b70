#pragma once
// The records of a telemetry set-up: its slots, and the channels of each slot. The set-up files'
// reader fills them; here are their defaults and how they copy and move.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_functiontable.h"

namespace orvocom {
class MetaObject;
}

/// One channel definition of a slot. A copy shares the conversion table; a move takes the table
/// and the narrow text and copies the rest. The move may throw (String copies), so a growing
/// list copies its channels into the new storage.
struct TelemetrySlotChannel
{
    TelemetrySlotChannel() = default;
    TelemetrySlotChannel(const TelemetrySlotChannel&) = default;
    TelemetrySlotChannel& operator=(const TelemetrySlotChannel&) = default;
    TelemetrySlotChannel(TelemetrySlotChannel&& other);
    TelemetrySlotChannel& operator=(TelemetrySlotChannel&& other);

    std::array<orvo::String, 4> texts;
    std::array<std::int64_t, 2> values{};
    std::array<std::uint8_t, 6> flags{};
    std::array<std::int32_t, 3> numbers{};
    std::array<std::int32_t, 16> firstBlock{};
    std::array<std::int32_t, 16> secondBlock{};
    std::string narrowText;
    std::int32_t number = 0;
    std::array<std::int32_t, 4> firstSmallBlock{};
    std::array<std::int32_t, 4> secondSmallBlock{};
    orvo::RCPtr<orvocom::FunctionTable> conversionTable; ///< null when the channel has none
    std::array<std::int32_t, 3> lastNumbers{};
};

struct TelemetrySlot
{
    std::int32_t slotNumber = -1; ///< 16 bits in files
    bool firstFlag = false;
    bool secondFlag = false;
    bool valuePresent = false;
    std::int64_t value = 0; ///< meaningful when valuePresent
    std::int32_t count = 1;
    std::int64_t groupValue = 0;
    std::int32_t groupNumber = 0;
    orvocom::EcuComCode firstCode;
    orvocom::EcuComCode secondCode;
    const orvocom::MetaObject* object = nullptr;          ///< not owned
    std::vector<const orvocom::MetaObject*> objects;      ///< not owned
    std::vector<TelemetrySlotChannel> channels;
};
