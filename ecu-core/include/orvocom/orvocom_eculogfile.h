#pragma once
// A downloaded internal ECU log, opened and identified by the header text at its start; the log
// processor reads on from just after the header.

#include <cstdint>

#include "orvo/orvo_string.h"
#include "orvo/orvo_tfilestream.h"

namespace orvocom {

class EcuLogFile
{
public:
    /// Header texts in the order they are tried; each is followed by the byte 0x1A in the file.
    enum Kind : std::uint32_t {
        Unidentified = 0,
        LoggingV001 = 1,
        LoggingV002 = 2,
        LoggingV003 = 3,
        LoggingV004 = 4,
        LoggingV005 = 5,
        LoggingV006 = 6,
        LinearV001 = 7,
        LogAndSetup = 8,
    };

    /// Throws BadLogFile "Log file too small" for 256 bytes or fewer and "Unrecognised file type"
    /// for an unknown header; a file that cannot be opened fails as TFileStream does.
    explicit EcuLogFile(const orvo::String& path);

    std::int64_t size = 0;
    std::uint32_t kind = Unidentified;
    orvo::TFileStream stream;

    /// The header text of a kind with its 0x1A, empty for another number.
    static std::string headerText(std::uint32_t kind);
};

} // namespace orvocom
