#include "a2l/a2l_lexer.h"

#include <array>

namespace A2L {

namespace {

constexpr std::uint32_t kMarker = 3; // end of an included text

inline bool isWs(std::uint32_t c) { return (c >= 9 && c <= 13) || c == 32; }
inline bool isDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }
inline bool isAlpha(std::uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isHexDigit(std::uint32_t c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool isIdentChar(std::uint32_t c) { return isAlpha(c) || isDigit(c) || c == '_'; }

// Character classes of the plain-token scan, one table lookup per byte.
enum : std::uint8_t { kWs = 1, kIdentStart = 2, kIdent = 4, kNumber = 8, kStringPlain = 16 };

constexpr std::array<std::uint8_t, 256> makeClasses()
{
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x80; ++c) {
        std::uint8_t k = 0;
        if ((c >= 9 && c <= 13) || c == 32)
            k |= kWs;
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (alpha || c == '_')
            k |= kIdentStart;
        if (alpha || digit || c == '_')
            k |= kIdent;
        if (alpha || digit || c == '.')
            k |= kNumber;
        if (c != '"' && c != '\\' && c != static_cast<int>(kMarker))
            k |= kStringPlain;
        t[static_cast<std::size_t>(c)] = k;
    }
    return t;
}

constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

inline std::uint8_t classOf(const char* p) { return kClasses[static_cast<unsigned char>(*p)]; }

inline bool refusedInPath(std::uint32_t c)
{
    switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
        return true;
    default:
        return false;
    }
}

std::vector<std::string> splitPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == '/' || c == '\\') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    pieces.push_back(piece); // a last piece stays even when empty
    return pieces;
}

// Include paths are taken relative to the folder of the including text. Windows forms (a drive
// or a UNC name) and absolute Linux paths are used unchanged; pieces are joined with slashes.
std::string resolveInclude(const std::string& including, const std::string& path)
{
    const bool drive = path.size() >= 2 && path[1] == ':' && isAlpha(static_cast<unsigned char>(path[0]));
    if (path.rfind("\\\\", 0) == 0 || drive || (!path.empty() && path[0] == '/'))
        return path;
    const auto cut = including.find_last_of("/\\");
    const std::string dir = cut == std::string::npos ? std::string() : including.substr(0, cut);
    const bool rooted = !dir.empty() && dir[0] == '/';
    std::vector<std::string> pieces;
    if (!dir.empty()) {
        pieces = splitPieces(dir);
        if (!pieces.empty() && pieces.back().empty())
            pieces.pop_back();
    }
    for (const std::string& p : splitPieces(path)) {
        if (p == "..") {
            if (pieces.size() > 1)
                pieces.pop_back();
        } else if (p != ".") {
            pieces.push_back(p);
        }
    }
    std::string out = rooted ? "/" : "";
    for (const std::string& p : pieces) {
        if (!out.empty() && out.back() != '/')
            out.push_back('/');
        out += p;
    }
    return out;
}

} // namespace

SourceStack::SourceStack(SourceList& sources, Source& main) : m_sources(sources) { push(main); }

void SourceStack::push(Source& source)
{
    Cursor c;
    c.begin = source.begin();
    c.end = source.end();
    c.pos = c.begin;
    c.source = &source;
    c.advance();
    m_cursors.push_back(c);
}

Lexer::Lexer(SourceStack& stack, Reporter* reporter) : m_stack(stack), m_reporter(reporter)
{
    if (advance())
        readToken();
}

bool Lexer::atEnd() { return !m_hasToken; }

bool Lexer::next()
{
    m_prevRange = m_range;
    // Most tokens carry no decoded text; swapping two short strings costs more than the token.
    if (m_text.empty()) {
        m_prevText.clear();
    } else {
        m_prevText.swap(m_text);
        m_text.clear();
    }
    m_range = {};
    m_kind = Symbol::undefined;
    m_hasToken = false;
    if (!m_more)
        return false;
    if (m_fastScan && scanFast())
        return true;
    readToken();
    return m_hasToken;
}

// The common tokens, read straight from the bytes of the text on top. It gives up (changing
// nothing) wherever the general path could do anything else: near the end of a text, at an
// include boundary, at non-ASCII bytes, escapes, qualified names, limits and errors.
bool Lexer::scanFast()
{
    if (m_eof || m_chIsMarker || m_markerPending || m_includePending || m_hasPendingInclude ||
        m_mode != Mode::A2L || m_ch >= 0x80)
        return false;
    SourceStack::Cursor& c = m_stack.top();
    const char* const p = m_chPos;
    // Two bytes stay after the byte that ends the token, so the text cannot run out here.
    if (c.end - p < 3 || p < c.begin)
        return false;
    const char* const last = c.end - 2;
    const char* q = p + 1;
    Symbol kind;
    const char* from = p;
    const std::uint8_t first = classOf(p);
    if (first & kWs) {
        while (q < last && (classOf(q) & kWs))
            ++q;
        kind = Symbol::whitespace;
    } else if (first & kIdentStart) {
        // A simple name ends at whitespace; qualified names and arrays take the general path.
        while (q < last && (classOf(q) & kIdent))
            ++q;
        if (q >= last || q - p > MAX_PARTIAL_IDENT || !(classOf(q) & kWs))
            return false;
        kind = Symbol::ident;
    } else if (first & kNumber || *p == '-') {
        if (!(isDigit(m_ch) || m_ch == '-'))
            return false;
        while (q < last && ((classOf(q) & kNumber) || ((*q == '+' || *q == '-') && (q[-1] == 'e' || q[-1] == 'E'))))
            ++q;
        kind = q - p > 1 && p[0] == '0' && p[1] == 'x' ? Symbol::hex : Symbol::decimal;
    } else if (*p == '"') {
        while (q < last && (classOf(q) & kStringPlain))
            ++q;
        // Doubled quotes, escapes and non-ASCII text take the general path.
        if (q >= last || *q != '"' || q[1] == '"')
            return false;
        from = p + 1;
        const char* const close = q;
        ++q;
        if (q >= last)
            return false;
        m_text.assign(from, static_cast<std::size_t>(close - from));
        m_kind = Symbol::string;
        m_range = {from, close};
        from = nullptr;
        kind = Symbol::string;
    } else if (*p == '/') {
        while (q < last && !(classOf(q) & kWs) && static_cast<unsigned char>(*q) < 0x80 &&
               static_cast<unsigned char>(*q) != kMarker)
            ++q;
        if (q >= last || !(classOf(q) & kWs))
            return false;
        const std::string_view word(p + 1, static_cast<std::size_t>(q - p - 1));
        if (word == "begin")
            kind = Symbol::begin;
        else if (word == "end")
            kind = Symbol::end;
        else
            return false;
        from = p + 1;
    } else {
        return false;
    }
    if (q >= last)
        return false;
    // The byte that follows becomes the current character, as the general path leaves it.
    const auto after = static_cast<unsigned char>(*q);
    if (after >= 0x80 || after == kMarker) {
        if (kind == Symbol::string)
            m_text.clear();
        m_range = {};
        return false;
    }
    if (from)
        m_range = {from, q};
    m_kind = kind;
    m_ch = after;
    m_chPos = q;
    m_chEnd = q + 1;
    c.pos = q + 1;
    c.advance();
    m_hasToken = true;
    return true;
}

void Lexer::popExhausted()
{
    auto& cursors = m_stack.cursors();
    while (cursors.size() > 1 && cursors.back().exhausted()) {
        cursors.pop_back();
        SourceStack::Cursor& below = cursors.back();
        if (cursors.size() == 1 && below.exhausted())
            break;
        // Read the marker next and the character under the lookahead again after it.
        below.pos = below.lookPos;
        below.look = kMarker;
        m_markerPending = true;
    }
}

bool Lexer::advance()
{
    if (m_hasPendingInclude)
        pushInclude();
    if (m_stack.cursors().size() > 1)
        popExhausted();
    SourceStack::Cursor& c = m_stack.top();
    if (c.exhausted()) {
        m_ch = 0;
        m_chPos = m_chEnd = c.end;
        m_eof = true;
        m_chIsMarker = false;
        return false;
    }
    m_chIsMarker = m_markerPending && c.look == kMarker;
    m_markerPending = false;
    m_ch = c.look;
    m_chPos = c.lookPos;
    c.advance();
    m_chEnd = c.lookPos;
    m_eof = false;
    if (m_stack.cursors().size() > 1)
        popExhausted();
    return true;
}

template <class Accept>
std::size_t Lexer::takeRun(Accept accept, const char*& from, std::size_t limit)
{
    if (m_hasPendingInclude || m_markerPending || m_eof)
        return 0;
    SourceStack::Cursor& c = m_stack.top();
    const char* const p = c.lookPos;
    const char* q = p;
    const char* const stopAt = static_cast<std::size_t>(c.end - p) > limit ? p + limit : c.end;
    while (q < stopAt) {
        const auto b = static_cast<unsigned char>(*q);
        if (b >= 0x80 || b == kMarker || !accept(b))
            break;
        ++q;
    }
    from = p;
    if (q == p)
        return 0;
    m_ch = static_cast<unsigned char>(q[-1]);
    m_chPos = q - 1;
    m_chEnd = q;
    c.pos = q;
    c.advance();
    m_range.end = q;
    if (m_stack.cursors().size() > 1)
        popExhausted();
    return static_cast<std::size_t>(q - p);
}

void Lexer::setLast()
{
    if (m_range.begin == nullptr) {
        m_range.begin = m_chPos;
        m_range.end = m_chEnd;
        return;
    }
    if (m_chEnd < m_range.begin)
        throw InternalError("SourceView::setLast: invalid range");
    m_range.end = m_chEnd;
}

void Lexer::stop()
{
    auto& cursors = m_stack.cursors();
    cursors.resize(1);
    SourceStack::Cursor& c = cursors.front();
    c.pos = c.end;
    c.look = 0;
    c.lookPos = c.end;
    m_ch = 0;
    m_chPos = m_chEnd = c.end;
    m_eof = true;
    m_chIsMarker = false;
    m_markerPending = false;
    m_includePending = false;
    m_hasPendingInclude = false;
    m_pendingInclude.clear();
}

Location Lexer::here() const { return locate(m_chPos); }

void Lexer::syntaxError(const std::string& text)
{
    const Location loc = here();
    if (!m_reporter)
        throw SyntaxError(loc, text);
    m_reporter->report(Message(text, Code::SyntaxError, loc));
    stop();
}

void Lexer::unexpectedSymbol(Symbol expected)
{
    const Location loc = here();
    const std::string found(m_range.view());
    if (!m_reporter)
        throw UnexpectedSymbolError(loc, expected, m_kind, found);
    m_reporter->report(Message(unexpectedSymbolText(m_kind, found, expected), Code::UnexpectedSymbol, loc));
    stop();
}

void Lexer::illegalIdentifier(const std::string& detail)
{
    const Location loc = here();
    const std::string found(m_range.view());
    if (!m_reporter)
        throw IllegalIdentifierError(loc, found + detail);
    m_reporter->report(Message("Illegal identifier after:" + found + (detail.empty() ? "" : ": " + detail),
                               Code::IllegalIdentifier, loc));
    stop();
}

void Lexer::includeError(int code, const std::string& path)
{
    const Location loc = here();
    if (!m_reporter)
        throw IncludeError(loc, code, path);
    m_reporter->report(Message(includeErrorText(path), code, loc));
    stop();
}

void Lexer::pushInclude()
{
    const std::string path = std::move(m_pendingInclude);
    m_pendingInclude.clear();
    m_hasPendingInclude = false;
    m_range = {};
    m_text.clear();
    const Source* including = m_stack.top().source;
    const std::string resolved = resolveInclude(including->name(), path);
    if (++m_includes > MAX_INCLUDES) {
        syntaxError("Too many included files: \"" + path + "\"");
        return;
    }
    for (const SourceStack::Cursor& c : m_stack.cursors()) {
        if (c.source->name() == resolved) {
            syntaxError("File includes itself: \"" + path + "\"");
            return;
        }
    }
    const auto [source, code] = m_stack.sources().loadByName(resolved);
    if (code != 0 || source == nullptr) {
        includeError(code != 0 ? code : Code::FailedToOpenFile, path);
        return;
    }
    m_stack.push(*source);
}

void Lexer::readToken()
{
    m_hasToken = false;
    // The file of an include path is read before the character that follows the path (that one
    // is read again after the file), so no token starts in the including text and runs on into
    // the included one; an include path that ends the text still pulls its file in.
    while (m_eof || m_hasPendingInclude) {
        if (!m_hasPendingInclude)
            return;
        if (!advance() && !m_hasPendingInclude)
            return;
    }
    if (!m_more)
        return;
    m_hasToken = true;
    if (m_ch == kMarker) {
        m_kind = Symbol::end_include;
        m_range = {m_chPos, m_chPos};
        m_text.clear();
        advance();
        return;
    }
    if (m_includePending) {
        while (!m_eof && isWs(m_ch) && !m_chIsMarker)
            advance();
        readIncludePath();
        return;
    }
    if (isWs(m_ch)) {
        m_kind = Symbol::whitespace;
        const char* from;
        do {
            setLast();
            takeRun(isWs, from);
        } while (advance() && isWs(m_ch));
        return;
    }
    if (m_ch == '/') {
        readLexemeOrComment();
        return;
    }
    if (m_ch == '"') {
        readString(m_mode == Mode::A2L);
        return;
    }
    if (isAlpha(m_ch) || m_ch == '_') {
        readIdentifier();
        return;
    }
    if (isDigit(m_ch) || m_ch == '-') {
        readNumber();
        return;
    }
    switch (m_ch) {
    case '&': m_kind = Symbol::ampersand; break;
    case '(': m_kind = Symbol::lparen; break;
    case ')': m_kind = Symbol::rparen; break;
    case '*': m_kind = Symbol::star; break;
    case '+': m_kind = Symbol::plus; break;
    case ',': m_kind = Symbol::comma; break;
    case '.': m_kind = Symbol::dot; break;
    case ';': m_kind = Symbol::semicolon; break;
    case '=': m_kind = Symbol::equals; break;
    case '[': m_kind = Symbol::lbracket; break;
    case ']': m_kind = Symbol::rbracket; break;
    case '^': m_kind = Symbol::caret; break;
    case '{': m_kind = Symbol::lbrace; break;
    case '|': m_kind = Symbol::pipe; break;
    case '}': m_kind = Symbol::rbrace; break;
    case '~': m_kind = Symbol::tilde; break;
    default: m_kind = Symbol::undefined; break;
    }
    setLast();
    advance();
}

void Lexer::readLexemeOrComment()
{
    if (m_ch != '/')
        throw InternalError("readLexemeOrComment");
    const char* slash = m_chPos;
    if (!advance() || m_chIsMarker) {
        m_kind = Symbol::undefined;
        m_range = {slash, slash + 1};
        return;
    }
    if (isWs(m_ch)) {
        m_kind = Symbol::slash;
        m_range = {slash, slash + 1};
        return;
    }
    // Comments keep their whole text so that writing a description back loses none of them.
    if (m_ch == '/') {
        m_kind = Symbol::line_comment;
        m_range = {slash, slash + 1};
        for (;;) {
            setLast();
            if (m_ch == '\r' || m_ch == '\n') {
                advance();
                break;
            }
            const char* from;
            takeRun([](std::uint32_t c) { return c != '\r' && c != '\n'; }, from);
            if (!advance() || m_chIsMarker)
                break;
        }
        return;
    }
    if (m_ch == '*') {
        m_kind = Symbol::block_comment;
        m_range = {slash, slash + 1};
        for (;;) {
            setLast();
            if (m_ch == '*' && m_stack.top().look == '/') {
                if (advance()) {
                    setLast();
                    advance();
                }
                break;
            }
            const char* from;
            takeRun([](std::uint32_t c) { return c != '*'; }, from);
            if (!advance() || m_chIsMarker)
                break;
        }
        return;
    }
    do {
        setLast();
    } while (advance() && !isWs(m_ch) && !m_chIsMarker);
    if (m_eof) {
        m_kind = Symbol::undefined;
        return;
    }
    const std::string_view word = m_range.view();
    if (word == "begin") {
        m_kind = Symbol::begin;
    } else if (word == "end") {
        m_kind = Symbol::end;
    } else if (word == "include") {
        m_kind = Symbol::include;
        m_includePending = true;
    } else {
        m_kind = Symbol::undefined;
    }
}

void Lexer::readIdentifier()
{
    m_kind = Symbol::ident;
    setLast();
    const char* from;
    if (m_mode == Mode::A2ML) {
        takeRun(isIdentChar, from);
        while (advance() && !m_chIsMarker && isIdentChar(m_ch)) {
            setLast();
            takeRun(isIdentChar, from);
        }
        return;
    }
    int state = 1;
    int part = 1;
    for (;;) {
        // Inside a name part the characters go in one run, never past the part's limit.
        if (state == 1 && part < MAX_PARTIAL_IDENT)
            part += static_cast<int>(takeRun(isIdentChar, from, static_cast<std::size_t>(MAX_PARTIAL_IDENT - part)));
        if (!advance() || isWs(m_ch) || m_chIsMarker)
            break;
        const std::uint32_t c = m_ch;
        int next = -1;
        bool restart = false;
        switch (state) {
        case 0:
            if (isIdentChar(c))
                next = 1;
            break;
        case 1:
            if (c == '.') {
                next = 0;
                restart = true;
            } else if (c == '[') {
                next = 2;
            } else if (isIdentChar(c)) {
                next = 1;
            }
            break;
        case 2:
            if (c == '0')
                next = 4;
            else if (c >= '1' && c <= '9')
                next = 5;
            else if (isAlpha(c) || c == '_')
                next = 3;
            break;
        case 3:
            if (c == ']')
                next = 8;
            else if (isIdentChar(c))
                next = 3;
            break;
        case 4:
            if (c == ']')
                next = 8;
            else if (c == 'x' || c == 'X')
                next = 6;
            else if (isDigit(c))
                next = 4;
            break;
        case 5:
            if (c == ']')
                next = 8;
            else if (isDigit(c))
                next = 5;
            break;
        case 6:
            if (isHexDigit(c))
                next = 7;
            break;
        case 7:
            if (c == ']')
                next = 8;
            else if (isHexDigit(c))
                next = 7;
            break;
        case 8:
            if (c == '.' || c == '[') {
                next = c == '.' ? 0 : 2;
                restart = true;
            }
            break;
        default:
            throw InternalError("Invalid IdentState");
        }
        if (next < 0) {
            illegalIdentifier("");
            return;
        }
        state = next;
        part = restart ? 0 : part + 1;
        if (part > MAX_PARTIAL_IDENT) {
            illegalIdentifier("Partial exceeds MAX_PARTIAL_IDENT (128) chars");
            return;
        }
        setLast();
    }
    if (m_range.end - m_range.begin > MAX_IDENT) {
        illegalIdentifier("Exceeds MAX_IDENT (1024) chars");
        return;
    }
    if (state != 1 && state != 8)
        illegalIdentifier("Invalid array specifier");
}

void Lexer::readNumber()
{
    m_kind = Symbol::decimal;
    setLast();
    const char* from;
    const auto plain = [](std::uint32_t c) { return isDigit(c) || isAlpha(c) || c == '.'; };
    takeRun(plain, from);
    std::uint32_t prev = m_ch;
    while (advance() && !m_chIsMarker &&
           (isDigit(m_ch) || isAlpha(m_ch) || m_ch == '.' ||
            ((m_ch == '+' || m_ch == '-') && (prev == 'e' || prev == 'E')))) {
        setLast();
        takeRun(plain, from);
        prev = m_ch;
    }
    const std::string_view text = m_range.view();
    if (text.size() > 1 && text[0] == '0' && text[1] == 'x')
        m_kind = Symbol::hex;
}

void Lexer::readString(bool escapes)
{
    m_kind = Symbol::string;
    m_text.clear();
    if (!advance()) { // the opening quote
        m_range = {m_chPos, m_chPos};
        return;
    }
    m_range = {m_chPos, m_chPos};
    for (;;) {
        if (m_eof || m_chIsMarker)
            return;
        if (m_ch == '"') {
            if (escapes && m_stack.top().look == '"') {
                setLast();
                advance();
                setLast();
                m_text.push_back('"');
                if (!advance())
                    return;
                continue;
            }
            advance(); // the closing quote
            return;
        }
        if (escapes && m_ch == '\\') {
            setLast();
            if (!advance() || m_chIsMarker)
                return;
            switch (m_ch) {
            case '"': m_text.push_back('"'); break;
            case '\'': m_text.push_back('\''); break;
            case '\\': m_text.push_back('\\'); break;
            case 'n': m_text.push_back('\n'); break;
            case 'r': m_text.push_back('\r'); break;
            case 't': m_text.push_back('\t'); break;
            default: break;
            }
            setLast();
            if (!advance())
                return;
            continue;
        }
        appendUtf8(m_text, m_ch);
        setLast();
        const char* from;
        const std::size_t n = escapes ? takeRun([](std::uint32_t c) { return c != '"' && c != '\\'; }, from)
                                      : takeRun([](std::uint32_t c) { return c != '"'; }, from);
        m_text.append(from, n);
        if (!advance())
            return;
    }
}

void Lexer::readIncludePath()
{
    if (m_eof || m_chIsMarker) {
        syntaxError("Expected a valid include file name or quoted path.");
        return;
    }
    if (m_ch == '"') {
        readString(false);
    } else {
        if (m_ch <= 32 || refusedInPath(m_ch)) {
            syntaxError("Expected a valid include file name or quoted path.");
            return;
        }
        m_text.clear();
        do {
            appendUtf8(m_text, m_ch);
            setLast();
        } while (advance() && !m_chIsMarker && m_ch > 32 && !refusedInPath(m_ch));
    }
    m_kind = Symbol::include_path;
    m_pendingInclude = m_text;
    m_hasPendingInclude = true;
    m_includePending = false;
}

bool isValidIdentifier(std::string_view text)
{
    if (text.empty())
        return false;
    try {
        SourceList sources;
        Source& s = sources.addFromBuffer(text.data(), text.size(), "string");
        SourceStack stack(sources, s);
        LastErrorReporter reporter;
        Lexer lexer(stack, &reporter);
        if (!lexer.atEnd() && lexer.kind() == Symbol::ident) {
            lexer.next();
        } else {
            lexer.clearMoreTokens();
            lexer.unexpectedSymbol(Symbol::ident);
        }
        return lexer.atEnd() && reporter.message().code == 0;
    } catch (const Error&) {
        return false;
    }
}

} // namespace A2L
