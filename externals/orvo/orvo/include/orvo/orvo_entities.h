#pragma once
// Markup character entities: the 252 names of HTML 4 plus "dollar" and "apos" ("nbsp" stands for
// a plain space).

#include <cstdint>
#include <unordered_map>

#include "orvo/orvo_string.h"

namespace orvo {

/// Code to "&name;".
const std::unordered_map<std::uint16_t, String>& EntityByCode();
/// Name (without '&' and ';') to code.
const std::unordered_map<std::string, std::uint16_t>& CodeByEntity();

/// '"', '&', ''', '<', '>' and every character outside 32..127 except tab, LF and CR.
bool NeedsEscaping(std::uint32_t ch);
String EscapeEntities(const String& text, const String& keep = String());
/// Named, decimal and hexadecimal references; anything else is copied unchanged.
String UnescapeEntities(const String& text);

} // namespace orvo
