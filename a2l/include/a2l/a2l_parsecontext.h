#pragma once

#include <string>
#include <string_view>

#include "a2l/a2l_errors.h"
#include "a2l/a2l_symbol.h"
#include "a2l/a2l_token.h"

namespace A2L {

class Object;
class Identifier;

/// The cursor that every object's parse and write walks the token list with.
class ParseContext {
public:
    ParseContext(TokenList& tokens, Token* current);

    TokenList& tokens() const { return m_tokens; }
    Token* current() const { return m_current; }

    /// While parsing, the code of the last problem; while writing, the separator before the
    /// next inserted token (0 line break and indentation, 1 one space, 2 nothing).
    int status() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    void setSeparator(int separator) { m_status = separator; }

    // Parsing.
    void skip();
    Token* accept(Symbol kind);
    Token* expect(Symbol kind);
    Token* expectNumber();
    Token* expectIdent(std::string_view name);
    Token* beginBlock(std::string_view name);
    Token* endBlock(std::string_view name);
    void skipBlock(std::string_view name);
    std::string_view peekBlockName();
    bool isNumber() const;
    bool isIdent();
    bool isKind(Symbol kind) const { return m_current && m_current->kind() == kind; }
    Token* take();
    std::string_view text() const;
    Location location() const { return locationOf(m_current); }
    Location locationOf(const Token* token) const;

    Token* insertBeforeCurrent(Symbol kind, std::string_view text);
    void placeAfter(Token* token);

    // Reports to the file's current reporter; callers store the code in the status first.
    void report(int code, const std::string& text);
    void reportSymbol(int code);
    void reportSymbolAt(const Token* token, int code);
    /// Stores the code in the status word and reports it.
    void problem(int code, const std::string& text)
    {
        store(code);
        report(code, text);
    }
    void problemAt(const Token* token, int code)
    {
        store(code);
        reportSymbolAt(token, code);
    }
    /// A warning after an error leaves the error as the parse result, so a description that
    /// had errors is never taken for a good one.
    void store(int code)
    {
        if (!(isError(m_status) && !isError(code)))
            m_status = code;
    }

    // Writing.
    bool needsSeparator() const;
    Token* writeToken(Symbol kind, std::string_view text, int nextSeparator);
    Token* writeText(std::string_view text) { return writeToken(Symbol::ident, text, 0); }
    void writeSymbol(Symbol kind);
    void indent() { m_indent += m_unit; }
    void dedent();
    void writeTag(Object& object, std::string_view name);
    void writeBegin(Object& object, std::string_view name);
    /// A block read from the text passes itself: its own "/end" is found from its "/begin", so
    /// sub-keywords written in another order than they were read still close the right block.
    void writeEnd(std::string_view name, const Object* block = nullptr);
    void writeCloseBrace();
    void writeAmlHeader(Object& object, std::string_view keyword, Identifier& name);

    const std::string& indentation() const { return m_indent; }
    void setIndentation(std::string indentation, std::string unit);

private:
    Token* nextSignificant(Token* from) const;

    TokenList& m_tokens;
    Token* m_current;
    int m_status = 0;
    std::string m_indent;
    std::string m_unit;
};

} // namespace A2L
