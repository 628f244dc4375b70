#pragma once
// The token reader of the C-like language that calibration aspects write their values in (a
// literal, or a bracketed list with rows ended by semicolons): C11 keywords and operators,
// numbers, character and string literals, comments and preprocessor lines.

#include <string>

#include "orvo/orvo_parsers_clikelexer.h"
#include "orvo/orvo_parsers_errors.h"

namespace orvo::parsers::lang_c {

// The values are fixed by their order: the messages of errors name them.
enum Symbol : int {
    Undefined, EndInclude, EndOfInput, StartOfInput, LEXEME_MIN, Comment, PreprocessorStart, PreprocessorEnd,
    IntLiteral, FloatLiteral, DoubleLiteral, CharLiteral, EnumLiteral, TypedefName, Identifier, StringLiteral,
    OPERATOR_MIN, BRACKET_OPERATOR_MIN, LeftBrace, RightBrace, LeftBracket, RightBracket, LeftParen, RightParen,
    BRACKET_OPERATOR_MAX, Ellipsis, ShiftRightAssign, ShiftLeftAssign, AddAssign, SubAssign, MulAssign, DivAssign,
    ModAssign, AndAssign, XorAssign, OrAssign, ShiftRight, ShiftLeft, Increment, Decrement, Arrow, LogicalAnd,
    LogicalOr, LeOp, GeOp, EqOp, NeOp, Semicolon, Comma, Colon, Assign, Dot, And, Bang, Tilde, Minus, Plus, Star,
    Slash, Percent, LtOp, GtOp, Xor, BitOr, Question, ScopeOp, MemberSelectPointer, MemberSelectStar, OPERATOR_MAX,
    KEYWORD_MIN, Auto, Break, Case, Char, Const, Continue, Default, Do, Double, Else, Enum, Extern, For, Float, Goto,
    If, Int, Long, Register, Return, Short, Signed, Sizeof, Static, Struct, Switch, Typedef, Union, Unsigned, Void,
    Volatile, While, BoolC, Inline, KEYWORD_C99_MIN, Restrict, FuncName, Complex, Imaginary, KEYWORD_C99_MAX,
    KEYWORD_C11_MIN, Alignof, Atomic, Generic, StaticAssert, ThreadLocal, NoReturn, KEYWORD_C11_MAX, KEYWORD_CPP_MIN,
    Alignas, Class, Explicit, Final, Friend, Namespace, BoolCpp, TypenameKeyword, KEYWORD_CPP_MAX, KEYWORD_MAX,
    LEXEME_MAX, PARSER_SYMBOL_MIN, TranslationUnit, ExternalDeclaration, StorageClassSpecifier, TypeSpecifier,
    TypeQualifier, AtomicTypeSpecifier, StructSpecifier, UnionSpecifier, EnumSpecifier, EnumeratorList,
    EnumerationConstant, FunctionSpecifier, AlignmentSpecifier, ParameterTypeList, Pointer, PrimaryExpression,
    Constant, StringRule, Expression, GenericSelection, PostfixExpression, UnaryExpression, UnaryOperator,
    CastExpression, MultiplicativeExpression, AdditiveExpression, ShiftExpression, RelationalExpression,
    EqualityExpression, AndExpression, ExclusiveOrExpression, InclusiveOrExpression, LogicalAndExpression,
    LogicalOrExpression, ConditionalExpression, AssignmentOperator, Statement, SelectionStatement,
    IterationStatement, JumpStatement, BlockItemList, BlockItem, FunctionDefinition, Declaration, DeclarationList,
    StaticAssertDeclaration, InitDeclaratorList, DeclarationSpecifiers, CompoundStatement, LabeledStatement,
    ExpressionStatement, Declarator, InitDeclarator, PointerStar, TypeQualifierList, AssignmentExpression,
    ConditionalTernary, CommaSeparatedExpressionList, ConstantExpression, AddressOf, Dereference, Multiply, Divide,
    Modulo, UnaryPlus, UnaryMinus, BitwiseNot, LogicalNot, PrefixIncrement, PrefixDecrement, PostfixIncrement,
    PostfixDecrement, SizeofExpression, SizeofType, CStyleCast, FunctionCall, ArraySubscript, MemberSelectDot,
    MemberSelectArrow, CompoundLiteral, TypeName, AbstractDeclarator, GenericAssocList, GenericAssociation,
    ParameterList, ParameterDeclaration, StructDeclarationList, StructDeclaration, StructDeclaratorList,
    StructDeclarator, SpecifierQualifierList, Bitfield, Enumerator, IdentifierList, ArgumentExpressionList,
    InitializerList, Initializer, Designator, DesignatorList, Designation, ArrayDesignator, MemberDesignator,
    PointerDirectDeclarator, DirectDeclarator, DirectAbstractDeclarator, DirectAbstractDeclaratorList,
    BracketedDeclarator, InnerDeclarator, DesignatedInitializer, PARSER_SYMBOL_MAX, N, V, E, LAST
};
static_assert(LAST == 244, "the names of the symbols are numbered by their order");

/// The symbol's name; empty for a number outside 0 to 244. The names are split from one list
/// at the first request.
const std::string& SymbolName(Symbol symbol);

using TokenRange = parsers::TokenRange;

class Lexer : public CLikeLexer
{
public:
    /// Without a reporter an expected-symbol error is also thrown. Reads the first token at once
    /// unless the input is empty. Comments are passed over.
    explicit Lexer(SourceFiles& source, Reporter* reporter = nullptr);

    /// Consumes the current token when it is the symbol; otherwise reports (and, without a
    /// reporter, throws ExpectedSymbolError) and stops the reader.
    bool expect(Symbol symbol);
    /// Moves to the next token; false when the reader has stopped or the input is exhausted.
    bool advance()
    {
        return step();
    }
    void raiseExpectedSymbol(Symbol expected, const TokenRange& found);

    /// Names the parser declared: they come back as TypedefName or EnumLiteral.
    void addTypedefName(const std::string& name)
    {
        addName(0, name);
    }
    void addEnumName(const std::string& name)
    {
        addName(1, name);
    }

    Symbol symbol() const
    {
        return Symbol(currentSymbol());
    }
    Symbol previousSymbol() const
    {
        return Symbol(previousSymbolNumber());
    }
};

} // namespace orvo::parsers::lang_c

namespace orvo::parsers {

/// "Unexpected symbol: <found> "<text>". Expected <expected>".
std::string unexpectedSymbolMessage(lang_c::Symbol found, const std::string& text, lang_c::Symbol expected);

/// The C reader's form: the message is "SyntaxError: " and the unexpected-symbol text, with the
/// location kept in the record (context) rather than in the message; its own text stays empty.
template <>
class ExpectedSymbolError<lang_c::Symbol> : public SyntaxError
{
public:
    ExpectedSymbolError(lang_c::Symbol expected, lang_c::Symbol found, const std::string& tokenText,
                        const SourceLocation& context)
        : SyntaxError(Unlocated{}, ErrorRecord{UnexpectedSymbolCode, context,
                                               unexpectedSymbolMessage(found, tokenText, expected)})
        , m_expected(expected)
        , m_found(found)
    {
    }
    lang_c::Symbol expected() const
    {
        return m_expected;
    }
    lang_c::Symbol found() const
    {
        return m_found;
    }
    const SourceLocation& context() const
    {
        return record().location;
    }
    const std::string& text() const
    {
        return m_text;
    }

private:
    lang_c::Symbol m_expected;
    lang_c::Symbol m_found;
    std::string m_text;
};

} // namespace orvo::parsers
