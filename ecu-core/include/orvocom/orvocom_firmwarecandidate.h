#pragma once
// An identity text found inside a firmware image (13 printable characters: 8 of the ECU name,
// 5 of the version) with where it starts, and the two orders in which candidates are tried:
// first by closeness to the file's name, then by how usual their position is.

#include <cstdint>
#include <string>

namespace orvocom {

struct FirmwareCandidate
{
    std::string text;
    std::uint32_t position = 0;

    std::string name() const
    {
        return text.substr(0, 8);
    }
    std::string version() const
    {
        return text.size() > 8 ? text.substr(8, 5) : std::string();
    }

    /// Smaller edit distance (lower case, byte by byte) to the lower-cased reference first;
    /// equal distances by text.
    static bool lessByName(const FirmwareCandidate& a, const FirmwareCandidate& b, const std::string& reference);
    /// Positions 0, 0x200, 0x4000 and 0x5000 in that order, every other position after them.
    static bool lessByPosition(const FirmwareCandidate& a, const FirmwareCandidate& b);
};

} // namespace orvocom
