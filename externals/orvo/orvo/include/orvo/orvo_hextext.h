#pragma once
// Hexadecimal texts of byte strings, as digests are written in update manifests and records.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

/// Two lower-case digits per byte.
std::string BytesToHex(const void* bytes, std::size_t length);
/// Two upper-case digits per byte.
std::string BytesToHexUpper(const void* bytes, std::size_t length);
/// 40 upper-case digits of a SHA-1 digest.
String Sha1Text(const std::uint8_t digest[20]);
/// (length + 1) / 2 bytes, all 0 at first; an odd length decodes nothing; otherwise pairs are
/// decoded from the start up to the first pair with an invalid digit, which stays 0 with every
/// byte after it.
std::vector<std::uint8_t> FromHex(const std::string& text);
/// "0"-"9", "A"-"F" and "a"-"f" give 0 to 15.
bool HexDigitValue(char ch, std::uint8_t& value);
/// Both digits valid, the high one first.
bool HexByte(char high, char low, std::uint8_t& byte);
/// The same without validation: an invalid digit counts as 0.
std::uint8_t HexPairValue(char high, char low);

} // namespace orvo
