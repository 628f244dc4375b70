#pragma once
// Entity and character references of the XML readers. Named references are XML's five and this
// format's "nbsp" (a plain space), "cr", "lf" and "tab", in any letter case, and the named
// references of the library's HTML table (which the Dom's writer uses); character references must
// name a character a document can hold (not U+0000, not a surrogate, at most U+10FFFF).

#include <cstdint>
#include <string>

namespace orvo {

enum class XmlReferenceFault
{
    None,
    Malformed,    ///< no name or digits, or no ';'
    BadCharacter, ///< a character reference to U+0000, a surrogate or beyond U+10FFFF
    Undeclared,   ///< a name no reader knows
};

/// Reads the reference whose '&' precedes p: its character and the position after its ';'.
XmlReferenceFault XmlReadReference(const char* p, const char* end, std::uint32_t& code, const char*& after);

} // namespace orvo
