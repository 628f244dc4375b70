#include "orvo/orvo_parsers_lang_jsonx.h"

#include "orvo/orvo_parsers_chartrie.h"


namespace orvo::parsers::lang_jsonx {

namespace {

const SymbolNames& names()
{
    static const SymbolNames table("Undefined, EndInclude, Comment, IntegerLiteral, DoubleLiteral, StringLiteral, "
                                   "Identifier, OPERATOR_MIN, BeginObject, EndObject, BeginArray, EndArray, Comma, "
                                   "Colon, OPERATOR_MAX, KEYWORD_MIN, True, False, Null, KEYWORD_MAX, Key, LAST");
    return table;
}

// Byte classes of the scanner.
enum : std::uint8_t
{
    kIdentifierStart = 1, // ASCII letter, "_", "$"
    kIdentifierPart = 2,  // also digits, "-", "."
    kNumberPart = 4,      // digits, ASCII letters, "."
    kBlank = 8,           // the ASCII white space of step 1
    kStringStop = 16,     // ends a plain run inside a string: quotes, backslash, line ends
    kOperator = 32,       // one of the six operators
    kSlowSpace = 64,      // may start a comment or a white space outside ASCII
};

struct ByteClasses
{
    std::uint8_t c[256] = {};
    constexpr ByteClasses()
    {
        for (int i = 'a'; i <= 'z'; ++i)
            c[i] = c[i - 'a' + 'A'] = kIdentifierStart | kIdentifierPart | kNumberPart;
        c[int('_')] = c[int('$')] = kIdentifierStart | kIdentifierPart;
        for (int i = '0'; i <= '9'; ++i)
            c[i] = kIdentifierPart | kNumberPart;
        c[int('-')] = kIdentifierPart;
        c[int('.')] = kIdentifierPart | kNumberPart;
        for (int i = 9; i <= 13; ++i)
            c[i] = kBlank;
        c[int(' ')] = kBlank;
        for (const char stop : {'"', '\'', '`', '\\', '\n', '\r'})
            c[static_cast<unsigned char>(stop)] |= kStringStop;
        for (const char op : {'{', '}', '[', ']', ',', ':'})
            c[static_cast<unsigned char>(op)] |= kOperator;
        c[int('#')] |= kSlowSpace;
        c[int('/')] |= kSlowSpace;
        for (int i = 0x80; i < 0x100; ++i)
            c[i] |= kSlowSpace;
    }
};
constexpr ByteClasses kBytes;


inline bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
inline bool isIdentifierStart(std::int32_t c)
{
    return c < 0x80 && c >= 0 && (isLetter(static_cast<unsigned char>(c)) || c == '_' || c == '$');
}
inline bool isIdentifierPart(unsigned char c)
{
    return isLetter(c) || isDigit(c) || c == '_' || c == '$' || c == '-' || c == '.';
}
bool isWideSpace(std::int32_t c)
{
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0xFEFF;
}
inline bool isScalar(Symbol s)
{
    return s == IntegerLiteral || s == DoubleLiteral || s == StringLiteral || s == Identifier || s == True ||
           s == False || s == Null;
}
int hexValue(std::int32_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

const std::string& SymbolName(Symbol symbol)
{
    return names().name(symbol);
}

bool IsIdentifier(std::string_view text)
{
    if (text.empty() || !isIdentifierStart(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text.substr(1))
        if (!isIdentifierPart(static_cast<unsigned char>(c)))
            return false;
    return true;
}

Parser::Parser(SourceFiles& source, Reporter* reporter)
    : m_source(source)
    , m_reporter(reporter)
{
}

void Parser::notStarted()
{
    throw std::logic_error("Must call start() on the JSON parser");
}

void Parser::start()
{
    m_started = true;
    m_stopped = false;
    m_scopes.clear();
    m_valueDue = false;
    m_rootDone = false;
    m_lastError = ErrorRecord();
    m_tokens[m_current] = Token();
    try
    {
        do
            scan(ahead());
        while (!m_stopped && ahead().symbol == EndInclude);
        if (!m_stopped)
            do
                scan(after());
            while (!m_stopped && after().symbol == EndInclude);
    }
    catch (...)
    {
        m_stopped = true;
        m_source.cutBack();
        throw;
    }
}

void Parser::advance()
{
    const int freed = m_current;
    m_current = m_ahead;
    m_ahead = m_after;
    m_after = freed;
    scanAfter();
}

void Parser::skipAhead()
{
    std::swap(m_ahead, m_after);
    scanAfter();
}

// The scanner's own errors stop the reader before they raise; the encoder's go through encode().
void Parser::scanAfter()
{
    if (m_stopped)
        return;
    Token& t = after();
    scan(t);
    while (!m_stopped && t.symbol == EndInclude)
        scan(t);
}

void Parser::encode(std::uint32_t codePoint, std::string& out)
{
    try
    {
        EncodeUtf8(codePoint, out);
    }
    catch (...)
    {
        m_stopped = true;
        m_source.cutBack();
        throw;
    }
}

void Parser::deliver(Symbol symbol)
{
    advance();
    m_tokens[m_current].symbol = symbol;
}

void Parser::consumeComma()
{
    if (!m_scopes.empty() && !m_stopped && ahead().symbol == Comma)
        skipAhead();
}

bool Parser::valueAllowed() const
{
    if (m_scopes.empty())
        return !m_rootDone;
    return m_scopes.back() == 0 || m_valueDue;
}

bool Parser::push(bool object)
{
    if (m_scopes.size() >= MaxDepth)
    {
        failAt(ahead().position, "Nesting deeper than " + std::to_string(MaxDepth) + " levels.");
        return false;
    }
    m_scopes.push_back(object ? 1 : 0);
    m_valueDue = false;
    deliver(object ? BeginObject : BeginArray);
    return true;
}

bool Parser::value()
{
    requireStarted();
    if (m_stopped || !isScalar(ahead().symbol) || !valueAllowed())
        return false;
    if (after().symbol == Colon)
        return false;
    if (m_scopes.empty())
    {
        if (!after().end)
            return false;
        m_rootDone = true;
    }
    m_valueDue = false;
    deliver(ahead().symbol);
    consumeComma();
    return true;
}

bool Parser::key()
{
    requireStarted();
    if (m_stopped || m_scopes.empty() || m_scopes.back() != 1 || m_valueDue)
        return false;
    const Symbol s = ahead().symbol;
    if ((s != StringLiteral && s != Identifier) || after().symbol != Colon)
        return false;
    deliver(Key);
    skipAhead(); // the colon
    m_valueDue = true;
    return true;
}

bool Parser::beginObject()
{
    requireStarted();
    if (m_stopped || ahead().symbol != BeginObject || !valueAllowed())
        return false;
    return push(true);
}

bool Parser::beginArray()
{
    requireStarted();
    if (m_stopped || ahead().symbol != BeginArray || !valueAllowed())
        return false;
    return push(false);
}

bool Parser::endObject()
{
    requireStarted();
    if (m_stopped)
        return false;
    if (m_scopes.empty() || m_scopes.back() != 1)
    {
        error("endObject called when not within object scope");
        return false;
    }
    if (ahead().symbol != EndObject || m_valueDue)
        return false;
    return close(EndObject);
}

bool Parser::endArray()
{
    requireStarted();
    if (m_stopped)
        return false;
    if (m_scopes.empty() || m_scopes.back() != 0)
    {
        error("endArray called when not within array scope");
        return false;
    }
    if (ahead().symbol != EndArray)
        return false;
    return close(EndArray);
}

void Parser::expectEndObject()
{
    if (endObject() || m_stopped)
        return;
    expected(EndObject, ahead().symbol, ahead().text, m_source.location(ahead().position));
}

bool Parser::next()
{
    requireStarted();
    if (m_stopped)
        return false;
    if (m_scopes.empty())
    {
        if (value() || beginObject() || beginArray())
            return true;
        if (!m_stopped && ahead().end)
        {
            m_stopped = true;
            return false;
        }
        return failHere();
    }
    // Inside a scope: the same decisions as the single steps, taken once.
    const Symbol s = ahead().symbol;
    const bool object = m_scopes.back() == 1;
    if (object && !m_valueDue)
    {
        if ((s == StringLiteral || s == Identifier) && after().symbol == Colon)
        {
            deliver(Key);
            skipAhead(); // the colon
            m_valueDue = true;
            return true;
        }
        if (s == EndObject)
            return close(EndObject);
    }
    else
    {
        if (isScalar(s) && after().symbol != Colon)
        {
            m_valueDue = false;
            deliver(s);
            consumeComma();
            return true;
        }
        if (s == BeginObject || s == BeginArray)
            return push(s == BeginObject);
        if (!object && s == EndArray)
            return close(EndArray);
    }
    return failHere();
}

bool Parser::close(Symbol closing)
{
    m_scopes.pop_back();
    m_valueDue = false;
    if (m_scopes.empty())
        m_rootDone = true;
    deliver(closing);
    consumeComma();
    return true;
}

bool Parser::failHere()
{
    if (m_stopped)
        return false;
    const Token& t = ahead();
    if (t.end && !m_scopes.empty())
        failAt(t.position, m_scopes.back() == 1 ? "Unexpected end of input, expected }"
                                                : "Unexpected end of input, expected ]");
    else
        unexpected(t.symbol, t.text, m_source.location(t.position));
    return false;
}

void Parser::raise(ErrorRecord record, Raise how, Symbol expectedSymbol, Symbol found, const std::string& text)
{
    if (m_stopped)
        return; // only the first error counts
    m_stopped = true;
    m_lastError = record;
    m_source.cutBack();
    if (m_reporter)
    {
        m_reporter->report(m_lastError);
        return;
    }
    switch (how)
    {
    case Raise::Unexpected:
        throw UnexpectedSymbolError<Symbol>(found, text, record.location);
    case Raise::Expected:
        throw ExpectedSymbolError<Symbol>(expectedSymbol, found, text, record.location);
    case Raise::ByCode:
        break;
    }
    ThrowRecord(record);
}

void Parser::error(const std::string& message)
{
    error(SyntaxErrorCode, message, m_source.location(m_source.position()));
}

void Parser::error(std::int32_t code, const std::string& message, const SourceLocation& location)
{
    raise(ErrorRecord{code, location, message}, Raise::ByCode, Undefined, Undefined, std::string());
}

void Parser::unexpected(Symbol symbol, std::string_view text, const SourceLocation& location)
{
    const std::string t(text);
    raise(ErrorRecord{UnexpectedSymbolCode, location, detail::UnexpectedMessage(SymbolName(symbol), t)},
          Raise::Unexpected, Undefined, symbol, t);
}

void Parser::expected(Symbol expectedSymbol, Symbol found, std::string_view text, const SourceLocation& location)
{
    const std::string t(text);
    raise(ErrorRecord{UnexpectedSymbolCode, location,
                      detail::UnexpectedMessage(SymbolName(found), t) + " Expected " + SymbolName(expectedSymbol)},
          Raise::Expected, expectedSymbol, found, t);
}

void Parser::includeError(std::int32_t code, const std::string& path)
{
    error(code, path, m_source.location(m_source.position()));
}

void Parser::failAt(std::uint32_t position, const std::string& message)
{
    error(SyntaxErrorCode, message, m_source.location(position));
}

// ---- scanner ----

void Parser::skipSpace()
{
    for (;;)
    {
        const char* p = m_source.cursor();
        const char* const lim = m_source.limit();
        while (p != lim && (kBytes.c[static_cast<unsigned char>(*p)] & kBlank))
            ++p;
        m_source.advanceTo(p);
        if (p == lim)
            return;
        const auto b = static_cast<unsigned char>(*p);
        if (b == '#' || (b == '/' && p + 1 != lim && p[1] == '/'))
        {
            while (p != lim && *p != '\n' && *p != '\r')
                ++p;
            m_source.advanceTo(p);
            continue;
        }
        if (b == '/' && p + 1 != lim && p[1] == '*')
        {
            p += 2;
            while (p != lim && !(*p == '*' && p + 1 != lim && p[1] == '/'))
                ++p;
            m_source.advanceTo(p == lim ? lim : p + 2);
            continue;
        }
        if (b >= 0x80 && isWideSpace(m_source.peek()))
        {
            m_source.next();
            continue;
        }
        return;
    }
}

void Parser::scan(Token& t)
{
    // Most tokens follow one another directly or after plain blanks, and most are operators.
    const char* p = m_source.cursor();
    const char* const lim = m_source.limit();
    while (p != lim && (kBytes.c[static_cast<unsigned char>(*p)] & kBlank))
        ++p;
    m_source.advanceTo(p);
    if (p != lim && (kBytes.c[static_cast<unsigned char>(*p)] & kOperator))
    {
        t.position = m_source.position();
        t.end = false;
        t.text = std::string_view(p, 1);
        switch (*p)
        {
        case '{': t.symbol = BeginObject; break;
        case '}': t.symbol = EndObject; break;
        case '[': t.symbol = BeginArray; break;
        case ']': t.symbol = EndArray; break;
        case ',': t.symbol = Comma; break;
        default: t.symbol = Colon; break;
        }
        m_source.advanceTo(p + 1);
        return;
    }
    scanOther(t);
}

void Parser::scanOther(Token& t)
{
    const char* const first = m_source.cursor();
    if (first == m_source.limit() || (kBytes.c[static_cast<unsigned char>(*first)] & kSlowSpace))
        skipSpace();
    t.position = m_source.position();
    t.end = false;
    const char* const begin = m_source.cursor();
    const char* const lim = m_source.limit();
    if (begin == lim)
    {
        // The end of the current source: of the whole input, or of an included one.
        t.text = {};
        if (m_source.peek() == SourceFiles::EndOfInput)
        {
            t.end = true;
            t.symbol = Undefined;
            return;
        }
        m_source.next();
        t.symbol = EndInclude;
        return;
    }
    const auto c = static_cast<unsigned char>(*begin);
    switch (c)
    {
    case '{': case '}': case '[': case ']': case ',': case ':':
        scan(t); // after a comment
        return;
    case '"':
    case '\'':
    case '`':
        m_source.advanceTo(begin + 1);
        scanString(t, static_cast<char>(c));
        return;
    default:
        break;
    }
    const std::uint8_t cls = kBytes.c[c];
    if (cls & kIdentifierStart)
    {
        const char* p = begin + 1;
        while (p != lim && (kBytes.c[static_cast<unsigned char>(*p)] & kIdentifierPart))
            ++p;
        m_source.advanceTo(p);
        t.text = std::string_view(begin, static_cast<std::size_t>(p - begin));
        t.symbol = t.text == "true" ? True : t.text == "false" ? False : t.text == "null" ? Null : Identifier;
        return;
    }
    if (c == '+' || c == '-' || isDigit(c))
    {
        // Plain decimal forms first, in tight loops; any letter or further point goes on in the
        // general loop, which takes what the token rule takes.
        const auto digits = [&](const char* q) {
            while (q != lim && isDigit(static_cast<unsigned char>(*q)))
                ++q;
            return q;
        };
        const char* p = digits(begin + 1);
        bool radix = false;
        bool fraction = false;
        if (p != lim && *p == '.')
        {
            fraction = true;
            p = digits(p + 1);
        }
        if (p != lim && (*p == 'e' || *p == 'E'))
        {
            fraction = true;
            ++p;
            if (p != lim && (*p == '+' || *p == '-'))
                ++p;
            p = digits(p);
        }
        while (p != lim)
        {
            const auto ch = static_cast<unsigned char>(*p);
            if (kBytes.c[ch] & kNumberPart)
            {
                switch (ch)
                {
                case 'x': case 'X': case 'b': case 'B': case 'o': case 'O':
                    radix = true;
                    break;
                case '.': case 'e': case 'E':
                    fraction = true;
                    break;
                default:
                    break;
                }
                ++p;
            }
            else if ((ch == '+' || ch == '-') && (p[-1] == 'e' || p[-1] == 'E'))
            {
                ++p;
            }
            else
            {
                break;
            }
        }
        m_source.advanceTo(p);
        t.text = std::string_view(begin, static_cast<std::size_t>(p - begin));
        t.symbol = !radix && fraction ? DoubleLiteral : IntegerLiteral;
        return;
    }
    // No token starts here: the character itself (decoded when it is not ASCII) is the text.
    const std::int32_t code = m_source.next();
    t.symbol = Undefined;
    t.buffer.clear();
    encode(static_cast<std::uint32_t>(code), t.buffer);
    t.text = t.buffer;
}

bool Parser::scanHex4(std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int v = hexValue(m_source.peek());
        if (v < 0)
        {
            failAt(m_source.position(), "Escape sequence \\u expected 4 hexadecimal digits.");
            return false;
        }
        m_source.next();
        value = value * 16 + static_cast<std::uint32_t>(v);
    }
    return true;
}

void Parser::scanString(Token& t, char quote)
{
    t.symbol = StringLiteral;
    std::string& out = t.buffer;
    out.clear();
    bool buffered = false;
    const char* run = m_source.cursor();
    for (;;)
    {
        const char* p = run;
        const char* const lim = m_source.limit();
        while (p != lim)
        {
            const char b = *p;
            if ((kBytes.c[static_cast<unsigned char>(b)] & kStringStop) &&
                (b == quote || b == '\\' || b == '\n' || b == '\r'))
                break;
            ++p;
        }
        if (p == lim)
        {
            m_source.advanceTo(p);
            failAt(m_source.position(), "Unexpected end of input in string literal.");
            return;
        }
        const char b = *p;
        if (b == quote && !buffered)
        {
            t.text = std::string_view(run, static_cast<std::size_t>(p - run));
            m_source.advanceTo(p + 1);
            return;
        }
        out.append(run, p);
        buffered = true;
        if (b == quote)
        {
            m_source.advanceTo(p + 1);
            t.text = out;
            return;
        }
        if (b == '\n' || b == '\r')
        {
            if (quote != '`')
            {
                m_source.advanceTo(p);
                failAt(m_source.position(), b == '\n'
                                                ? "Newline character encountered in non-backtick delimited string."
                                                : "Carriage return character encountered in non-backtick delimited string.");
                return;
            }
            if (b == '\n')
                out.push_back('\n');
            run = p + 1;
            m_source.advanceTo(run);
            continue;
        }
        // A backslash.
        m_source.advanceTo(p + 1);
        const std::uint32_t escapePosition = m_source.position();
        const std::int32_t e = m_source.next();
        switch (e)
        {
        case '"': case '/': case '\\': case '`':
            out.push_back(static_cast<char>(e));
            break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '\n':
            break;
        case '\r':
            if (m_source.peek() == '\n')
                m_source.next();
            break;
        case 'u': {
            std::uint32_t cp = 0;
            if (!scanHex4(cp))
                return;
            // A high surrogate escape followed by a low one is one character; a lone surrogate
            // still has no UTF-8 form and raises the encoder's error.
            if (cp >= 0xD800 && cp <= 0xDBFF && m_source.limit() - m_source.cursor() >= 6 &&
                m_source.cursor()[0] == '\\' && m_source.cursor()[1] == 'u')
            {
                const char* const back = m_source.cursor();
                m_source.advanceTo(back + 2);
                std::uint32_t low = 0;
                if (!scanHex4(low))
                    return;
                if (low >= 0xDC00 && low <= 0xDFFF)
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                else
                    m_source.advanceTo(back);
            }
            encode(cp, out);
            break;
        }
        case SourceFiles::EndOfInput:
        case SourceFiles::EndOfInclude:
            failAt(escapePosition, "Unexpected end of input in string literal.");
            return;
        default: {
            std::string ch;
            encode(static_cast<std::uint32_t>(e), ch);
            failAt(escapePosition, "Unknown escape sequence \\" + ch + ".");
            return;
        }
        }
        run = m_source.cursor();
    }
}

} // namespace orvo::parsers::lang_jsonx
