#pragma once
// Percent-encoding of HTTP bodies and queries: ASCII letters, digits and "-._~" stay, every
// other byte (the space included, never "+") becomes "%" and two upper-case hexadecimal digits.
// The text is taken as bytes: callers convert wide text to UTF-8 or ANSI first.

#include <string>

namespace orvo {

std::string UrlEncode(const std::string& text);

} // namespace orvo
