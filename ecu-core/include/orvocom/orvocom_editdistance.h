#pragma once
// The Levenshtein distance of two byte strings: insertions, deletions and substitutions cost 1.

#include <cstddef>
#include <string_view>

namespace orvocom {

std::size_t editDistance(std::string_view a, std::string_view b);

} // namespace orvocom
