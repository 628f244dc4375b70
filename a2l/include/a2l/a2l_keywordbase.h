#pragma once

#include <cstdint>
#include <string_view>

#include "a2l/a2l_object.h"

namespace A2L {

/// Keywords written as their name followed by their fixed parameters.
class Tagged : public Node {
protected:
    using Node::Node;
};

/// Keywords without parameters.
class Flag : public Tagged {
protected:
    using Tagged::Tagged;
};

/// Keywords written as "/begin" NAME ... "/end" NAME.
class Block : public Node {
protected:
    using Node::Node;
};

/// A group of values that repeats inside another keyword's parameters.
class Struct : public Node {
protected:
    using Node::Node;
};

/// The keyword text of an object's kind (a wrapper's element kind); empty for values,
/// enumerations and structures.
std::string_view keywordName(const Object& object);
std::string_view keywordName(std::uint16_t kind);

/// What the generic parse and write of one keyword class need to know.
struct KeywordInfo {
    enum class Shape : std::uint8_t { Tagged, Flag, Block, Struct };
    /// Where a newly written first parameter goes: on a new line, after one space, or one space
    /// before every parameter.
    enum class First : std::uint8_t { NewLine, Space, SpaceEach };

    std::string_view name;
    Shape shape;
    First first;
    std::uint8_t paramCount;
    std::int8_t conversionParam;      // index of a conversion name defaulted on write, or -1
    const std::string_view* subNames; // sorted by byte order
    const std::uint8_t* subMembers;   // table entry -> member index
    std::uint8_t subCount;
    const std::uint8_t* writeOrder;   // member indexes, or null for declaration order
};

void parseKeyword(ParseContext& context, Object& object, const KeywordInfo& info);
void writeKeyword(ParseContext& context, Object& object, const KeywordInfo& info);

constexpr std::uint32_t kSubKeyword = 0x80000000u;

} // namespace A2L
