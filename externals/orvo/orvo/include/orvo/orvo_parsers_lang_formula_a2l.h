#pragma once
// The token reader of the formula language of ECU definitions and pin scripts: numbers, quoted
// names, identifiers, input variables (X, X1, X2 ...), the reference keywords and the C operators
// of expressions, with named texts that a formula can pull in where it stands.

#include <cstdint>
#include <map>
#include <string>

#include "orvo/orvo_parsers_clikelexer.h"
#include "orvo/orvo_parsers_errors.h"

namespace orvo::parsers::lang_formula_a2l {

// The numbers are also the instruction kinds of compiled formulas, and messages name them.
enum Symbol : int {
    Undefined, EndInclude, Comment, IntLiteral, DoubleLiteral, StringLiteral, Identifier, OPERATOR_MIN,
    BRACKET_OPERATOR_MIN, LeftParen, RightParen, BRACKET_OPERATOR_MAX, ShiftRight, ShiftLeft, LogicalAnd, LogicalOr,
    LeOp, GeOp, EqOp, NeOp, Comma, And, Bang, Minus, Plus, Star, Slash, Percent, LtOp, GtOp, Xor, BitOr,
    OPERATOR_MAX, KEYWORD_MIN, Sysc, OptionReference, TableReference, MapReference, ChannelReference, KEYWORD_MAX,
    FunctionCall, InputVariable, ObjectReference, Negate, LogicalNot, Number, Expression, ArgumentList, LAST
};
static_assert(LAST == 48, "the names of the symbols are numbered by their order");

/// The symbol's name; empty for a number outside 0 to 48.
const std::string& SymbolName(Symbol symbol);

using TokenRange = parsers::TokenRange;

class Lexer : public CLikeLexer
{
public:
    /// Without a reporter every error is also thrown. Reads the first token at once unless the
    /// input is empty. Comments and the ends of included texts are tokens of their own.
    explicit Lexer(SourceFiles& source, Reporter* reporter = nullptr);

    bool advance()
    {
        return step();
    }
    Symbol symbol() const
    {
        return Symbol(currentSymbol());
    }
    Symbol previousSymbol() const
    {
        return Symbol(previousSymbolNumber());
    }

    /// Reports that the current token is not the expected symbol (code 1001) and stops the reader;
    /// without a reporter ExpectedSymbolError is thrown.
    void raiseExpectedSymbol(Symbol expected);
    /// Reports an error at the current token and stops the reader; without a reporter the record
    /// is thrown (ThrowRecord).
    void error(std::int32_t code, const std::string& message);

    /// A named text that a formula can pull in; a name registered twice keeps its first text.
    void addInclude(const std::string& name, std::string text);
    bool hasInclude(const std::string& name) const;
    /// Makes the named text the next thing read, as if it stood right after the current token; its
    /// end comes as an EndInclude token. False for a name without text.
    bool include(const std::string& name);

private:
    std::map<std::string, std::string> m_includes;
};

} // namespace orvo::parsers::lang_formula_a2l

namespace orvo::parsers {

/// "Unexpected symbol: <found> "<text>". Expected <expected>".
std::string unexpectedSymbolMessage(lang_formula_a2l::Symbol found, const std::string& text,
                                    lang_formula_a2l::Symbol expected);

} // namespace orvo::parsers
