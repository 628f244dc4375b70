#include "a2l/a2l_symbol.h"

#include "a2l/a2l_errors.h"

namespace A2L {

std::string to_string(Symbol kind)
{
    static const char* const names[] = {
        "undefined", "begin", "end", "ident", "decimal", "hex", "string", "block_comment",
        "line_comment", "include", "include_path", "end_include", "whitespace", ";", "=", "{", "}",
        "(", ")", "[", "]", "*", "->", "+", "/", ",", ".", "|", "&", "^", "~", "array_dim",
    };
    const auto k = static_cast<unsigned>(kind);
    if (k >= sizeof(names) / sizeof(names[0]))
        throw InternalError("to_string: unhandled symbol");
    return names[k];
}

} // namespace A2L
