#pragma once
// Text-to-number conversions. Each takes an optional success flag: with one, failure sets it to
// false and returns 0; without one, failure raises BadStringConversion. Integer bases are 2, 8,
// 10, 16, or -1 to detect the base from a prefix ("0x", "$", "0b", "b") or an "h" suffix.
// An empty text gives 0 and leaves the flag as the caller set it.

#include <cstdint>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_string.h"

namespace orvo {

class BadStringConversion : public Exception
{
public:
    using Exception::Exception;
};

std::int32_t StringToInt(const String& text, bool* ok = nullptr, int base = 10);
std::uint32_t StringToUInt(const String& text, bool* ok = nullptr, int base = 10);
std::int64_t StringToInt64(const String& text, bool* ok = nullptr, int base = 10);
std::uint64_t StringToUInt64(const String& text, bool* ok = nullptr, int base = 10);
float StringToFloat(const String& text, bool* ok = nullptr);
double StringToDouble(const String& text, bool* ok = nullptr);
/// "true", "t", "yes", "y" / "false", "f", "no", "n" (any case), else a number (non-zero is true).
bool StringToBool(const String& text, bool* ok = nullptr);

/// The base a text's mark gives ("b"/"0b" and a binary digit 2; "$", "0x" or a trailing "h" 16;
/// a digit or minus 10; anything else 0), with the mark taken off the text.
int DetectIntegerBase(String& text);

/// Removes trailing zeros after the output stream's decimal point, then a trailing point.
void TrimNumberZeros(String& text);

} // namespace orvo
