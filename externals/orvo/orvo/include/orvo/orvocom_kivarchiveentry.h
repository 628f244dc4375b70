#pragma once
// One entry of an ECU definition archive, as held in memory. The archive reader and writer
// give the fields their meaning; this record fixes their widths and starting values.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_jsonvalue.h"

namespace orvocom {

struct KivArchiveEntry
{
    std::int32_t headerPosition = 0;
    std::int32_t index = 0;
    std::int32_t dataLength = 0;
    std::int16_t firstShort = 0;
    std::int16_t secondShort = 1;
    std::int16_t thirdShort = 0;
    /// 0 none, 1 SHA-256, 2 SHA-1.
    std::int16_t hashId = 0;
    std::int16_t fifthShort = 0;
    std::int16_t sixthShort = 0;
    std::int16_t seventhShort = 1;
    std::string text;
    std::vector<std::uint8_t> firstBytes;
    std::vector<std::uint8_t> secondBytes;
    std::vector<std::uint8_t> thirdBytes;
    orvo::JsonObject flags;
    std::vector<std::uint8_t> digest;
    std::int32_t dataPosition = 0;

    /// The Boolean value of the first flag of that name, valid while the flags stay unchanged;
    /// null when missing or not a Boolean.
    const bool* flag(std::string_view name) const;
};

} // namespace orvocom
