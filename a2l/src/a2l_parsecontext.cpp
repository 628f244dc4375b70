#include "a2l/a2l_parsecontext.h"

#include "a2l/a2l_object.h"

namespace A2L {

ParseContext::ParseContext(TokenList& tokens, Token* current) : m_tokens(tokens), m_current(current) {}

void ParseContext::setIndentation(std::string indentation, std::string unit)
{
    m_indent = std::move(indentation);
    m_unit = std::move(unit);
}

void ParseContext::skip()
{
    while (m_current && isIgnorable(m_current->kind()))
        m_current = m_current->next();
}

Token* ParseContext::nextSignificant(Token* from) const
{
    while (from && isIgnorable(from->kind()))
        from = from->next();
    return from;
}

Token* ParseContext::take()
{
    Token* t = m_current;
    if (t)
        m_current = t->next();
    return t;
}

Token* ParseContext::accept(Symbol kind)
{
    skip();
    return isKind(kind) ? take() : nullptr;
}

Token* ParseContext::expect(Symbol kind)
{
    skip();
    if (isKind(kind))
        return take();
    if (!m_current && kind == Symbol::end)
        return nullptr;
    problem(Code::UnexpectedSymbol, "Expected " + to_string(kind) + ", got symbol: " +
                                        to_string(m_current ? m_current->kind() : Symbol::end));
    return nullptr;
}

Token* ParseContext::expectNumber()
{
    skip();
    if (isNumber())
        return take();
    problem(Code::UnexpectedSymbol,
            "Expected number, got symbol: " + to_string(m_current ? m_current->kind() : Symbol::end));
    return nullptr;
}

Token* ParseContext::expectIdent(std::string_view name)
{
    skip();
    if (!isKind(Symbol::ident))
        return expect(Symbol::ident);
    if (m_current->text() == name)
        return take();
    report(Code::ExpectedTag, std::string(name));
    return nullptr;
}

Token* ParseContext::beginBlock(std::string_view name)
{
    Token* begin = expect(Symbol::begin);
    expectIdent(name);
    return begin;
}

Token* ParseContext::endBlock(std::string_view name)
{
    expect(Symbol::end);
    return expectIdent(name);
}

void ParseContext::skipBlock(std::string_view name)
{
    for (; m_current; m_current = m_current->next()) {
        if (m_current->kind() != Symbol::end)
            continue;
        const Token* n = nextSignificant(m_current->next());
        if (n && n->kind() == Symbol::ident && n->text() == name)
            return;
    }
}

std::string_view ParseContext::peekBlockName()
{
    skip();
    if (!m_current)
        return {};
    if (m_current->kind() == Symbol::ident)
        return m_current->text();
    if (m_current->kind() == Symbol::begin) {
        const Token* n = nextSignificant(m_current->next());
        if (n && n->kind() == Symbol::ident)
            return n->text();
    }
    return {};
}

bool ParseContext::isNumber() const
{
    return m_current && (m_current->kind() == Symbol::decimal || m_current->kind() == Symbol::hex);
}

bool ParseContext::isIdent()
{
    skip();
    return isKind(Symbol::ident);
}

std::string_view ParseContext::text() const { return m_current ? m_current->text() : std::string_view(); }

Location ParseContext::locationOf(const Token* token) const
{
    // A token without source bytes (or the end of the list) takes the place of the token
    // before it, so every problem found while parsing names a line.
    for (const Token* t = token ? token : m_tokens.last(); t; t = t->previous())
        if (t->hasSource())
            return m_tokens.locate(t);
    return {};
}

Token* ParseContext::insertBeforeCurrent(Symbol kind, std::string_view text)
{
    return m_tokens.insertBefore(m_current, kind, text);
}

void ParseContext::placeAfter(Token* token)
{
    m_current = token->next();
    m_status = 0;
}

void ParseContext::report(int code, const std::string& text)
{
    if (Reporter* r = m_tokens.reporter())
        r->report(Message(text, code, location()));
}

void ParseContext::reportSymbol(int code) { reportSymbolAt(m_current, code); }

void ParseContext::reportSymbolAt(const Token* token, int code)
{
    const std::string text = "symbol: " + to_string(token ? token->kind() : Symbol::end) +
                             ", value: " + std::string(token ? token->text() : std::string_view());
    if (Reporter* r = m_tokens.reporter())
        r->report(Message(text, code, locationOf(token)));
}

bool ParseContext::needsSeparator() const
{
    const Token* before = m_current ? m_current->previous() : m_tokens.last();
    return before && before->kind() != Symbol::whitespace;
}

Token* ParseContext::writeToken(Symbol kind, std::string_view text, int nextSeparator)
{
    if (needsSeparator()) {
        if (m_status == 1)
            m_tokens.insertBefore(m_current, Symbol::whitespace, " ");
        else if (m_status == 0)
            m_tokens.insertBefore(m_current, Symbol::whitespace, m_indent);
    }
    m_status = nextSeparator;
    return m_tokens.insertBefore(m_current, kind, text);
}

void ParseContext::writeSymbol(Symbol kind)
{
    skip();
    if (isKind(kind)) {
        take();
        return;
    }
    writeToken(kind, {}, 0);
}

void ParseContext::dedent()
{
    if (m_unit.size() < m_indent.size())
        m_indent.resize(m_indent.size() - m_unit.size());
    else if (!m_indent.empty())
        m_indent.resize(1);
}

void ParseContext::writeTag(Object& object, std::string_view name)
{
    if (Token* own = object.ownToken()) {
        m_current = own->next();
    } else {
        object.setOwnToken(writeText(name));
    }
    m_status = 0;
    indent();
}

void ParseContext::writeBegin(Object& object, std::string_view name)
{
    if (Token* own = object.ownToken()) {
        m_current = own->next();
        skip();
        take(); // the block name
    } else {
        object.setOwnToken(writeToken(Symbol::begin, {}, 0));
        m_status = 1;
        writeText(name);
    }
    m_status = 0;
    indent();
}

void ParseContext::writeEnd(std::string_view name, const Object* block)
{
    dedent();
    if (block && block->ownToken() && block->ownToken()->kind() == Symbol::begin) {
        int depth = 0;
        for (Token* t = block->ownToken()->next(); t; t = t->next()) {
            if (t->kind() == Symbol::begin) {
                ++depth;
            } else if (t->kind() == Symbol::end && depth-- == 0) {
                Token* n = nextSignificant(t->next());
                if (n && n->kind() == Symbol::ident && n->text() == name) {
                    m_current = n->next();
                    m_status = 0;
                    return;
                }
                break;
            }
        }
    }
    Token* const save = m_current;
    skip();
    if (isKind(Symbol::end)) {
        Token* n = nextSignificant(m_current->next());
        if (n && n->kind() == Symbol::ident && n->text() == name) {
            m_current = n->next();
            m_status = 0;
            return;
        }
    }
    m_current = save;
    writeToken(Symbol::end, {}, 0);
    m_status = 1;
    writeText(name);
    m_status = 0;
}

void ParseContext::writeCloseBrace()
{
    dedent();
    skip();
    if (isKind(Symbol::rbrace))
        take();
    else
        writeToken(Symbol::rbrace, {}, 0);
    m_status = 0;
}

void ParseContext::writeAmlHeader(Object& object, std::string_view keyword, Identifier& name)
{
    if (Token* own = object.ownToken()) {
        m_current = own->next();
        m_status = 0;
        skip();
    } else {
        object.setOwnToken(writeText(keyword));
    }
    m_status = 1;
    if (!name.text().empty()) {
        m_status = 1;
        name.write(*this);
    }
    writeSymbol(Symbol::lbrace);
    indent();
}

} // namespace A2L
