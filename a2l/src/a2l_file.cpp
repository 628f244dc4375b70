#include "a2l/a2l_file.h"

#include "a2l/a2l_lexer.h"
#include "a2l/a2l_parsecontext.h"

namespace A2L {

namespace {

// The first pass: every token into the list, checking that blocks close with their own name.
class TokenListBuilder {
public:
    TokenListBuilder(Lexer& lexer, TokenList& tokens) : m_lexer(lexer), m_tokens(tokens) {}

    bool ok() const { return m_ok; }

    void level(int depth)
    {
        while (!m_lexer.atEnd()) {
            if (m_lexer.kind() == Symbol::end)
                return;
            const bool isBegin = m_lexer.kind() == Symbol::begin;
            add();
            if (isBegin)
                block(depth);
        }
    }

private:
    void add()
    {
        const Symbol kind = m_lexer.kind();
        const SourceView& r = m_lexer.range();
        // Decoded texts are kept only where they differ from the source bytes.
        if (m_lexer.hasText() && m_lexer.text() != r.view())
            m_tokens.append(kind, r.begin, r.end, std::string_view(m_lexer.text()));
        else
            m_tokens.append(kind, r.begin, r.end);
        m_lexer.next();
    }

    bool expectIdent()
    {
        if (!m_lexer.atEnd() && (m_lexer.kind() == Symbol::whitespace || m_lexer.kind() == Symbol::block_comment ||
                                 m_lexer.kind() == Symbol::line_comment))
            add();
        if (!m_lexer.atEnd() && m_lexer.kind() == Symbol::ident)
            return true;
        m_lexer.clearMoreTokens();
        m_lexer.unexpectedSymbol(Symbol::ident);
        return false;
    }

    void block(int depth)
    {
        // A block without its name fails the check too, so the parse result says so.
        if (!expectIdent()) {
            m_ok = false;
            return;
        }
        // Names point into the source texts, which live as long as the file.
        const std::string_view name = m_lexer.range().view();
        add();
        if (depth + 1 > File::MAX_BLOCK_DEPTH) {
            m_ok = false;
            m_lexer.syntaxError("Blocks nested deeper than " + std::to_string(File::MAX_BLOCK_DEPTH) +
                                " levels");
            return;
        }
        const Lexer::Mode mode = m_lexer.mode();
        if (name == "A2ML")
            m_lexer.setMode(Lexer::Mode::A2ML);
        try {
            level(depth + 1);
        } catch (...) {
            m_lexer.setMode(mode);
            throw;
        }
        m_lexer.setMode(mode);
        if (m_lexer.atEnd() || m_lexer.kind() != Symbol::end) {
            m_ok = false;
            m_lexer.clearMoreTokens();
            m_lexer.unexpectedSymbol(Symbol::end);
            return;
        }
        add();
        if (!expectIdent()) {
            m_ok = false;
            return;
        }
        const std::string_view found = m_lexer.range().view();
        if (found != name) {
            m_ok = false;
            m_lexer.syntaxError("End of block mismatch \"" + std::string(found) + "\", expected \"" +
                                std::string(name) + "\"");
            return;
        }
        add();
    }

    Lexer& m_lexer;
    TokenList& m_tokens;
    bool m_ok = true;
};

std::string detectLineEnding(const TokenList& tokens)
{
    for (const Token* t = tokens.first(); t; t = t->next()) {
        if (t->kind() != Symbol::whitespace)
            continue;
        const std::string_view text = t->text();
        const auto cr = text.find('\r');
        const auto lf = text.find('\n');
        if (cr == std::string_view::npos && lf == std::string_view::npos)
            continue;
        if (cr == std::string_view::npos)
            return "\n";
        return lf == cr + 1 ? "\r\n" : "\r";
    }
    return "\n";
}

void appendQuoted(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (char ch : text) {
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out.push_back(ch); break;
        }
    }
    out.push_back('"');
}

} // namespace

File::File()
    : Node(nullptr, plainKind(kKind)), ASAP2_VERSION(this), A2ML_VERSION(this), PROJECT(this)
{
}

File::~File() = default;

Object* File::child(std::uint32_t index)
{
    switch (index) {
    case 0x80000000u: return &ASAP2_VERSION;
    case 0x80000001u: return &A2ML_VERSION;
    case 0x80000002u: return &PROJECT;
    default: return nullptr;
    }
}

int File::parseFile(const std::string& name)
{
    m_tokens.clear();
    m_tokens.sources().clear();
    const auto [source, code] = m_tokens.sources().loadByName(name);
    if (code != 0) {
        m_tokens.reporter()->report(Message(name, code, Location{}));
        return code;
    }
    return parse();
}

int File::parseBuffer(const std::string& name, const char* bytes, std::size_t size)
{
    m_tokens.clear();
    m_tokens.sources().clear();
    if (size >= (std::size_t(1) << 32)) { // token lengths are 32 bits
        m_tokens.reporter()->report(Message(name, Code::FailedToReadFile, Location{}));
        return Code::FailedToReadFile;
    }
    m_tokens.sources().addFromBuffer(bytes, size, name);
    return parse();
}

int File::parse()
{
    SourceStack stack(m_tokens.sources(), m_tokens.sources()[0]);
    Lexer lexer(stack, nullptr);
    lexer.setReporter(m_tokens.reporter());
    m_tokens.clear();
    TokenListBuilder builder(lexer, m_tokens);
    builder.level(0);
    // A stray end keyword stops the list unread; the rest of the main text is kept as one token
    // so that writing the description back loses none of it.
    const Source& main = m_tokens.sources()[0];
    if (builder.ok() && !lexer.atEnd() && lexer.range().begin && main.contains(lexer.range().begin)) {
        const char* from = lexer.range().begin - (lexer.kind() == Symbol::end ? 1 : 0);
        if (from >= main.begin())
            m_tokens.append(Symbol::undefined, from, main.end());
    }
    if (!builder.ok())
        return Code::SyntaxError;
    m_tokens.setLineEnding(detectLineEnding(m_tokens));
    ParseContext context(m_tokens, m_tokens.first());
    const Arena::Scope scope(m_arena);
    parse(context);
    return context.status();
}

void File::parse(ParseContext& context)
{
    static const std::string_view names[] = {"A2ML_VERSION", "ASAP2_VERSION", "PROJECT"};
    while (context.current()) {
        const int entry = indexIn(names, 3, context.peekBlockName());
        if (entry < 0)
            return;
        Token* const before = context.current();
        switch (entry) {
        case 0: A2ML_VERSION.parse(context); break;
        case 1: ASAP2_VERSION.parse(context); break;
        default: PROJECT.parse(context); break;
        }
        if (context.current() == before)
            return;
    }
}

void File::write(ParseContext& context)
{
    ASAP2_VERSION.write(context);
    A2ML_VERSION.write(context);
    PROJECT.write(context);
}

std::string File::writeText(const std::string& indentUnit)
{
    ParseContext context(m_tokens, m_tokens.first());
    context.setIndentation(m_tokens.lineEnding(), indentUnit);
    context.setSeparator(0);
    write(context);
    return renderTokens(m_tokens);
}

std::string renderTokens(const TokenList& tokens)
{
    std::string out;
    int depth = 0; // inside included texts
    for (const Token* t = tokens.first(); t; t = t->next()) {
        const Symbol k = t->kind();
        if (k == Symbol::end_include) {
            if (depth > 0)
                --depth;
            continue;
        }
        if (depth > 0) {
            if (k == Symbol::include_path)
                ++depth;
            continue;
        }
        switch (k) {
        case Symbol::begin: out += "/begin"; break;
        case Symbol::end: out += "/end"; break;
        case Symbol::include: out += "/include"; break;
        case Symbol::include_path: {
            const bool quoted = t->hasSource() && t->begin()[-1] == '"';
            // The whitespace between the keyword and the path makes no token of its own.
            const Token* keyword = t->previous();
            if (keyword && keyword->kind() == Symbol::include && keyword->hasSource() && t->hasSource()) {
                const char* from = keyword->end();
                const char* to = t->begin() - (quoted ? 1 : 0);
                if (from <= to && to - from < 4096)
                    out.append(from, to);
            }
            if (quoted) {
                out.push_back('"');
                out.append(t->begin(), t->end());
                out.push_back('"');
            } else {
                out += t->text();
            }
            // The character after the path was taken with the include; it is in the main text.
            const char* after = t->hasSource() ? t->end() + (quoted ? 1 : 0) : nullptr;
            if (after && after < tokens.sources()[0].end() && tokens.sources()[0].contains(after))
                out.push_back(*after);
            ++depth;
            break;
        }
        case Symbol::string:
            if (t->hasSource() && !t->replaced()) {
                out.push_back('"');
                out.append(t->begin(), t->end());
                out.push_back('"');
            } else {
                appendQuoted(out, t->text());
            }
            break;
        case Symbol::slash: out += "/"; break;
        default:
            if (t->hasSource() || !t->text().empty())
                out += t->text();
            else
                out += to_string(k);
            break;
        }
    }
    return out;
}

} // namespace A2L
