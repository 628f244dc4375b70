#include "orvo/orvo_canidtext.h"

#include "orvo/orvo_stringtoint.h"
#include "orvo/orvo_validators.h"

#include <cwctype>

namespace orvo {

namespace {

bool isHexDigitText(const String& text)
{
    if (text.empty())
        return false;
    for (wxUniChar c : text)
        if (!std::iswxdigit(wint_t(c.GetValue())))
            return false;
    return true;
}

} // namespace

String CanIdToText(CanId id, std::uint8_t options)
{
    if (!id.isValid())
        return String();
    const bool aligned = (options & CanIdRegisterAligned) != 0;
    std::uint64_t v = id.identifier();
    if (aligned)
        v *= id.isExtended() ? 8 : 32;
    if (options & CanIdDecimal)
        return gui::wx::FormatUnsigned(v, 10);
    String digits = gui::wx::FormatUnsigned(v, 16);
    const std::size_t width = id.isExtended() ? 8 : (aligned ? 4 : 3);
    if (digits.length() < width)
        digits.Prepend(String(width - digits.length(), L'0'));
    return L"0x" + digits;
}

bool ParseCanIdNumber(const String& text, std::uint8_t options, std::uint32_t& value)
{
    String digits = text;
    digits.Trim(true).Trim(false);
    int base = 0;
    // Hexadecimal digits alone are hexadecimal here, also those that look like a binary mark.
    if (!(options & CanIdDecimal) && isHexDigitText(digits))
        base = 16;
    else {
        base = DetectIntegerBase(digits);
        if (!(options & CanIdDecimal) && (base == 10 || base == 0))
            base = 16;
    }
    if (base == 0)
        return false;
    std::uint64_t v = 0;
    if (!gui::wx::ParseWholeUnsigned(digits, base, v) || v > 0xFFFFFFFFu)
        return false;
    value = std::uint32_t(v);
    return true;
}

CanId CanIdFromNumber(std::uint32_t value, bool extended, std::uint8_t options)
{
    const bool aligned = (options & CanIdRegisterAligned) != 0;
    if (extended)
        return CanId(aligned ? value >> 3 : value, true);
    return CanId(aligned ? value >> 5 : value, false);
}

bool CanIdNumberNeedsExtended(std::uint32_t value, std::uint8_t options)
{
    // A register-aligned standard identifier fills 16 bits; compare the identifier, not the
    // register, or nearly every aligned standard identifier would become extended.
    if (options & CanIdRegisterAligned)
        return (value >> 5) > CanId::kStandardMask;
    return (value & CanId::kExtendedFlag) != 0 || (value & CanId::kExtendedMask) > CanId::kStandardMask;
}

} // namespace orvo
