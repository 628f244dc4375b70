#pragma once
// RFC 4648 Base64 with '=' completion and no line breaks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvo {

void Base64Encode(const void* bytes, std::size_t length, std::string& output);
/// Throws orvo::Exception "bad Base64 sequence" for anything but whole groups of the alphabet
/// with completion only at the end.
void Base64Decode(const char* text, std::size_t length, std::vector<std::uint8_t>& output);
/// 0 .. 63; throws orvo::Exception "bad Base64 sequence" outside the alphabet.
int Base64DecodeChar(char c);

} // namespace orvo
