#pragma once
// Number texts shared by the JSON readers and writers: doubles written so that they read back bit
// for bit, and number texts read whole (never by their longest valid prefix).

#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

/// Appends the shortest text that reads back as the same double, with ".0" added when the digits
/// alone would read as an integer; false (nothing appended) for NaN and infinities.
bool AppendJsonDouble(double value, std::string& out);
/// The same text into a buffer of at least 32 characters: its end, or nullptr for NaN and
/// infinities.
char* FormatJsonDouble(double value, char* buffer);

/// The whole text as a double ("+" allowed, the C locale's decimal point); values beyond the
/// range give an infinity, values below it zero or a subnormal, with their sign.
bool ReadJsonDouble(std::string_view text, double& value);

} // namespace orvo
