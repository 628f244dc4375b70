// Formula texts as any bytes: the formula token reader walks to the end, pulling in a named text
// wherever the identifier K stands, and never reads past its input or loops.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orvo/orvo_parsers_lang_formula_a2l.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvo::parsers;
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The first line is the named text, the rest the formula.
    const std::size_t lineEnd = input.find('\n');
    const std::string named = lineEnd == std::string::npos ? std::string() : input.substr(0, lineEnd);
    const std::string formula = lineEnd == std::string::npos ? input : input.substr(lineEnd + 1);

    SourceFiles source(std::string_view(formula), "formula");
    lang_formula_a2l::Lexer lexer(source);
    lexer.addInclude("K", named);
    constexpr std::size_t maxInclusions = 64;
    std::size_t inclusions = 0;
    std::size_t ends = 0;
    std::size_t steps = 0;
    const bool any = !(lexer.symbol() == lang_formula_a2l::Undefined && lexer.text().empty());
    while (any) {
        if (lexer.symbol() == lang_formula_a2l::Undefined && lexer.text().empty())
            std::abort(); // an unknown character always has its text
        if (lexer.symbol() == lang_formula_a2l::EndInclude)
            ++ends;
        if (lexer.symbol() == lang_formula_a2l::Identifier && lexer.text() == "K" && inclusions < maxInclusions) {
            if (!lexer.include("K"))
                std::abort();
            ++inclusions;
        }
        // A character gives at most one token, an inclusion one more.
        if (++steps > formula.size() + inclusions * (named.size() + 1))
            std::abort();
        if (!lexer.advance())
            break;
    }
    if (ends != inclusions || source.depth() != 1)
        std::abort();
    return 0;
}
