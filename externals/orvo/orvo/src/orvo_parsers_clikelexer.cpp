#include "orvo/orvo_parsers_clikelexer.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_parsers_chartrie.h"
#include "orvo/orvo_string.h"

namespace orvo::parsers {

namespace {

bool clikeIsLetter(std::int32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool clikeIsDigit(std::int32_t c)
{
    return c >= '0' && c <= '9';
}
bool clikeIsLineEnd(std::int32_t c)
{
    return c == '\n' || c == '\r';
}
bool clikeIsBlank(std::int32_t c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

} // namespace

CLikeLexer::CLikeLexer(SourceFiles& source, Reporter* reporter, const Grammar& grammar)
    : m_source(source), m_reporter(reporter), m_grammar(grammar), m_throwOnError(reporter == nullptr)
{
    m_range = TokenRange{source.position(), source.position()};
    if (start())
        scan();
}

void CLikeLexer::addName(int table, const std::string& name)
{
    m_names[table != 0].insert(name);
}

bool CLikeLexer::start()
{
    if (m_source.peek() == SourceFiles::EndOfInput)
        return false;
    m_started = true;
    return true;
}

bool CLikeLexer::step()
{
    m_previousSymbol = m_symbol;
    m_previousRange = m_range;
    m_previousText = std::move(m_text);
    m_symbol = 0;
    m_text.clear();
    m_range = TokenRange{m_source.position(), m_source.position()};
    if (!m_running)
        return false;
    if (!m_started && !start())
        return false;
    return scan();
}

void CLikeLexer::report(const ErrorRecord& record)
{
    m_lastError = record;
    m_running = false;
    m_source.cutBack();
    if (m_reporter)
        m_reporter->report(record);
}

// The source gives code 3 both for the end of an included source and for the character U+0003;
// only at the end of the current source is it the former.
bool CLikeLexer::atEndOfSource() const
{
    return m_source.cursor() == m_source.limit();
}

bool CLikeLexer::atEnd(std::int32_t c) const
{
    return c == SourceFiles::EndOfInput || (c == SourceFiles::EndOfInclude && atEndOfSource());
}

void CLikeLexer::take(std::int32_t c)
{
    // Anything the encoder refuses stands as the replacement character.
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    EncodeUtf8(std::uint32_t(c), m_text);
}

bool CLikeLexer::scan()
{
    for (;;) {
        m_text.clear();
        const int s = scanOne();
        if (s == NoToken)
            return false;
        if (s == m_grammar.comment && m_grammar.passOverComments)
            continue;
        m_symbol = s;
        m_range.end = m_source.position();
        return true;
    }
}

int CLikeLexer::scanOne()
{
    if (m_inDirective) {
        bool produced = false;
        const int s = scanDirective(produced);
        if (produced)
            return s;
    } else {
        while (clikeIsBlank(m_source.peek()) || clikeIsLineEnd(m_source.peek()))
            m_source.next();
        const std::int32_t c = m_source.peek();
        m_range.begin = m_source.position();
        if (c == SourceFiles::EndOfInput)
            return NoToken;
        if (c == SourceFiles::EndOfInclude && atEndOfSource()) {
            m_source.next(); // the reader goes back to the source that included this one
            m_range = TokenRange{m_source.position(), m_source.position()};
            return m_grammar.endInclude;
        }
        if (c == '#' && m_grammar.preprocessorStart) {
            m_source.next();
            take('#');
            m_inDirective = true;
            return m_grammar.preprocessorStart;
        }
    }
    m_range.begin = m_source.position();
    const std::int32_t c = m_source.peek();
    if (c == '/')
        return readDivideOrComment();
    if (c == '"' || c == '\'') {
        m_source.next();
        scanLiteral(c);
        return c == '"' || !m_grammar.charLiteral ? m_grammar.stringLiteral : m_grammar.charLiteral;
    }
    if (clikeIsLetter(c) || c == '_')
        return scanWord();
    if (clikeIsDigit(c))
        return scanNumber();
    return scanOperator();
}

// Inside a preprocessor line: blanks are skipped, a backslash before a line end carries the line
// on, and the first line end that does not is the end of the directive (so is the end of input).
int CLikeLexer::scanDirective(bool& produced)
{
    produced = true;
    for (;;) {
        while (clikeIsBlank(m_source.peek()))
            m_source.next();
        m_range.begin = m_source.position();
        const std::int32_t c = m_source.peek();
        if (atEnd(c) || clikeIsLineEnd(c)) {
            if (clikeIsLineEnd(c)) {
                m_source.next();
                if (c == '\r' && m_source.peek() == '\n')
                    m_source.next();
            }
            m_inDirective = false;
            return m_grammar.preprocessorEnd;
        }
        if (c != '\\') {
            produced = false; // an ordinary token of the line
            return 0;
        }
        m_source.next();
        const std::int32_t d = m_source.peek();
        if (!clikeIsLineEnd(d)) {
            take('\\');
            return 0;
        }
        m_source.next();
        if (d == '\r' && m_source.peek() == '\n')
            m_source.next();
    }
}

int CLikeLexer::readDivideOrComment()
{
    if (m_source.peek() != '/')
        throw InternalException(String("readDivideOrComment invalid state"));
    m_source.next();
    const std::int32_t d = m_source.peek();
    if (d == '/' || d == '*') {
        m_source.next();
        scanComment(d == '/');
        return m_grammar.comment;
    }
    take('/');
    if (d == '=' && m_grammar.divAssign) {
        m_source.next();
        take('=');
        return m_grammar.divAssign;
    }
    return m_grammar.slash;
}

void CLikeLexer::scanComment(bool line)
{
    for (;;) {
        const std::int32_t c = m_source.peek();
        if (atEnd(c))
            return;
        if (line && clikeIsLineEnd(c)) {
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

void CLikeLexer::scanLiteral(std::int32_t quote)
{
    for (;;) {
        std::int32_t c = m_source.peek();
        if (atEnd(c))
            return; // unterminated: the literal ends with the input
        m_source.next();
        if (c == quote)
            return;
        if (c != '\\') {
            take(c);
            continue;
        }
        c = m_source.peek();
        if (atEnd(c))
            return;
        m_source.next();
        switch (c) {
        case '"':
        case '\'':
        case '?':
        case '\\': take(c); break;
        case 'a': take(7); break;
        case 'b': take(8); break;
        case 'f': take(12); break;
        case 'n': take(10); break;
        case 'r': take(13); break;
        case 't': take(9); break;
        case 'v': take(11); break;
        default: break; // an unknown escape is dropped with its backslash
        }
    }
}

int CLikeLexer::scanWord()
{
    while (clikeIsLetter(m_source.peek()) || clikeIsDigit(m_source.peek()) || m_source.peek() == '_')
        take(m_source.next());
    if (const int keyword = m_grammar.keywords->wholeWord(m_text.begin(), m_text.end()))
        return keyword;
    for (int table = 0; table < 2; ++table)
        if (m_grammar.nameSymbols[table] && m_names[table].count(m_text))
            return m_grammar.nameSymbols[table];
    if (m_grammar.inputVariable && m_text[0] == 'X' &&
        m_text.find_first_not_of("0123456789", 1) == std::string::npos)
        return m_grammar.inputVariable;
    return m_grammar.identifier;
}

int CLikeLexer::scanNumber()
{
    for (;;) {
        const std::int32_t c = m_source.peek();
        const bool afterExponent = !m_text.empty() && (m_text.back() == 'e' || m_text.back() == 'E');
        if (clikeIsDigit(c) || clikeIsLetter(c) || c == '.' || (afterExponent && (c == '+' || c == '-')))
            take(m_source.next());
        else
            break;
    }
    const bool hex = m_text.find_first_of("xX") != std::string::npos;
    const bool fraction = m_text.find_first_of(".eE") != std::string::npos;
    return hex || !fraction ? m_grammar.intLiteral : m_grammar.doubleLiteral;
}

int CLikeLexer::scanOperator()
{
    const CharTrie::Node* node = &m_grammar.operators->root();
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
        return 0;
    }
    return node->symbol;
}

} // namespace orvo::parsers
