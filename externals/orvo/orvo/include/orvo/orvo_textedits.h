#pragma once
// Small text routines: splitting at any of several separators, collapsing runs of blanks,
// replacing every occurrence, and a byte-prefix test.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

/// Clears the list, then adds the non-empty pieces between any of the separator characters.
void SplitAtSeparators(const String& text, const String& separators, std::vector<String>& pieces);

/// Every run of two or more blanks (code 32) becomes one blank.
void CollapseBlanks(String& text);

/// Replaces every occurrence of `what`, left to right, scanning on after each inserted text;
/// an empty `what` changes nothing.
void ReplaceAll(String& text, const String& what, const String& by);

/// True when the range is at least as long as the zero-terminated text and begins with its bytes.
bool StartsWithBytes(const std::uint8_t* bytes, std::size_t size, const char* text);

} // namespace orvo
