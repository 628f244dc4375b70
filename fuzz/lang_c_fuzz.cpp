// Value texts of calibration aspects as any bytes: the C token reader walks to the end or to its
// first error, never past its input, and a stopped reader stays stopped.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orvo/orvo_parsers_lang_c.h"

namespace {
struct Quiet : orvo::parsers::Reporter
{
    void report(const orvo::parsers::ErrorRecord&) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvo::parsers;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        SourceFiles source(std::string_view(text), "value");
        Quiet quiet;
        lang_c::Lexer lexer(source, &quiet);
        std::size_t steps = 0;
        while (lexer.advance()) {
            // A character gives at most two tokens (a "#" at the end: start and end of its line).
            if (++steps > 2 * size + 2)
                std::abort();
            if (lexer.symbol() == lang_c::Undefined && lexer.text().empty())
                std::abort();
        }
    }
    {
        // The aspect reader's shape: a bracketed list of literals with rows ended by semicolons.
        SourceFiles source(std::string_view(text), "value");
        lang_c::Lexer lexer(source);
        try {
            if (lexer.expect(lang_c::LeftBracket)) {
                while (lexer.symbol() != lang_c::RightBracket && lexer.running()) {
                    if (lexer.symbol() == lang_c::Semicolon || lexer.symbol() == lang_c::IntLiteral ||
                        lexer.symbol() == lang_c::DoubleLiteral || lexer.symbol() == lang_c::StringLiteral) {
                        if (!lexer.advance())
                            break;
                    } else {
                        lexer.expect(lang_c::RightBracket);
                    }
                }
            }
        } catch (const ExpectedSymbolError<lang_c::Symbol>&) {
            if (lexer.running() || lexer.advance())
                std::abort();
        }
    }
    return 0;
}
