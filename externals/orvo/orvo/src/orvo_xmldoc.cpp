#include "orvo/orvo_xmldoc.h"

#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_xmlreference.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace orvo {

XmlDocException::XmlDocException(const String& message) : Exception(message) {}

XmlDocException::XmlDocException(const String& message, const XmlParseResult& result)
    : Exception(message)
    , m_result(result)
{
}

XmlScanHandler::~XmlScanHandler() = default;

namespace {

// Byte classes of the scanner.
enum : std::uint8_t
{
    kNameStart = 1,
    kName = 2,
    kSpace = 4,
    kTextStop = 8,  // ends a plain run of character data
    kValueStop = 16, // ends a plain run of an attribute value
    kProcess = 32,   // a byte that may make a value need the reading pass ('&', white space)
};

struct CharTable
{
    std::uint8_t c[256] = {};
    constexpr CharTable()
    {
        for (int i = 'a'; i <= 'z'; ++i)
            c[i] = kNameStart | kName;
        for (int i = 'A'; i <= 'Z'; ++i)
            c[i] = kNameStart | kName;
        c[int('_')] = c[int(':')] = kNameStart | kName;
        for (int i = '0'; i <= '9'; ++i)
            c[i] = kName;
        c[int('-')] = c[int('.')] = kName;
        c[int(' ')] = c[int('\t')] = c[int('\n')] = c[int('\r')] = kSpace | kProcess;
        c[int('<')] |= kTextStop | kValueStop;
        c[int('&')] |= kTextStop | kValueStop | kProcess;
        c[int(']')] |= kTextStop;
        c[int('"')] |= kValueStop;
        c[int('\'')] |= kValueStop;
    }
};
constexpr CharTable kChars;

inline bool isNameStart(char ch)
{
    return kChars.c[std::uint8_t(ch)] & kNameStart;
}
inline bool isName(char ch)
{
    return kChars.c[std::uint8_t(ch)] & kName;
}
inline bool isSpace(char ch)
{
    return kChars.c[std::uint8_t(ch)] & kSpace;
}

// Past the white space at p. Indentation comes in runs of spaces, taken eight at a time.
inline const char* skipWhite(const char* p, const char* end)
{
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word != 0x2020202020202020ull)
            break;
        p += 8;
    }
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

// Name characters outside ASCII, as XML 1.0 (fifth edition) lists them.
bool isNameStartCode(std::uint32_t c)
{
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool isNameCode(std::uint32_t c)
{
    return isNameStartCode(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The first byte that does not belong to well-formed UTF-8 (overlong forms, surrogates and code
// points above U+10FFFF included), or end.
const char* firstInvalidUtf8(const char* p, const char* end)
{
    while (p < end) {
        if (end - p >= 32) {
            std::uint64_t w[4];
            std::memcpy(w, p, 32);
            if (!((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull)) {
                p += 32;
                continue;
            }
        }
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t high = word & 0x8080808080808080ull;
            if (!high) {
                p += 8;
                continue;
            }
            p += std::countr_zero(high) / 8; // to the first byte that starts a sequence
        }
        const auto b0 = std::uint8_t(*p);
        if (b0 < 0x80) {
            ++p;
            continue;
        }
        int extra;
        std::uint32_t cp;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            cp = b0 & 0x07;
        } else {
            return p;
        }
        if (end - p <= extra)
            return p;
        for (int i = 1; i <= extra; ++i) {
            const auto b = std::uint8_t(p[i]);
            if ((b & 0xC0) != 0x80)
                return p;
            cp = (cp << 6) | (b & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return p;
        p += extra + 1;
    }
    return end;
}

// A code point of a sequence already known to be well-formed.
std::uint32_t decodeValidUtf8(const char* p, int& length)
{
    const auto b0 = std::uint8_t(p[0]);
    if (b0 < 0xE0) {
        length = 2;
        return (std::uint32_t(b0 & 0x1F) << 6) | (std::uint8_t(p[1]) & 0x3F);
    }
    if (b0 < 0xF0) {
        length = 3;
        return (std::uint32_t(b0 & 0x0F) << 12) | (std::uint32_t(std::uint8_t(p[1]) & 0x3F) << 6) |
               (std::uint8_t(p[2]) & 0x3F);
    }
    length = 4;
    return (std::uint32_t(b0 & 0x07) << 18) | (std::uint32_t(std::uint8_t(p[1]) & 0x3F) << 12) |
           (std::uint32_t(std::uint8_t(p[2]) & 0x3F) << 6) | (std::uint8_t(p[3]) & 0x3F);
}

struct ScanFault
{
    const char* where;
    String text;
};

// Whether a text or attribute value needs the unescaping / normalising pass when read: it holds a
// reference, white space at an end, other white space than a space, or two spaces in a row.
inline bool needsProcessing(const char* b, const char* e)
{
    if (b == e)
        return false;
    if (isSpace(*b) || isSpace(e[-1]))
        return true;
    for (const char* p = b; p != e; ++p) {
        if (!(kChars.c[std::uint8_t(*p)] & kProcess))
            continue;
        if (*p != ' ' || p[1] == ' ') // p + 1 < e: the last byte is no space
            return true;
    }
    return false;
}

// The byte-level reader. Iterative: open elements live on a vector, so nesting depth costs heap,
// never stack. H is called with views into the scanned text. Everything it reports is well formed:
// valid UTF-8, one document element, matching end tags (when checked), unique attribute names and
// only references that the readers decode.
template <class H>
class Scanner
{
public:
    Scanner(std::string_view text, H& handler, bool checkEndTags)
        : m_begin(text.data())
        , m_p(text.data())
        , m_end(text.data() + text.size())
        , m_h(handler)
        , m_checkEnd(checkEndTags)
    {
    }

    XmlParseResult run()
    {
        XmlParseResult result;
        try {
            if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
                m_p += 3; // a UTF-8 byte-order mark
            if (const char* bad = firstInvalidUtf8(m_p, m_end); bad != m_end)
                fail(bad, "Invalid UTF-8");
            scan();
        } catch (const ScanFault& fault) {
            result = located(fault.where, fault.text);
        }
        return result;
    }

private:
    XmlParseResult located(const char* where, const String& text) const
    {
        XmlParseResult r;
        r.ok = false;
        r.position = std::size_t(where - m_begin);
        r.line = 1;
        std::uint32_t column = 0;
        for (const char* p = m_begin; p < where && p < m_end; ++p) {
            const auto ch = std::uint8_t(*p);
            if (ch == '\n') {
                ++r.line;
                column = 0;
            } else if (ch != '\r' && (ch & 0xC0) != 0x80) {
                ++column;
            }
        }
        r.column = column + 1;
        r.message = String("Parse Failure: %0 at line %1, column %2").arg(text).arg(r.line).arg(r.column);
        return r;
    }

    [[noreturn]] void fail(const char* where, const String& text)
    {
        throw ScanFault{where, text};
    }
    [[noreturn]] void unexpected(const char* where)
    {
        if (where >= m_end)
            fail(m_end, "Unexpected end of document");
        fail(where, "Unexpected character");
    }

    void skipSpace()
    {
        m_p = skipWhite(m_p, m_end);
    }
    // One name character outside ASCII at m_p (the text is valid UTF-8); advances past it.
    bool wideNameChar(bool start)
    {
        if (m_p >= m_end || std::uint8_t(*m_p) < 0x80)
            return false;
        int length = 0;
        const std::uint32_t c = decodeValidUtf8(m_p, length);
        if (!(start ? isNameStartCode(c) : isNameCode(c)))
            return false;
        m_p += length;
        return true;
    }
    std::string_view name()
    {
        const char* b = m_p;
        if (m_p < m_end && isNameStart(*m_p))
            ++m_p;
        else if (!wideNameChar(true))
            unexpected(m_p);
        for (;;) {
            while (m_p < m_end && isName(*m_p))
                ++m_p;
            if (!wideNameChar(false))
                break;
        }
        return {b, std::size_t(m_p - b)};
    }
    void expect(char ch)
    {
        if (m_p >= m_end || *m_p != ch)
            unexpected(m_p);
        ++m_p;
    }
    const char* find(std::string_view marker, const char* from)
    {
        const std::string_view rest(from, std::size_t(m_end - from));
        const auto at = rest.find(marker);
        if (at == std::string_view::npos)
            fail(m_end, "Unexpected end of document");
        return from + at;
    }
    // Checks the reference at amp ('&') and returns the position after it.
    const char* reference(const char* amp)
    {
        // the references writers use most, without the general reader
        if (m_end - amp >= 6) {
            if (amp[1] == 'l' || amp[1] == 'g') {
                if (amp[2] == 't' && amp[3] == ';')
                    return amp + 4;
            } else if (amp[1] == 'a' && amp[2] == 'm' && amp[3] == 'p' && amp[4] == ';') {
                return amp + 5;
            } else if (amp[1] == 'q' && std::memcmp(amp + 2, "uot;", 4) == 0) {
                return amp + 6;
            }
        }
        std::uint32_t code = 0;
        const char* after = nullptr;
        switch (XmlReadReference(amp + 1, m_end, code, after)) {
        case XmlReferenceFault::None:
            return after;
        case XmlReferenceFault::Malformed:
            fail(amp, "'&' not followed by a reference");
        case XmlReferenceFault::BadCharacter:
            fail(amp, "Character reference to a character a document cannot hold");
        case XmlReferenceFault::Undeclared: {
            const char* semi = static_cast<const char*>(std::memchr(amp, ';', std::size_t(m_end - amp)));
            fail(amp, String("Undeclared entity (%0)").arg(FromUtf8(std::string(amp + 1, semi))));
        }
        }
        return after;
    }

    void scan()
    {
        while (m_p < m_end) {
            if (*m_p != '<') {
                text();
                continue;
            }
            const char* tagStart = m_p++;
            if (m_p >= m_end)
                unexpected(m_p);
            switch (*m_p) {
            case '/':
                ++m_p;
                endTag(tagStart);
                break;
            case '?':
                ++m_p;
                processingInstruction();
                break;
            case '!':
                ++m_p;
                markup();
                break;
            default:
                startTag(tagStart);
                break;
            }
        }
        if (!m_open.empty())
            fail(m_end, "Unclosed element");
    }

    void text()
    {
        const char* const b = m_p;
        const char* p = skipWhite(m_p, m_end);
        const char* const firstInk = p;
        const bool wsOnly = p >= m_end || *p == '<';
        // Whether reading will have to process the text (see needsProcessing), found on the way.
        bool process = p != b;
        while (p < m_end) {
            while (p < m_end && !(kChars.c[std::uint8_t(*p)] & (kTextStop | kSpace)))
                ++p;
            if (p >= m_end || *p == '<')
                break;
            switch (*p) {
            case '&':
                p = reference(p);
                process = true;
                break;
            case ']':
                if (m_end - p >= 3 && p[1] == ']' && p[2] == '>')
                    fail(p, "']]>' in character data");
                ++p;
                break;
            case ' ':
                if (p + 1 >= m_end || p[1] == ' ' || p[1] == '<' || p[1] == '\t' || p[1] == '\n' || p[1] == '\r')
                    process = true;
                ++p;
                break;
            default: // a line end or a tab
                process = true;
                ++p;
                break;
            }
        }
        m_p = p;
        if (m_open.empty()) {
            if (!wsOnly)
                fail(firstInk, "Text outside the document element");
            return;
        }
        m_h.text({b, std::size_t(p - b)}, wsOnly, process);
    }

    void startTag(const char* tagStart)
    {
        if (m_open.empty() && m_rootDone)
            fail(tagStart, "A second document element");
        const std::string_view n = name();
        m_h.startElement(n);
        m_attributes.clear();
        for (;;) {
            const bool spaced = m_p < m_end && isSpace(*m_p);
            skipSpace();
            if (m_p >= m_end)
                unexpected(m_p);
            const char ch = *m_p;
            if (ch == '>') {
                ++m_p;
                m_open.push_back(n);
                m_h.startTagEnd(false);
                return;
            }
            if (ch == '/') {
                ++m_p;
                expect('>');
                if (m_open.empty())
                    m_rootDone = true;
                m_h.startTagEnd(true);
                return;
            }
            if (!spaced)
                unexpected(m_p);
            const char* const attrStart = m_p;
            const std::string_view attrName = name();
            for (const std::string_view seen : m_attributes)
                if (seen == attrName)
                    fail(attrStart, String("Duplicate attribute (%0)").arg(FromUtf8(std::string(attrName))));
            m_attributes.push_back(attrName);
            skipSpace();
            if (m_p < m_end && *m_p == '=') {
                ++m_p;
                skipSpace();
                if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
                    unexpected(m_p);
                const char quote = *m_p++;
                const char* const vb = m_p;
                const char* p = m_p;
                bool process = p < m_end && isSpace(*p);
                for (;;) {
                    while (p < m_end && !(kChars.c[std::uint8_t(*p)] & (kValueStop | kSpace)))
                        ++p;
                    if (p >= m_end)
                        unexpected(p);
                    const char ch = *p;
                    if (ch == quote)
                        break;
                    if (ch == '<')
                        fail(p, "'<' in an attribute value");
                    if (ch == '&') {
                        p = reference(p);
                        process = true;
                        continue;
                    }
                    if (ch == ' ') {
                        if (p + 1 < m_end && (p[1] == ' ' || p[1] == quote))
                            process = true;
                    } else if (ch != '"' && ch != '\'') {
                        process = true; // a line end or a tab
                    }
                    ++p;
                }
                m_p = p + 1;
                m_h.attribute(attrName, {vb, std::size_t(p - vb)}, true, process);
            } else {
                m_h.attribute(attrName, {}, false, false);
                // a valueless attribute must be followed by whitespace or the end of the tag
                if (m_p < m_end && !isSpace(m_p[-1]) && *m_p != '>' && *m_p != '/')
                    unexpected(m_p);
            }
        }
    }

    void endTag(const char* tagStart)
    {
        const std::string_view n = name();
        skipSpace();
        expect('>');
        if (m_open.empty())
            fail(tagStart, String("Too many end tags (%0)").arg(FromUtf8(std::string(n))));
        if (m_checkEnd && m_open.back() != n)
            fail(tagStart, String("End tag does not match start tag (%0)").arg(FromUtf8(std::string(n))));
        m_open.pop_back();
        if (m_open.empty())
            m_rootDone = true;
        m_h.endElement();
    }

    // A target name, then either "?>" or white space and anything up to the first "?>" (quotes
    // included: an instruction is no tag).
    void processingInstruction()
    {
        name();
        if (m_end - m_p >= 2 && m_p[0] == '?' && m_p[1] == '>') {
            m_p += 2;
            return;
        }
        if (m_p < m_end && !isSpace(*m_p))
            unexpected(m_p);
        m_p = find("?>", m_p) + 2;
    }

    void markup()
    {
        if (m_p + 1 < m_end && m_p[0] == '-' && m_p[1] == '-') {
            m_p += 2;
            const char* close = find("--", m_p);
            if (close + 2 >= m_end || close[2] != '>')
                fail(close, "'--' inside a comment");
            if (!m_open.empty())
                m_h.comment({m_p, std::size_t(close - m_p)});
            m_p = close + 3;
            return;
        }
        if (m_p < m_end && *m_p == '[') {
            if (m_end - m_p < 7 || std::memcmp(m_p, "[CDATA[", 7) != 0)
                unexpected(m_p);
            m_p += 7;
            const char* close = find("]]>", m_p);
            if (m_open.empty())
                fail(m_p, "CDATA outside the document element");
            m_h.cdata({m_p, std::size_t(close - m_p)});
            m_p = close + 3;
            return;
        }
        // Other declarations (a document type) are skipped, quoted literals as a whole. An
        // internal subset would declare entities and defaults this reader does not apply.
        if (!m_open.empty() || m_rootDone)
            fail(m_p - 2, "Markup declaration outside the prolog");
        name();
        while (m_p < m_end && *m_p != '>') {
            const char ch = *m_p;
            if (ch == '"' || ch == '\'') {
                const char* close = static_cast<const char*>(std::memchr(m_p + 1, ch, std::size_t(m_end - m_p - 1)));
                if (!close)
                    unexpected(m_end);
                m_p = close + 1;
            } else if (ch == '[') {
                fail(m_p, "DTD not supported");
            } else if (ch == '<') {
                unexpected(m_p);
            } else {
                ++m_p;
            }
        }
        expect('>');
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    H& m_h;
    bool m_checkEnd;
    bool m_rootDone = false;
    std::vector<std::string_view> m_open;
    std::vector<std::string_view> m_attributes; // of the start tag being read
};

// Handlers of the scanner also get, for texts and attribute values, whether reading them will
// need the unescaping and normalising pass.
struct NullHandler
{
    void startElement(std::string_view) {}
    void attribute(std::string_view, std::string_view, bool, bool) {}
    void startTagEnd(bool) {}
    void endElement() {}
    void text(std::string_view, bool, bool) {}
    void cdata(std::string_view) {}
    void comment(std::string_view) {}
};

struct VirtualHandler
{
    XmlScanHandler& h;
    void startElement(std::string_view n)
    {
        h.startElement(n);
    }
    void attribute(std::string_view n, std::string_view v, bool has, bool)
    {
        h.attribute(n, v, has);
    }
    void startTagEnd(bool empty)
    {
        h.startTagEnd(empty);
    }
    void endElement()
    {
        h.endElement();
    }
    void text(std::string_view t, bool ws, bool)
    {
        h.text(t, ws);
    }
    void cdata(std::string_view t)
    {
        h.cdata(t);
    }
    void comment(std::string_view t)
    {
        h.comment(t);
    }
};

constexpr std::size_t kWriteBuffer = 0x8000;

void appendEscapedChar(std::uint32_t ch, std::string& out)
{
    try {
        parsers::EncodeUtf8(ch, out);
    } catch (const parsers::EncodingException&) {
        throw XmlDocException(String("Failed to escape string"));
    }
}

// Decodes one UTF-8 sequence at p; advances p. Throws on malformed input.
std::uint32_t decodeUtf8(const char*& p, const char* e)
{
    const auto fail = [] { throw XmlDocException(String("Failed to read token (invalid UTF-8)")); };
    const auto b0 = std::uint8_t(*p++);
    if (b0 < 0x80)
        return b0;
    int extra = 0;
    std::uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        fail();
    }
    if (e - p < extra)
        fail();
    for (int i = 0; i < extra; ++i) {
        const auto b = std::uint8_t(*p++);
        if ((b & 0xC0) != 0x80)
            fail();
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        fail();
    return cp;
}

// An entity at p (just after '&'): appends its character and advances past ';'. Values of parsed
// documents hold only checked references; stored raw values may hold anything, and a reference
// that does not decode there fails the read.
void decodeEntity(const char*& p, const char* e, std::string& out)
{
    std::uint32_t code = 0;
    const char* after = nullptr;
    if (XmlReadReference(p, e, code, after) != XmlReferenceFault::None)
        throw XmlDocException(String("Failed to unescape token"));
    parsers::EncodeUtf8(code, out);
    p = after;
}

} // namespace

XmlParseResult ScanXml(std::string_view utf8, XmlScanHandler* handler, bool checkEndTags)
{
    if (!handler) {
        NullHandler h;
        return Scanner<NullHandler>(utf8, h, checkEndTags).run();
    }
    VirtualHandler h{*handler};
    return Scanner<VirtualHandler>(utf8, h, checkEndTags).run();
}

// Builds nodes straight from the scanner; names and values stay where they are in the pool.
class XmlDocBuilder
{
public:
    explicit XmlDocBuilder(XmlDoc& doc) : m_doc(doc)
    {
        m_stack.push_back(Open{&doc.m_nodes.at(XmlDoc::kDocument), nullptr});
    }

    void startElement(std::string_view n)
    {
        if (n.size() > 0xFFFF)
            throw ScanFault{n.data(), "Name too long"};
        Open& parent = m_stack.back();
        XmlDoc::NodeId id = 0;
        XmlDoc::NodeTable::Slot& s = m_doc.m_nodes.append(id);
        // everything inside a "pre" keeps its white space, as for nodes added under one
        const bool preserve = m_doc.m_verbatim || (n.size() == 3 && n == "pre") ||
                              (parent.slot->node.flags & XmlDoc::FlagPreserve);
        s.node = XmlDoc::Node{std::uint8_t(XmlNodeKind::Element), std::uint8_t(preserve ? XmlDoc::FlagPreserve : 0),
                              std::uint16_t(n.size()), offset(n), 0, 0, 0};
        s.lastChild = 0;
        link(parent, id, s);
        m_stack.push_back(Open{&s, nullptr});
    }
    void attribute(std::string_view n, std::string_view v, bool has, bool process)
    {
        if (n.size() > 0xFFFF)
            throw ScanFault{n.data(), "Name too long"};
        XmlDoc::Node& owner = m_stack.back().slot->node;
        XmlDoc::NodeId id = 0;
        XmlDoc::NodeTable::Slot& s = m_doc.m_nodes.append(id);
        std::uint8_t flags = m_doc.m_verbatim ? XmlDoc::FlagPreserve : 0;
        if (!has)
            flags |= XmlDoc::FlagValueless;
        else if (process)
            flags |= XmlDoc::FlagProcess;
        // newest first: the writer reverses the list
        s.node = XmlDoc::Node{std::uint8_t(XmlNodeKind::Attribute), flags, std::uint16_t(n.size()), offset(n), owner.attr,
                              has ? std::uint32_t(v.size()) : 0, has ? offset(v) : 0};
        s.lastChild = 0;
        owner.attr = id;
    }
    void startTagEnd(bool empty)
    {
        if (empty)
            m_stack.pop_back();
    }
    void endElement()
    {
        m_stack.pop_back();
    }
    void text(std::string_view t, bool wsOnly, bool process)
    {
        const bool preserve = m_stack.back().slot->node.flags & XmlDoc::FlagPreserve;
        if (wsOnly && !preserve)
            return;
        leaf(XmlNodeKind::Text, t, preserve, process);
    }
    void cdata(std::string_view t)
    {
        leaf(XmlNodeKind::CData, t, false, false);
    }
    void comment(std::string_view t)
    {
        leaf(XmlNodeKind::Comment, t, false, false);
    }

private:
    // An open element (or the document): its slot, and the node of its last child. Slots never
    // move, so the pointers stay good while the document grows.
    struct Open
    {
        XmlDoc::NodeTable::Slot* slot;
        XmlDoc::Node* lastChild;
    };

    void link(Open& parent, XmlDoc::NodeId id, XmlDoc::NodeTable::Slot& child)
    {
        if (parent.lastChild)
            parent.lastChild->next = id;
        else
            parent.slot->node.child = id;
        parent.slot->lastChild = id;
        parent.lastChild = &child.node;
    }
    void leaf(XmlNodeKind kind, std::string_view t, bool preserve, bool process)
    {
        Open& parent = m_stack.back();
        XmlDoc::NodeId id = 0;
        XmlDoc::NodeTable::Slot& s = m_doc.m_nodes.append(id);
        std::uint8_t flags = preserve ? XmlDoc::FlagPreserve : 0;
        if (process)
            flags |= XmlDoc::FlagProcess;
        s.node = XmlDoc::Node{std::uint8_t(kind), flags, 0, offset(t), 0, std::uint32_t(t.size()), 0};
        s.lastChild = 0;
        link(parent, id, s);
    }
    std::uint32_t offset(std::string_view v) const
    {
        return std::uint32_t(v.data() - m_doc.m_pool.data());
    }

    XmlDoc& m_doc;
    std::vector<Open> m_stack;
};

void XmlDoc::NodeTable::grow()
{
    if (m_size >= 0xFFFFFFFFu)
        throw XmlDocException(String("Too many nodes"));
    // Chunks that clear() kept are used again before new ones are made.
    std::size_t chunk = 0;
    std::size_t capacity = 0;
    while (capacity + (std::size_t(1) << (kFirstBits + chunk)) <= m_size)
        capacity += std::size_t(1) << (kFirstBits + chunk++);
    if (chunk == m_chunks.size())
        m_chunks.push_back(std::make_unique_for_overwrite<Slot[]>(std::size_t(1) << (kFirstBits + chunk)));
    m_next = m_chunks[chunk].get();
    m_free = std::size_t(1) << (kFirstBits + chunk);
}

void XmlDoc::NodeTable::clear()
{
    // a few small chunks stay for the next document; large ones go back to the heap
    if (m_chunks.size() > 4)
        m_chunks.resize(4);
    m_size = 0;
    m_next = nullptr;
    m_free = 0;
}

XmlDoc::XmlDoc()
{
    clear();
}

void XmlDoc::clear()
{
    m_nodes.clear();
    m_pool.clear();
    newNode(XmlNodeKind::Document);
}

XmlDoc::NodeId XmlDoc::newNode(XmlNodeKind kind)
{
    NodeId id = 0;
    m_nodes.append(id) = NodeTable::Slot{Node{std::uint8_t(kind), 0, 0, 0, 0, 0, 0}, 0};
    return id;
}

void XmlDoc::link(NodeId parent, NodeId child)
{
    NodeId& lastChild = m_nodes.at(parent).lastChild;
    const NodeId last = lastChild;
    if (last)
        m_nodes[last].next = child;
    else
        m_nodes[parent].child = child;
    lastChild = child;
}

std::uint32_t XmlDoc::store(std::string_view bytes)
{
    if (m_pool.size() + bytes.size() > 0xFFFFFFFFu)
        throw XmlDocException(String("XML document too large"));
    const auto at = std::uint32_t(m_pool.size());
    m_pool.insert(m_pool.end(), bytes.begin(), bytes.end());
    return at;
}

XmlParseResult XmlDoc::parse(std::string_view utf8)
{
    clear();
    if (utf8.size() >= 0xFFFFFFFFu) {
        XmlParseResult r;
        r.ok = false;
        r.message = "Parse Failure: document too large";
        return r;
    }
    m_pool.assign(utf8.begin(), utf8.end());
    XmlDocBuilder builder(*this);
    XmlParseResult r = Scanner<XmlDocBuilder>({m_pool.data(), m_pool.size()}, builder, true).run();
    // The nodes built so far stay; the pool keeps the text they point into.
    return r;
}

XmlParseResult XmlDoc::parse(const String& text)
{
    return parse(std::string_view(ToUtf8(text)));
}

XmlParseResult XmlDoc::parse(TStream& stream)
{
    const std::int64_t left = stream.remaining();
    std::string bytes(std::size_t(left > 0 ? left : 0), '\0');
    if (!bytes.empty())
        stream.read(bytes.data(), bytes.size());
    return parse(std::string_view(bytes));
}

XmlParseResult XmlDoc::parseFile(const String& path)
{
    TFileStream file(path, 0x15);
    const std::int64_t left = file.remaining();
    std::string bytes(std::size_t(left > 0 ? left : 0), '\0');
    if (!bytes.empty())
        file.read(bytes.data(), bytes.size());
    std::string_view view(bytes);
    const auto starts = [&](std::string_view mark) { return view.substr(0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF"))
        view.remove_prefix(3);
    else if (starts(std::string_view("\x00\x00\xFE\xFF", 4)) || starts("\xFF\xFE") || starts("\xFE\xFF"))
        throw XmlDocException(String("Unsupported character encoding in file \"%0\"").arg(path));
    return parse(view);
}

XmlDoc::NodeId XmlDoc::addChild(NodeId parent, XmlNodeKind kind)
{
    const auto pk = this->kind(parent);
    if (pk != XmlNodeKind::Document && pk != XmlNodeKind::Element)
        throw XmlDocException(String("Cannot add child to non element / document nodes"));
    const bool preserve = m_verbatim || (m_nodes[parent].flags & FlagPreserve);
    const NodeId id = newNode(kind);
    if (preserve && kind != XmlNodeKind::Attribute)
        m_nodes[id].flags |= FlagPreserve;
    link(parent, id);
    return id;
}

XmlDoc::NodeId XmlDoc::addAttribute(NodeId owner)
{
    const auto ok = kind(owner);
    if (ok != XmlNodeKind::Document && ok != XmlNodeKind::Element && ok != XmlNodeKind::ProcessingInstruction)
        throw XmlDocException(String("Cannot add child to non element / document / processing instruction nodes"));
    const NodeId id = newNode(XmlNodeKind::Attribute);
    m_nodes[id].flags = FlagValueless | (m_verbatim ? FlagPreserve : 0);
    m_nodes[id].next = m_nodes[owner].attr;
    m_nodes[owner].attr = id;
    return id;
}

void XmlDoc::setName(NodeId node, const String& name)
{
    setName(node, std::string_view(ToUtf8(name)));
}

void XmlDoc::setName(NodeId node, std::string_view utf8)
{
    if (utf8.size() > 0xFFFF)
        throw XmlDocException(String("Name too long"));
    const auto at = store(utf8);
    m_nodes[node].nameOffset = at;
    m_nodes[node].nameLength = std::uint16_t(utf8.size());
    // as the reader marks it, so that a written "pre" reads back with the same white space
    if (kind(node) == XmlNodeKind::Element && utf8 == "pre")
        m_nodes[node].flags |= FlagPreserve;
}

void XmlDoc::storeValue(NodeId node, std::string_view bytes, bool process)
{
    const auto at = store(bytes);
    Node& n = m_nodes[node];
    switch (XmlNodeKind(n.kind)) {
    case XmlNodeKind::Attribute:
        n.attr = at;
        n.child = std::uint32_t(bytes.size());
        n.flags &= std::uint8_t(~FlagValueless);
        break;
    case XmlNodeKind::Text:
    case XmlNodeKind::CData:
    case XmlNodeKind::Comment:
        n.nameOffset = at;
        n.child = std::uint32_t(bytes.size());
        break;
    default:
        throw XmlDocException(String("Cannot set a value on this node"));
    }
    if (process)
        n.flags |= FlagProcess;
    else
        n.flags &= std::uint8_t(~FlagProcess);
}

void XmlDoc::setValue(NodeId node, const String& value)
{
    const auto k = kind(node);
    std::string out;
    out.reserve(value.length() + 8);
    if (k == XmlNodeKind::CData || k == XmlNodeKind::Comment) {
        for (const wchar_t ch : value)
            appendEscapedChar(std::uint32_t(ch), out);
        setValue(node, std::string_view(out));
        return;
    }
    const bool attr = k == XmlNodeKind::Attribute;
    const bool preserve = (m_nodes[node].flags & FlagPreserve) || m_verbatim;
    bool escaped = false;
    std::size_t spaceRun = 0;
    const std::size_t n = value.length();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ch = std::uint32_t(value[i]);
        if (ch != ' ')
            spaceRun = 0;
        switch (ch) {
        case '&': out += "&amp;"; escaped = true; continue;
        case '<': out += "&lt;"; escaped = true; continue;
        case '>': out += "&gt;"; escaped = true; continue;
        case '"':
            if (attr) { out += "&quot;"; escaped = true; continue; }
            break;
        case '\'':
            if (attr) { out += "&apos;"; escaped = true; continue; }
            break;
        case '\t':
        case '\n':
        case '\r':
            if (!preserve) {
                out += ch == '\t' ? "&#x9;" : ch == '\n' ? "&#xA;" : "&#xD;";
                escaped = true;
                continue;
            }
            break;
        case ' ':
            if (!preserve) {
                ++spaceRun;
                // a plain space at either end would be dropped by normalisation
                const bool edge = i == 0 || (i + 1 == n && spaceRun % 2 == 1);
                if (edge) {
                    out += "&#x20;";
                    escaped = true;
                    continue;
                }
                if (spaceRun % 2 == 0) {
                    out += "&nbsp;";
                    escaped = true;
                    continue;
                }
            }
            break;
        default:
            break;
        }
        appendEscapedChar(ch, out);
    }
    storeValue(node, out, escaped);
}

void XmlDoc::setValue(NodeId node, std::string_view utf8)
{
    if (kind(node) == XmlNodeKind::CData) {
        std::string out;
        std::size_t from = 0;
        for (;;) {
            const auto at = utf8.find("]]>", from);
            if (at == std::string_view::npos)
                break;
            out.append(utf8.substr(from, at - from)).append("]]]]><![CDATA[>");
            from = at + 3;
        }
        out.append(utf8.substr(from));
        storeValue(node, out, false);
        return;
    }
    if (kind(node) == XmlNodeKind::Comment) {
        // "--" may not appear in a comment, nor a "-" before its end: a space goes between.
        std::string out;
        out.reserve(utf8.size());
        for (const char ch : utf8) {
            if (ch == '-' && !out.empty() && out.back() == '-')
                out += ' ';
            out += ch;
        }
        if (!out.empty() && out.back() == '-')
            out += ' ';
        storeValue(node, out, false);
        return;
    }
    setValue(node, FromUtf8(std::string(utf8)));
}

void XmlDoc::setRawValue(NodeId node, std::string_view bytes)
{
    storeValue(node, bytes, needsProcessing(bytes.data(), bytes.data() + bytes.size()));
}

void XmlDoc::setAttributeValue(NodeId attribute, std::uint32_t offset, std::uint32_t length)
{
    if (kind(attribute) != XmlNodeKind::Attribute)
        throw XmlDocException(String("Cannot set attribute value on non-attribute node"));
    if (std::uint64_t(offset) + length > m_pool.size())
        throw XmlDocException(String("Attribute value outside the text pool"));
    Node& n = m_nodes[attribute];
    n.attr = offset;
    n.child = length;
    n.flags &= std::uint8_t(~FlagValueless);
}

XmlDoc::NodeId XmlDoc::firstChild(NodeId node) const
{
    const auto k = kind(node);
    if (k == XmlNodeKind::Element || k == XmlNodeKind::Document || k == XmlNodeKind::ProcessingInstruction)
        return m_nodes[node].child;
    return kNone;
}

XmlDoc::NodeId XmlDoc::firstAttribute(NodeId node) const
{
    const auto k = kind(node);
    if (k == XmlNodeKind::Element || k == XmlNodeKind::Document || k == XmlNodeKind::ProcessingInstruction)
        return m_nodes[node].attr;
    return kNone;
}

XmlDoc::NodeId XmlDoc::findAttribute(NodeId element, std::string_view name) const
{
    NodeId found = kNone;
    // newest first in the list: the oldest of a name is the one a reader expects
    for (NodeId a = firstAttribute(element); a; a = m_nodes[a].next)
        if (nameView(a) == name)
            found = a;
    return found;
}

XmlDoc::NodeId XmlDoc::findChild(NodeId element, std::string_view name) const
{
    for (NodeId c = firstChild(element); c; c = m_nodes[c].next)
        if (kind(c) == XmlNodeKind::Element && nameView(c) == name)
            return c;
    return kNone;
}

std::string_view XmlDoc::nameView(NodeId node) const
{
    const Node& n = m_nodes[node];
    const auto k = XmlNodeKind(n.kind);
    if (k == XmlNodeKind::Text || k == XmlNodeKind::CData || k == XmlNodeKind::Comment || k == XmlNodeKind::Document)
        return {};
    return {m_pool.data() + n.nameOffset, n.nameLength};
}

String XmlDoc::name(NodeId node) const
{
    return FromUtf8(std::string(nameView(node)));
}

std::string_view XmlDoc::valueBytes(NodeId node) const
{
    const Node& n = m_nodes[node];
    switch (XmlNodeKind(n.kind)) {
    case XmlNodeKind::Attribute:
        if (n.flags & FlagValueless)
            return {};
        return {m_pool.data() + n.attr, n.child};
    case XmlNodeKind::Text:
    case XmlNodeKind::CData:
    case XmlNodeKind::Comment:
        return {m_pool.data() + n.nameOffset, n.child};
    default:
        return {};
    }
}

std::string_view XmlDoc::rawValue(NodeId node) const
{
    return valueBytes(node);
}

std::string XmlDoc::valueUtf8(NodeId node) const
{
    const std::string_view raw = valueBytes(node);
    const Node& n = m_nodes[node];
    if (!(n.flags & FlagProcess))
        return std::string(raw);
    const bool normalise = !(n.flags & FlagPreserve) && !m_verbatim;
    std::string out;
    out.reserve(raw.size());
    bool pendingSpace = false;
    const char* p = raw.data();
    const char* e = p + raw.size();
    while (p < e) {
        const char ch = *p;
        if (normalise && isSpace(ch)) {
            pendingSpace = !out.empty();
            ++p;
            continue;
        }
        if (pendingSpace) {
            out += ' ';
            pendingSpace = false;
        }
        if (ch == '&') {
            ++p;
            decodeEntity(p, e, out);
            continue;
        }
        const char* start = p;
        decodeUtf8(p, e);
        out.append(start, std::size_t(p - start));
    }
    return out;
}

String XmlDoc::value(NodeId node) const
{
    return FromUtf8(valueUtf8(node));
}

void XmlDoc::copySubtree(NodeId targetNode, const XmlDoc& source, NodeId sourceNode)
{
    struct Step
    {
        NodeId from;
        NodeId to;
    };
    std::vector<Step> work{{sourceNode, targetNode}};
    std::vector<NodeId> attrs;
    while (!work.empty()) {
        const Step s = work.back();
        work.pop_back();
        attrs.clear();
        for (NodeId a = source.firstAttribute(s.from); a; a = source.m_nodes[a].next)
            attrs.push_back(a);
        for (auto it = attrs.rbegin(); it != attrs.rend(); ++it) {
            const NodeId a = addAttribute(s.to);
            setName(a, source.nameView(*it));
            const Node& src = source.m_nodes[*it];
            if (!(src.flags & FlagValueless))
                storeValue(a, source.valueBytes(*it), src.flags & FlagProcess);
            m_nodes[a].flags = src.flags;
        }
        std::vector<Step> children;
        for (NodeId c = source.firstChild(s.from); c; c = source.m_nodes[c].next) {
            const Node src = source.m_nodes[c];
            const NodeId id = newNode(XmlNodeKind(src.kind));
            link(s.to, id);
            if (XmlNodeKind(src.kind) == XmlNodeKind::Element) {
                setName(id, source.nameView(c));
                children.push_back({c, id});
            } else {
                storeValue(id, source.valueBytes(c), src.flags & FlagProcess);
            }
            m_nodes[id].flags = src.flags;
        }
        // children are linked already, so their own content may be filled in any order
        work.insert(work.end(), children.begin(), children.end());
    }
}

void XmlDoc::writeTo(std::string& out, TStream* stream, const WriteOptions& o) const
{
    const auto spill = [&] {
        if (stream && out.size() >= kWriteBuffer) {
            stream->write(out.data(), out.size());
            out.clear();
        }
    };
    // Inside an element that keeps its whitespace nothing is indented: added white space would
    // become part of its values.
    bool pretty = o.pretty;
    std::size_t indent = 0;
    const auto putIndent = [&] {
        if (pretty)
            out.append(indent, o.indentChar);
    };
    if (o.declaration) {
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
        if (pretty)
            out += '\n';
    }
    struct Frame
    {
        NodeId element; // whose end tag is pending
        NodeId next;    // next child to write
        bool outerPretty;
    };
    std::vector<Frame> stack;
    std::vector<NodeId> attrs;
    NodeId node = firstChild(kDocument);
    for (;;) {
        while (!node) {
            if (stack.empty()) {
                if (stream && !out.empty()) {
                    stream->write(out.data(), out.size());
                    out.clear();
                }
                return;
            }
            const Frame f = stack.back();
            stack.pop_back();
            if (pretty)
                indent -= std::min<std::size_t>(indent, o.indentCount);
            putIndent();
            out += "</";
            out.append(nameView(f.element));
            out += '>';
            pretty = f.outerPretty;
            if (pretty)
                out += '\n';
            node = f.next;
        }
        spill();
        const Node& n = m_nodes[node];
        const NodeId next = n.next;
        switch (XmlNodeKind(n.kind)) {
        case XmlNodeKind::Element: {
            putIndent();
            out += '<';
            out.append(nameView(node));
            attrs.clear();
            for (NodeId a = n.attr; a; a = m_nodes[a].next)
                attrs.push_back(a);
            for (auto it = attrs.rbegin(); it != attrs.rend(); ++it) {
                out += ' ';
                out.append(nameView(*it));
                if (hasValue(*it)) {
                    out += "=\"";
                    // a value read from single quotes may hold double quotes
                    const std::string_view v = valueBytes(*it);
                    if (v.find('"') == std::string_view::npos) {
                        out.append(v);
                    } else {
                        for (const char ch : v) {
                            if (ch == '"')
                                out += "&quot;";
                            else
                                out += ch;
                        }
                    }
                    out += '"';
                }
            }
            const NodeId first = n.child;
            if (!first) {
                out += "/>";
                if (pretty)
                    out += '\n';
                node = next;
                break;
            }
            out += '>';
            const bool innerPretty = pretty && !(n.flags & FlagPreserve);
            if (kind(first) == XmlNodeKind::Text && !m_nodes[first].next) {
                const std::string_view t = valueBytes(first);
                out.append(t);
                if (innerPretty && o.indentCount && !t.empty() && t.back() == '\n')
                    putIndent();
                out += "</";
                out.append(nameView(node));
                out += '>';
                if (pretty)
                    out += '\n';
                node = next;
                break;
            }
            if (innerPretty) {
                out += '\n';
                indent += o.indentCount;
            }
            stack.push_back({node, next, pretty});
            pretty = innerPretty;
            node = first;
            break;
        }
        case XmlNodeKind::Text:
            out.append(valueBytes(node));
            node = next;
            break;
        case XmlNodeKind::CData:
            putIndent();
            out += "<![CDATA[";
            out.append(valueBytes(node));
            out += "]]>";
            if (pretty)
                out += '\n';
            node = next;
            break;
        case XmlNodeKind::Comment:
            putIndent();
            out += "<!--";
            out.append(valueBytes(node));
            out += "-->";
            if (pretty)
                out += '\n';
            node = next;
            break;
        default:
            node = next;
            break;
        }
    }
}

void XmlDoc::write(TStream& stream, const WriteOptions& options) const
{
    std::string out;
    out.reserve(kWriteBuffer + 0x1000);
    writeTo(out, &stream, options);
}

std::string XmlDoc::toUtf8(const WriteOptions& options) const
{
    std::string out;
    writeTo(out, nullptr, options);
    return out;
}

XmlDocCursor::XmlDocCursor()
{
    m_frames.emplace_back();
}

XmlDocCursor::XmlDocCursor(const XmlDoc* doc) : m_doc(doc)
{
    m_frames.emplace_back();
}

void XmlDocCursor::reset(const XmlDoc* doc)
{
    m_doc = doc;
    m_frames.clear();
    m_frames.emplace_back();
}

void XmlDocCursor::push(NodeId node)
{
    Frame f;
    f.node = node;
    m_frames.push_back(std::move(f));
}

bool XmlDocCursor::pop()
{
    if (m_frames.size() <= 1)
        return false;
    m_frames.pop_back();
    return true;
}

bool XmlDocCursor::enter(NodeId child)
{
    if (!child)
        return false;
    push(child);
    return true;
}

bool XmlDocCursor::enterChild(std::string_view name)
{
    Frame& f = m_frames.back();
    auto it = std::find_if(f.byName.begin(), f.byName.end(), [&](const auto& e) { return e.first == name; });
    NodeId c = (it != f.byName.end()) ? m_doc->nextSibling(it->second) : m_doc->firstChild(f.node);
    for (; c; c = m_doc->nextSibling(c))
        if (m_doc->kind(c) == XmlNodeKind::Element && m_doc->nameView(c) == name)
            break;
    if (!c)
        return false;
    if (it != f.byName.end())
        it->second = c;
    else
        f.byName.emplace_back(std::string(name), c);
    return enter(c);
}

bool XmlDocCursor::enterFirstChild()
{
    Frame& f = m_frames.back();
    const NodeId c = m_doc->firstChild(f.node);
    f.lastChild = c;
    f.entered = c != 0;
    return enter(c);
}

bool XmlDocCursor::enterNextChild()
{
    Frame& f = m_frames.back();
    const NodeId c = f.entered ? m_doc->nextSibling(f.lastChild) : m_doc->firstChild(f.node);
    if (!c)
        return false;
    f.lastChild = c;
    f.entered = true;
    return enter(c);
}

bool XmlDocCursor::enterFirstCData()
{
    for (NodeId c = m_doc->firstChild(current()); c; c = m_doc->nextSibling(c))
        if (m_doc->kind(c) == XmlNodeKind::CData)
            return enter(c);
    return false;
}

bool XmlDocCursor::enterNextSibling()
{
    if (m_frames.size() <= 1)
        return false;
    const NodeId s = m_doc->nextSibling(current());
    if (!s)
        return false;
    m_frames.back() = Frame{};
    m_frames.back().node = s;
    return true;
}

} // namespace orvo
