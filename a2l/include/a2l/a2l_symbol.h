#pragma once

#include <cstdint>
#include <string>

namespace A2L {

/// Kind of a lexer token.
enum class Symbol : std::uint8_t {
    undefined = 0,
    begin = 1,
    end = 2,
    ident = 3,
    decimal = 4,
    hex = 5,
    string = 6,
    block_comment = 7,
    line_comment = 8,
    include = 9,
    include_path = 10,
    end_include = 11,
    whitespace = 12,
    semicolon = 13,
    equals = 14,
    lbrace = 15,
    rbrace = 16,
    lparen = 17,
    rparen = 18,
    lbracket = 19,
    rbracket = 20,
    star = 21,
    arrow = 22,
    plus = 23,
    slash = 24,
    comma = 25,
    dot = 26,
    pipe = 27,
    ampersand = 28,
    caret = 29,
    tilde = 30,
    array_dim = 31,
};

/// The text of a symbol kind; throws InternalError for a value outside the table.
std::string to_string(Symbol kind);

/// Comments, whitespace and the include machinery: the parse context steps over them.
inline bool isIgnorable(Symbol kind)
{
    const auto k = static_cast<std::uint8_t>(kind);
    return k >= 7 && k <= 12;
}

} // namespace A2L
