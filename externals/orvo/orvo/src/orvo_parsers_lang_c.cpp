#include "orvo/orvo_parsers_lang_c.h"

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

const CLikeLexer::Grammar& cGrammar()
{
    static const CLikeLexer::Grammar grammar = [] {
        CLikeLexer::Grammar g;
        g.keywords = &tables().keywords;
        g.operators = &tables().operators;
        g.endInclude = EndInclude;
        g.comment = Comment;
        g.intLiteral = IntLiteral;
        g.doubleLiteral = DoubleLiteral;
        g.charLiteral = CharLiteral;
        g.stringLiteral = StringLiteral;
        g.identifier = Identifier;
        g.slash = Slash;
        g.divAssign = DivAssign;
        g.preprocessorStart = PreprocessorStart;
        g.preprocessorEnd = PreprocessorEnd;
        g.nameSymbols[0] = TypedefName;
        g.nameSymbols[1] = EnumLiteral;
        // Aspect value texts are the one reader of this grammar; it never wants comments.
        g.passOverComments = true;
        return g;
    }();
    return grammar;
}

} // namespace

const std::string& SymbolName(Symbol symbol)
{
    return names().name(int(symbol));
}

Lexer::Lexer(SourceFiles& source, Reporter* reporter)
    : CLikeLexer(source, reporter, cGrammar())
{
}

bool Lexer::expect(Symbol symbol)
{
    if (this->symbol() == symbol) {
        advance(); // at the end of the input the next token is simply missing
        return true;
    }
    raiseExpectedSymbol(symbol, range());
    return false;
}

void Lexer::raiseExpectedSymbol(Symbol expected, const TokenRange& found)
{
    const Symbol current = symbol();
    const std::string message = unexpectedSymbolMessage(current, text(), expected);
    const SourceLocation where = location(found.begin);
    const std::string tokenText = text();
    report(ErrorRecord{UnexpectedSymbolCode, where, message});
    if (throwsOnError())
        throw ExpectedSymbolError<Symbol>(expected, current, tokenText, where);
}

} // namespace orvo::parsers::lang_c

namespace orvo::parsers {

std::string unexpectedSymbolMessage(lang_c::Symbol found, const std::string& text, lang_c::Symbol expected)
{
    return detail::UnexpectedMessage(lang_c::SymbolName(found), text) + " Expected " + lang_c::SymbolName(expected);
}

} // namespace orvo::parsers
