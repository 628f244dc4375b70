// Texts typed into fields: CAN identifiers in every display form, IPv4 addresses and lists
// split at separators. Each either fails cleanly or reads back the same from its own text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "orvo/orvo_canidtext.h"
#include "orvo/orvo_ipv4text.h"
#include "orvo/orvo_textedits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t options = data[0] & (orvo::CanIdRegisterAligned | orvo::CanIdDecimal);
    const orvo::String text = orvo::FromUtf8(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    std::uint32_t number = 0;
    if (orvo::ParseCanIdNumber(text, options, number)) {
        const bool extended = orvo::CanIdNumberNeedsExtended(number, options) || (data[0] & 0x80);
        const orvo::CanId id = orvo::CanIdFromNumber(number, extended, options);
        std::uint32_t again = 0;
        if (!orvo::ParseCanIdNumber(orvo::CanIdToText(id, options), options, again) ||
            orvo::CanIdFromNumber(again, id.isExtended(), options) != id)
            std::abort();
    }

    if (const std::uint32_t address = orvo::ParseIPv4Text(text)) {
        const std::string dotted = std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
                                   std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
        if (orvo::ParseIPv4Text(orvo::String(dotted.c_str())) != address)
            std::abort();
    }

    std::vector<orvo::String> pieces;
    orvo::SplitAtSeparators(text, orvo::String(L",; "), pieces);
    for (const orvo::String& piece : pieces)
        if (piece.empty() || piece.find_first_of(L",; ") != orvo::String::npos)
            std::abort();
    return 0;
}
