#include "orvo/orvo_parsers_lang_formula_a2l.h"

#include "orvo/orvo_parsers_chartrie.h"

#include <utility>

namespace orvo::parsers::lang_formula_a2l {

namespace {

const SymbolNames& formulaSymbolNames()
{
    static const SymbolNames table(
        "Undefined, EndInclude, Comment, IntLiteral, DoubleLiteral, StringLiteral, Identifier, OPERATOR_MIN, "
        "BRACKET_OPERATOR_MIN, LeftParen, RightParen, BRACKET_OPERATOR_MAX, ShiftRight, ShiftLeft, LogicalAnd, "
        "LogicalOr, LeOp, GeOp, EqOp, NeOp, Comma, And, Bang, Minus, Plus, Star, Slash, Percent, LtOp, GtOp, Xor, "
        "BitOr, OPERATOR_MAX, KEYWORD_MIN, Sysc, OptionReference, TableReference, MapReference, ChannelReference, "
        "KEYWORD_MAX, FunctionCall, InputVariable, ObjectReference, Negate, LogicalNot, Number, Expression, "
        "ArgumentList, LAST");
    return table;
}

struct FormulaTables
{
    CharTrie operators;
    CharTrie keywords;
    CLikeLexer::Grammar grammar;
    FormulaTables()
    {
        const std::pair<const char*, Symbol> ops[] = {
            {"(", LeftParen}, {")", RightParen}, {">>", ShiftRight}, {"<<", ShiftLeft}, {"&&", LogicalAnd},
            {"||", LogicalOr}, {"<=", LeOp},     {">=", GeOp},       {"==", EqOp},      {"!=", NeOp},
            {",", Comma},      {"&", And},        {"!", Bang},        {"-", Minus},      {"+", Plus},
            {"*", Star},       {"/", Slash},      {"%", Percent},     {"<", LtOp},       {">", GtOp},
            {"^", Xor},        {"|", BitOr},
        };
        for (const auto& [text, symbol] : ops)
            operators.insert(std::string_view(text), symbol);
        const std::pair<const char*, Symbol> words[] = {
            {"sysc", Sysc},          {"option", OptionReference},   {"table", TableReference},
            {"map", MapReference},   {"channel", ChannelReference},
        };
        for (const auto& [text, symbol] : words)
            keywords.insert(std::string_view(text), symbol);
        grammar.keywords = &keywords;
        grammar.operators = &operators;
        grammar.endInclude = EndInclude;
        grammar.comment = Comment;
        grammar.intLiteral = IntLiteral;
        grammar.doubleLiteral = DoubleLiteral;
        grammar.stringLiteral = StringLiteral; // single quotes too
        grammar.identifier = Identifier;
        grammar.slash = Slash;
        grammar.inputVariable = InputVariable;
    }
};

const FormulaTables& formulaTables()
{
    static const FormulaTables instance;
    return instance;
}

} // namespace

const std::string& SymbolName(Symbol symbol)
{
    return formulaSymbolNames().name(int(symbol));
}

Lexer::Lexer(SourceFiles& source, Reporter* reporter)
    : CLikeLexer(source, reporter, formulaTables().grammar)
{
}

void Lexer::raiseExpectedSymbol(Symbol expected)
{
    const Symbol found = symbol();
    const std::string tokenText = text();
    const SourceLocation where = location(range().begin);
    report(ErrorRecord{UnexpectedSymbolCode, where, unexpectedSymbolMessage(found, tokenText, expected)});
    if (throwsOnError())
        throw ExpectedSymbolError<Symbol>(expected, found, tokenText, where);
}

void Lexer::error(std::int32_t code, const std::string& message)
{
    const ErrorRecord record{code, location(range().begin), message};
    report(record);
    if (throwsOnError())
        ThrowRecord(record);
}

void Lexer::addInclude(const std::string& name, std::string text)
{
    m_includes.emplace(name, std::move(text));
}

bool Lexer::hasInclude(const std::string& name) const
{
    return m_includes.count(name) != 0;
}

bool Lexer::include(const std::string& name)
{
    const auto it = m_includes.find(name);
    if (it == m_includes.end())
        return false;
    source().pushText(it->second, name);
    return true;
}

} // namespace orvo::parsers::lang_formula_a2l

namespace orvo::parsers {

std::string unexpectedSymbolMessage(lang_formula_a2l::Symbol found, const std::string& text,
                                    lang_formula_a2l::Symbol expected)
{
    return detail::UnexpectedMessage(lang_formula_a2l::SymbolName(found), text) + " Expected " +
           lang_formula_a2l::SymbolName(expected);
}

} // namespace orvo::parsers
