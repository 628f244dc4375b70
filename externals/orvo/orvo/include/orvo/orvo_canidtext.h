#pragma once
// CAN identifiers as the dialogs show and read them: decimal or "0x" hexadecimal, optionally in
// the form a CAN controller's identifier register holds (standard identifiers shifted left by 5,
// extended ones by 3).

#include <cstdint>

#include "orvo/orvo_canid.h"
#include "orvo/orvo_string.h"

namespace orvo {

enum CanIdTextOption : std::uint8_t {
    CanIdRegisterAligned = 1,
    CanIdDecimal = 2,
};

/// Empty for no identifier; else the identifier (register aligned when asked) in decimal, or as
/// "0x" and upper-case hexadecimal digits: 8 for an extended identifier, 4 for a register-aligned
/// standard one, 3 otherwise.
String CanIdToText(CanId id, std::uint8_t options);

/// The number the whole text holds (blanks around it allowed), in the base its mark gives. In
/// hexadecimal mode an unmarked text is hexadecimal. False for anything else and for numbers
/// beyond 32 bits.
bool ParseCanIdNumber(const String& text, std::uint8_t options, std::uint32_t& value);

/// The identifier a typed number stands for: register-aligned numbers are shifted back, and a
/// number too large for the kind is masked to it.
CanId CanIdFromNumber(std::uint32_t value, bool extended, std::uint8_t options);

/// Whether a typed number needs an extended identifier: the extended flag, or an identifier
/// beyond the 11 bits of a standard one.
bool CanIdNumberNeedsExtended(std::uint32_t value, std::uint8_t options);

} // namespace orvo
