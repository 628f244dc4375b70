#include "orvo/orvo_parsers_lang_c.h"

#include <algorithm>

#include "orvo/orvo_parsers_chartrie.h"

namespace orvo::parsers::lang_c {

namespace {

const SymbolNames& names()
{
    static const SymbolNames table(
        "Undefined, EndInclude, EndOfInput, StartOfInput, LEXEME_MIN, Comment, PreprocessorStart, PreprocessorEnd, "
        "IntLiteral, FloatLiteral, DoubleLiteral, CharLiteral, EnumLiteral, TypedefName, Identifier, StringLiteral, "
        "OPERATOR_MIN, BRACKET_OPERATOR_MIN, LeftBrace, RightBrace, LeftBracket, RightBracket, LeftParen, RightParen, "
        "BRACKET_OPERATOR_MAX, Ellipsis, ShiftRightAssign, ShiftLeftAssign, AddAssign, SubAssign, MulAssign, DivAssign, "
        "ModAssign, AndAssign, XorAssign, OrAssign, ShiftRight, ShiftLeft, Increment, Decrement, Arrow, LogicalAnd, "
        "LogicalOr, LeOp, GeOp, EqOp, NeOp, Semicolon, Comma, Colon, Assign, Dot, And, Bang, Tilde, Minus, Plus, Star, "
        "Slash, Percent, LtOp, GtOp, Xor, BitOr, Question, ScopeOp, MemberSelectPointer, MemberSelectStar, OPERATOR_MAX, "
        "KEYWORD_MIN, Auto, Break, Case, Char, Const, Continue, Default, Do, Double, Else, Enum, Extern, For, Float, Goto, "
        "If, Int, Long, Register, Return, Short, Signed, Sizeof, Static, Struct, Switch, Typedef, Union, Unsigned, Void, "
        "Volatile, While, BoolC, Inline, KEYWORD_C99_MIN, Restrict, FuncName, Complex, Imaginary, KEYWORD_C99_MAX, "
        "KEYWORD_C11_MIN, Alignof, Atomic, Generic, StaticAssert, ThreadLocal, NoReturn, KEYWORD_C11_MAX, KEYWORD_CPP_MIN, "
        "Alignas, Class, Explicit, Final, Friend, Namespace, BoolCpp, TypenameKeyword, KEYWORD_CPP_MAX, KEYWORD_MAX, "
        "LEXEME_MAX, PARSER_SYMBOL_MIN, TranslationUnit, ExternalDeclaration, StorageClassSpecifier, TypeSpecifier, "
        "TypeQualifier, AtomicTypeSpecifier, StructSpecifier, UnionSpecifier, EnumSpecifier, EnumeratorList, "
        "EnumerationConstant, FunctionSpecifier, AlignmentSpecifier, ParameterTypeList, Pointer, PrimaryExpression, "
        "Constant, StringRule, Expression, GenericSelection, PostfixExpression, UnaryExpression, UnaryOperator, "
        "CastExpression, MultiplicativeExpression, AdditiveExpression, ShiftExpression, RelationalExpression, "
        "EqualityExpression, AndExpression, ExclusiveOrExpression, InclusiveOrExpression, LogicalAndExpression, "
        "LogicalOrExpression, ConditionalExpression, AssignmentOperator, Statement, SelectionStatement, "
        "IterationStatement, JumpStatement, BlockItemList, BlockItem, FunctionDefinition, Declaration, DeclarationList, "
        "StaticAssertDeclaration, InitDeclaratorList, DeclarationSpecifiers, CompoundStatement, LabeledStatement, "
        "ExpressionStatement, Declarator, InitDeclarator, PointerStar, TypeQualifierList, AssignmentExpression, "
        "ConditionalTernary, CommaSeparatedExpressionList, ConstantExpression, AddressOf, Dereference, Multiply, Divide, "
        "Modulo, UnaryPlus, UnaryMinus, BitwiseNot, LogicalNot, PrefixIncrement, PrefixDecrement, PostfixIncrement, "
        "PostfixDecrement, SizeofExpression, SizeofType, CStyleCast, FunctionCall, ArraySubscript, MemberSelectDot, "
        "MemberSelectArrow, CompoundLiteral, TypeName, AbstractDeclarator, GenericAssocList, GenericAssociation, "
        "ParameterList, ParameterDeclaration, StructDeclarationList, StructDeclaration, StructDeclaratorList, "
        "StructDeclarator, SpecifierQualifierList, Bitfield, Enumerator, IdentifierList, ArgumentExpressionList, "
        "InitializerList, Initializer, Designator, DesignatorList, Designation, ArrayDesignator, MemberDesignator, "
        "PointerDirectDeclarator, DirectDeclarator, DirectAbstractDeclarator, DirectAbstractDeclaratorList, "
        "BracketedDeclarator, InnerDeclarator, DesignatedInitializer, PARSER_SYMBOL_MAX, N, V, E, LAST");
    return table;
}

struct Tables
{
    CharTrie operators;
    CharTrie keywords;
    Tables()
    {
        const std::pair<const char*, Symbol> ops[] = {
            {"{", LeftBrace}, {"}", RightBrace}, {"[", LeftBracket}, {"]", RightBracket}, {"(", LeftParen},
            {")", RightParen}, {"...", Ellipsis}, {">>=", ShiftRightAssign}, {"<<=", ShiftLeftAssign},
            {"+=", AddAssign}, {"-=", SubAssign}, {"*=", MulAssign}, {"%=", ModAssign}, {"&=", AndAssign},
            {"^=", XorAssign}, {"|=", OrAssign}, {">>", ShiftRight}, {"<<", ShiftLeft}, {"++", Increment},
            {"--", Decrement}, {"->", Arrow}, {"&&", LogicalAnd}, {"||", LogicalOr}, {"<=", LeOp}, {">=", GeOp},
            {"==", EqOp}, {"!=", NeOp}, {";", Semicolon}, {",", Comma}, {":", Colon}, {"=", Assign}, {".", Dot},
            {"&", And}, {"!", Bang}, {"~", Tilde}, {"-", Minus}, {"+", Plus}, {"*", Star}, {"%", Percent},
            {"<", LtOp}, {">", GtOp}, {"^", Xor}, {"|", BitOr}, {"?", Question}, {"::", ScopeOp},
            {"->*", MemberSelectPointer}, {".*", MemberSelectStar},
        };
        for (const auto& [text, symbol] : ops)
            operators.insert(std::string_view(text), symbol);
        const std::pair<const char*, Symbol> words[] = {
            {"auto", Auto}, {"break", Break}, {"case", Case}, {"char", Char}, {"const", Const},
            {"continue", Continue}, {"default", Default}, {"do", Do}, {"double", Double}, {"else", Else},
            {"enum", Enum}, {"extern", Extern}, {"for", For}, {"float", Float}, {"goto", Goto}, {"if", If},
            {"int", Int}, {"long", Long}, {"register", Register}, {"return", Return}, {"short", Short},
            {"signed", Signed}, {"sizeof", Sizeof}, {"static", Static}, {"struct", Struct}, {"switch", Switch},
            {"typedef", Typedef}, {"union", Union}, {"unsigned", Unsigned}, {"void", Void}, {"volatile", Volatile},
            {"while", While}, {"_Bool", BoolC}, {"inline", Inline}, {"restrict", Restrict}, {"__func__", FuncName},
            {"_Complex", Complex}, {"_Imaginary", Imaginary}, {"_Alignof", Alignof}, {"_Atomic", Atomic},
            {"_Generic", Generic}, {"_Static_assert", StaticAssert}, {"_Thread_local", ThreadLocal},
            {"_Noreturn", NoReturn}, {"alignas", Alignas}, {"class", Class}, {"explicit", Explicit},
            {"final", Final}, {"friend", Friend}, {"namespace", Namespace}, {"bool", BoolCpp},
            {"typename", TypenameKeyword},
        };
        for (const auto& [text, symbol] : words)
            keywords.insert(std::string_view(text), symbol);
    }
};

const Tables& tables()
{
    static const Tables instance;
    return instance;
}

bool isLetter(std::int32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(std::int32_t c)
{
    return c >= '0' && c <= '9';
}
bool isLineEnd(std::int32_t c)
{
    return c == '\n' || c == '\r';
}
bool isBlank(std::int32_t c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

void appendUtf8(std::int32_t c, std::string& out)
{
    // Anything the encoder refuses stands as the replacement character.
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    EncodeUtf8(std::uint32_t(c), out);
}

} // namespace

const std::string& SymbolName(Symbol symbol)
{
    return names().name(int(symbol));
}

Lexer::Lexer(SourceFiles& source, Reporter* reporter)
    : m_source(source), m_reporter(reporter), m_throwOnError(reporter == nullptr)
{
    m_range = TokenRange{source.position(), source.position()};
    if (m_source.peek() != SourceFiles::EndOfInput) {
        m_state = Reading;
        scan();
    }
}

void Lexer::addTypedefName(const std::string& name)
{
    m_typedefNames.push_back(name);
}

void Lexer::addEnumName(const std::string& name)
{
    m_enumNames.push_back(name);
}

bool Lexer::start()
{
    if (m_source.peek() == SourceFiles::EndOfInput)
        return false;
    m_state = Reading;
    return true;
}

bool Lexer::advance()
{
    m_previousSymbol = m_symbol;
    m_previousRange = m_range;
    m_previousText = std::move(m_text);
    m_symbol = Undefined;
    m_text.clear();
    m_range = TokenRange{m_source.position(), m_source.position()};
    if (!m_running)
        return false;
    if (m_state == NotStarted && !start())
        return false;
    return scan();
}

bool Lexer::expect(Symbol symbol)
{
    if (m_symbol == symbol) {
        advance(); // at the end of the input the next token is simply missing
        return true;
    }
    raiseExpectedSymbol(symbol, m_range);
    return false;
}

void Lexer::report(const ErrorRecord& record)
{
    m_lastError = record;
    m_running = false;
    if (m_reporter)
        m_reporter->report(record);
}

void Lexer::raiseExpectedSymbol(Symbol expected, const TokenRange& found)
{
    m_running = false;
    const std::string message = unexpectedSymbolMessage(m_symbol, m_text, expected);
    const SourceLocation where = m_source.location(found.begin);
    report(ErrorRecord{UnexpectedSymbolCode, where, message});
    if (m_throwOnError)
        throw ExpectedSymbolError<Symbol>(expected, m_symbol, m_text, where);
}

// The source gives code 3 both for the end of an included source and for the character U+0003;
// only at the end of the current source is it the former.
bool Lexer::atEndOfSource() const
{
    return m_source.cursor() == m_source.limit();
}

void Lexer::take(std::int32_t c)
{
    appendUtf8(c, m_text);
}

bool Lexer::scan()
{
    for (;;) {
        m_text.clear();
        const Symbol s = scanOne();
        if (s == EndOfInput)
            return false; // nothing more to read
        if (s == Comment)
            continue;
        m_symbol = s;
        m_range.end = m_source.position();
        return true;
    }
}

Symbol Lexer::scanOne()
{
    if (m_inDirective) {
        bool produced = false;
        const Symbol s = scanDirective(produced);
        if (produced)
            return s;
    } else {
        while (isBlank(m_source.peek()) || isLineEnd(m_source.peek()))
            m_source.next();
        const std::int32_t c = m_source.peek();
        m_range.begin = m_source.position();
        if (c == SourceFiles::EndOfInput)
            return EndOfInput;
        if (c == SourceFiles::EndOfInclude && atEndOfSource()) {
            m_source.next(); // the reader goes back to the source that included this one
            m_range = TokenRange{m_source.position(), m_source.position()};
            return EndInclude;
        }
        if (c == '#') {
            m_source.next();
            take('#');
            m_inDirective = true;
            return PreprocessorStart;
        }
    }
    m_range.begin = m_source.position();
    const std::int32_t c = m_source.peek();
    if (c == '/') {
        m_source.next();
        const std::int32_t d = m_source.peek();
        if (d == '/' || d == '*') {
            m_source.next();
            scanComment(d == '/');
            return Comment;
        }
        take('/');
        if (d == '=') {
            m_source.next();
            take('=');
            return DivAssign;
        }
        return Slash;
    }
    if (c == '"' || c == '\'') {
        m_source.next();
        scanLiteral(c);
        return c == '"' ? StringLiteral : CharLiteral;
    }
    if (isLetter(c) || c == '_')
        return scanWord();
    if (isDigit(c))
        return scanNumber();
    return scanOperator();
}

// Inside a preprocessor line: blanks are skipped, a backslash before a line end carries the line
// on, and the first line end that does not is the end of the directive (so is the end of input).
Symbol Lexer::scanDirective(bool& produced)
{
    produced = true;
    for (;;) {
        while (isBlank(m_source.peek()))
            m_source.next();
        m_range.begin = m_source.position();
        const std::int32_t c = m_source.peek();
        if (c == SourceFiles::EndOfInput || (c == SourceFiles::EndOfInclude && atEndOfSource()) || isLineEnd(c)) {
            if (isLineEnd(c)) {
                m_source.next();
                if (c == '\r' && m_source.peek() == '\n')
                    m_source.next();
            }
            m_inDirective = false;
            return PreprocessorEnd;
        }
        if (c != '\\') {
            produced = false; // an ordinary token of the line
            return Undefined;
        }
        m_source.next();
        const std::int32_t d = m_source.peek();
        if (!isLineEnd(d)) {
            take('\\');
            return Undefined;
        }
        m_source.next();
        if (d == '\r' && m_source.peek() == '\n')
            m_source.next();
    }
}

void Lexer::scanComment(bool line)
{
    for (;;) {
        const std::int32_t c = m_source.peek();
        if (c == SourceFiles::EndOfInput || (c == SourceFiles::EndOfInclude && atEndOfSource()))
            return;
        if (line && isLineEnd(c)) {
            // Inside a directive the line end is the directive's own end.
            if (!m_inDirective)
                m_source.next();
            return;
        }
        m_source.next();
        if (!line && c == '*' && m_source.peek() == '/') {
            m_source.next();
            return;
        }
    }
}

void Lexer::scanLiteral(std::int32_t quote)
{
    for (;;) {
        std::int32_t c = m_source.peek();
        if (c == SourceFiles::EndOfInput || (c == SourceFiles::EndOfInclude && atEndOfSource()))
            return; // unterminated: the literal ends with the input
        m_source.next();
        if (c == quote)
            return;
        if (c != '\\') {
            take(c);
            continue;
        }
        c = m_source.peek();
        if (c == SourceFiles::EndOfInput || (c == SourceFiles::EndOfInclude && atEndOfSource()))
            return;
        m_source.next();
        switch (c) {
        case '"':
        case '\'':
        case '?':
        case '\\':
            take(c);
            break;
        case 'a':
            take(7);
            break;
        case 'b':
            take(8);
            break;
        case 'f':
            take(12);
            break;
        case 'n':
            take(10);
            break;
        case 'r':
            take(13);
            break;
        case 't':
            take(9);
            break;
        case 'v':
            take(11);
            break;
        default:
            break; // an unknown escape is dropped with its backslash
        }
    }
}

Symbol Lexer::scanWord()
{
    while (isLetter(m_source.peek()) || isDigit(m_source.peek()) || m_source.peek() == '_')
        take(m_source.next());
    if (const int keyword = tables().keywords.wholeWord(m_text.begin(), m_text.end()))
        return Symbol(keyword);
    if (std::find(m_typedefNames.begin(), m_typedefNames.end(), m_text) != m_typedefNames.end())
        return TypedefName;
    if (std::find(m_enumNames.begin(), m_enumNames.end(), m_text) != m_enumNames.end())
        return EnumLiteral;
    return Identifier;
}

Symbol Lexer::scanNumber()
{
    for (;;) {
        const std::int32_t c = m_source.peek();
        const bool afterExponent = !m_text.empty() && (m_text.back() == 'e' || m_text.back() == 'E');
        if (isDigit(c) || isLetter(c) || c == '.' || (afterExponent && (c == '+' || c == '-')))
            take(m_source.next());
        else
            break;
    }
    const bool hex = m_text.find_first_of("xX") != std::string::npos;
    const bool fraction = m_text.find_first_of(".eE") != std::string::npos;
    return hex || !fraction ? IntLiteral : DoubleLiteral;
}

Symbol Lexer::scanOperator()
{
    const CharTrie::Node* node = &tables().operators.root();
    for (;;) {
        const std::int32_t c = m_source.peek();
        if (c < 0)
            break;
        const CharTrie::Node* child = CharTrie::find(*node, char32_t(c));
        if (!child)
            break;
        take(m_source.next());
        node = child;
    }
    if (m_text.empty()) {
        const std::int32_t c = m_source.next(); // starts no operator
        if (c >= 0)
            take(c);
        return Undefined;
    }
    return Symbol(node->symbol);
}

} // namespace orvo::parsers::lang_c

namespace orvo::parsers {

std::string unexpectedSymbolMessage(lang_c::Symbol found, const std::string& text, lang_c::Symbol expected)
{
    return detail::UnexpectedMessage(lang_c::SymbolName(found), text) + " Expected " + lang_c::SymbolName(expected);
}

} // namespace orvo::parsers
