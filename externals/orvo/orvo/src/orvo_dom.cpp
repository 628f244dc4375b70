#include "orvo/orvo_dom.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_entities.h"
#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_xmldoc.h"
#include "orvo/orvo_xmlreference.h"

#include <algorithm>
#include <ostream>

namespace orvo {

DomXmlException::DomXmlException(std::uint32_t line, std::uint32_t column)
    : Exception(String("Parse failed at line: %0, column: %1").arg(line).arg(column))
{
}

// ---------------------------------------------------------------------------------------------
// Nodes

DomNode::~DomNode() = default;

std::unique_ptr<DomNode> DomNode::clone() const
{
    return shallowClone();
}

void DomNode::clear()
{
    m_text.clear();
}

String DomNode::attribute(const String&, bool& found) const
{
    found = false;
    return String();
}

void DomNode::serialize(Archive&) const {}

void DomNode::serializeChildren(Archive&) const {}

DomComposite::~DomComposite()
{
    // Flatten the subtree first, so destroying a deep tree never recurses.
    std::vector<std::unique_ptr<DomNode>> work = std::move(m_children);
    while (!work.empty()) {
        std::unique_ptr<DomNode> n = std::move(work.back());
        work.pop_back();
        if (DomComposite* c = n->asComposite()) {
            for (auto& child : c->m_children)
                work.push_back(std::move(child));
            c->m_children.clear();
        }
    }
}

std::unique_ptr<DomNode> DomComposite::clone() const
{
    std::unique_ptr<DomNode> top = shallowClone();
    std::vector<std::pair<const DomComposite*, DomComposite*>> work{{this, top->asComposite()}};
    while (!work.empty()) {
        const auto [from, to] = work.back();
        work.pop_back();
        for (const auto& child : from->m_children) {
            DomNode* copy = to->append(child->shallowClone());
            if (const DomComposite* c = child->asComposite())
                work.emplace_back(c, copy->asComposite());
        }
    }
    return top;
}

void DomComposite::clear()
{
    DomRoot doomed; // its destructor takes the subtree apart without recursion
    static_cast<DomComposite&>(doomed).m_children = std::move(m_children);
    m_children.clear();
}

DomNode* DomComposite::append(std::unique_ptr<DomNode> child)
{
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void DomComposite::serializeChildren(Archive& archive) const
{
    for (const auto& child : m_children)
        child->serialize(archive);
}

void DomRoot::serialize(Archive& archive) const
{
    serializeChildren(archive);
}

std::unique_ptr<DomNode> DomRoot::shallowClone() const
{
    return std::make_unique<DomRoot>();
}

String DomElement::attribute(const String& name, bool& found) const
{
    for (const auto& a : m_attributes)
        if (a.first == name) {
            found = true;
            return a.second;
        }
    found = false;
    return String();
}

void DomElement::serialize(Archive& archive) const
{
    ArchiveElementScope scope(archive, m_name);
    if (!scope.isOpen())
        return;
    for (const auto& a : m_attributes) {
        archive.beginAttribute(a.first.wc_str());
        archive.writeString(a.second);
        archive.endAttribute();
    }
    serializeChildren(archive);
}

void DomElement::setAttribute(const String& name, const String& value)
{
    for (auto& a : m_attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    m_attributes.emplace_back(name, value);
}

bool DomElement::hasAttribute(const String& name) const
{
    return std::any_of(m_attributes.begin(), m_attributes.end(), [&](const Attribute& a) { return a.first == name; });
}

DomElement* DomElement::findChild(const String& name) const
{
    for (const auto& child : children())
        if (DomElement* e = child->asElement(); e && e->name() == name)
            return e;
    return nullptr;
}

std::unique_ptr<DomNode> DomElement::shallowClone() const
{
    auto e = std::make_unique<DomElement>(m_name);
    e->m_attributes = m_attributes;
    return e;
}

void DomText::serialize(Archive& archive) const
{
    archive.writeString(text());
}

std::unique_ptr<DomNode> DomText::shallowClone() const
{
    auto t = std::make_unique<DomText>(text());
    t->raw = raw;
    t->spaceEntities = spaceEntities;
    return t;
}

void DomCDATA::serialize(Archive& archive) const
{
    archive.beginCData();
    archive.writeString(text());
    archive.endCData();
}

std::unique_ptr<DomNode> DomCDATA::shallowClone() const
{
    return std::make_unique<DomCDATA>(text());
}

void DomComment::serialize(Archive& archive) const
{
    archive.writeComment(text());
}

std::unique_ptr<DomNode> DomComment::shallowClone() const
{
    return std::make_unique<DomComment>(text());
}

DomNode* appendChild(DomComposite& parent, std::unique_ptr<DomNode> node)
{
    return parent.append(std::move(node));
}

namespace {

template <class F>
DomElement* walkPath(DomElement* element, const String& path, F&& missing)
{
    DomElement* at = element;
    std::size_t from = 0;
    while (at && from <= path.length()) {
        std::size_t slash = path.find(L'/', from);
        if (slash == String::npos)
            slash = path.length();
        const String segment = path.mid(from, slash - from);
        if (!segment.empty()) {
            DomElement* next = at->findChild(segment);
            at = next ? next : missing(at, segment);
        }
        from = slash + 1;
    }
    return at;
}

} // namespace

DomElement* findElement(DomElement* element, const String& path)
{
    return walkPath(element, path, [](DomElement*, const String&) -> DomElement* { return nullptr; });
}

DomElement* findOrCreateElement(DomElement* element, const String& path)
{
    return walkPath(element, path, [](DomElement* at, const String& name) {
        return static_cast<DomElement*>(at->append(std::make_unique<DomElement>(name)));
    });
}

String innerXml(const DomNode& node)
{
    XmlFormat format;
    format.declaration = false;
    String out;
    if (const DomComposite* c = node.asComposite())
        for (const auto& child : c->children())
            format.writeNode(*child, out);
    return out;
}

String outerXml(const DomNode& node)
{
    XmlFormat format;
    format.declaration = false;
    String out;
    format.writeNode(node, out);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Cursor and builder

void DomCursor::reset(Dom& dom)
{
    m_frames.clear();
    m_frames.push_back(Frame{&dom.document(), SIZE_MAX, {}});
}

DomComposite* DomCursor::currentComposite() const
{
    DomNode* n = current();
    return n ? n->asComposite() : nullptr;
}

DomElement* DomCursor::currentElement() const
{
    DomNode* n = current();
    return n ? n->asElement() : nullptr;
}

bool DomCursor::enterChild(const String& name)
{
    DomComposite* c = currentComposite();
    DomNode* found = nullptr;
    if (c) {
        Frame& f = m_frames.back();
        auto it = std::find_if(f.byName.begin(), f.byName.end(), [&](const auto& e) { return e.first == name; });
        std::size_t i = it == f.byName.end() ? 0 : it->second + 1;
        for (; i < c->childCount(); ++i)
            if (DomElement* e = c->child(i)->asElement(); e && e->name() == name)
                break;
        if (i < c->childCount()) {
            found = c->child(i);
            if (it == f.byName.end())
                f.byName.emplace_back(name, i);
            else
                it->second = i;
        }
    }
    m_frames.push_back(Frame{found, SIZE_MAX, {}});
    return found != nullptr;
}

bool DomCursor::enterOrCreateChild(const String& name)
{
    DomComposite* c = currentComposite();
    if (!c)
        return enterChild(name);
    DomElement* e = nullptr;
    if (DomElement* el = c->asElement())
        e = el->findChild(name);
    else
        for (const auto& child : c->children())
            if (DomElement* ce = child->asElement(); ce && ce->name() == name) {
                e = ce;
                break;
            }
    if (!e)
        e = static_cast<DomElement*>(c->append(std::make_unique<DomElement>(name)));
    m_frames.push_back(Frame{e, SIZE_MAX, {}});
    return true;
}

bool DomCursor::enterFirstChild()
{
    DomComposite* c = currentComposite();
    if (!c || !c->childCount())
        return false;
    m_frames.back().last = 0;
    m_frames.push_back(Frame{c->child(0), SIZE_MAX, {}});
    return true;
}

DomNode* DomCursor::nextChild() const
{
    DomComposite* c = currentComposite();
    if (!c)
        return nullptr;
    const std::size_t last = m_frames.back().last;
    return c->child(last == SIZE_MAX ? 0 : last + 1);
}

bool DomCursor::enterNextChild()
{
    DomComposite* c = currentComposite();
    if (!c)
        return false;
    Frame& f = m_frames.back();
    const std::size_t next = f.last == SIZE_MAX ? 0 : f.last + 1;
    if (next >= c->childCount())
        return false;
    f.last = next;
    m_frames.push_back(Frame{c->child(next), SIZE_MAX, {}});
    return true;
}

void DomCursor::leave()
{
    if (m_frames.size() > 1)
        m_frames.pop_back();
}

bool DomCursor::hasChildElement(const String& name) const
{
    const DomComposite* c = currentComposite();
    if (!c)
        return false;
    for (const auto& child : c->children())
        if (const DomElement* e = child->asElement(); e && e->name() == name)
            return true;
    return false;
}

bool DomCursor::hasAttribute(const String& name) const
{
    const DomElement* e = currentElement();
    return e && e->hasAttribute(name);
}

bool DomChildIterator::next()
{
    const auto& children = m_element.children();
    while (m_index < children.size()) {
        DomElement* e = children[m_index++]->asElement();
        if (e && e->name() == m_name) {
            m_current = e;
            return true;
        }
    }
    m_current = nullptr;
    return false;
}

DomElement* DomBuilder::startElement(const String& name)
{
    DomComposite* c = current();
    if (!c)
        throw InternalException(String("DomBuilder: no open element"));
    auto* e = static_cast<DomElement*>(c->append(std::make_unique<DomElement>(name)));
    m_cursor.push(e);
    return e;
}

void DomBuilder::endElement()
{
    m_cursor.leave();
}

void DomBuilder::text(const String& text)
{
    if (DomComposite* c = current()) {
        auto t = std::make_unique<DomText>(convert(text));
        t->spaceEntities = normalizeText;
        c->append(std::move(t));
    }
}

void DomBuilder::cdata(const String& text)
{
    if (DomComposite* c = current())
        c->append(std::make_unique<DomCDATA>(text));
}

void DomBuilder::comment(const String& text)
{
    if (DomComposite* c = current())
        c->append(std::make_unique<DomComment>(text));
}

void DomBuilder::setAttribute(const String& name, const String& value)
{
    if (DomElement* e = m_cursor.currentElement())
        e->setAttribute(name, convert(value));
}

// ---------------------------------------------------------------------------------------------
// Document

Dom::Dom()
{
    reset();
}

Dom::~Dom() = default;

DomParseResult Dom::parse(const String& text)
{
    XmlFormat format;
    format.throwOnError = false;
    return format.parse(*this, text);
}

void Dom::reset()
{
    m_document = std::make_unique<DomRoot>();
}

// ---------------------------------------------------------------------------------------------
// Text format

namespace {

// Appends well-formed UTF-8 (the scanner has checked it) as wide characters. Unlike FromUtf8 a
// U+0000 stays part of the text.
void appendWide(std::string_view utf8, std::wstring& out)
{
    const std::size_t start = out.size();
    out.resize(start + utf8.size()); // never more characters than bytes
    wchar_t* w = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const e = p + utf8.size();
    while (p < e) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *w++ = wchar_t(b);
            ++p;
        } else if (b < 0xE0) {
            *w++ = wchar_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (b < 0xF0) {
            *w++ = wchar_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            *w++ = wchar_t(((b & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
            p += 4;
        }
    }
    out.resize(std::size_t(w - out.data()));
}

// The reading side of XmlFormat::unescape over the scanner's UTF-8 in one pass: raw line ends and
// tabs become spaces, runs of raw spaces one space, and every reference its character (what a
// reference produces never collapses).
void appendUnescaped(std::string_view raw, std::wstring& out)
{
    out.reserve(out.size() + raw.size());
    const char* p = raw.data();
    const char* const e = p + raw.size();
    bool rawSpace = false;
    while (p < e) {
        const char* run = p;
        while (p < e && *p != '&' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        if (p != run) {
            appendWide({run, std::size_t(p - run)}, out);
            rawSpace = false;
        }
        if (p >= e)
            break;
        if (*p == '&') {
            std::uint32_t code = 0;
            const char* after = nullptr;
            if (XmlReadReference(p + 1, e, code, after) == XmlReferenceFault::None) {
                out += wchar_t(code);
                p = after;
            } else {
                out += L'&'; // only scanned text gets here, so this does not happen
                ++p;
            }
            rawSpace = false;
            continue;
        }
        if (!rawSpace)
            out += L' ';
        rawSpace = true;
        ++p;
    }
}

// Builds a Dom from the scanner's events; texts and attribute values pass the format's unescaping.
class DomScanBuilder : public XmlScanHandler
{
public:
    DomScanBuilder(DomRoot& root, const XmlFormat& format) : m_unescape(format.escapeText)
    {
        m_stack.push_back(&root);
    }
    void startElement(std::string_view name) override
    {
        m_lastWasCData = false;
        m_stack.push_back(static_cast<DomElement*>(m_stack.back()->append(std::make_unique<DomElement>(wide(name)))));
    }
    void attribute(std::string_view name, std::string_view value, bool) override
    {
        String n = wide(name);
        m_attributes.emplace_back(std::move(n), convert(value));
    }
    void startTagEnd(bool empty) override
    {
        // one allocation of the exact size per element, not one per doubling
        if (!m_attributes.empty()) {
            auto& attributes = static_cast<DomElement*>(m_stack.back())->attributes();
            attributes.reserve(m_attributes.size());
            for (auto& a : m_attributes)
                attributes.push_back(std::move(a));
            m_attributes.clear();
        }
        if (empty)
            m_stack.pop_back();
    }
    void endElement() override
    {
        m_lastWasCData = false;
        m_stack.pop_back();
    }
    void text(std::string_view text, bool whitespaceOnly) override
    {
        if (whitespaceOnly)
            return;
        m_lastWasCData = false;
        m_stack.back()->append(std::make_unique<DomText>(convert(text)));
    }
    void cdata(std::string_view text) override
    {
        // a section the writer split at "]]>" reads back as one node
        DomComposite* c = m_stack.back();
        if (m_lastWasCData && c->childCount() && c->child(c->childCount() - 1)->asCDATA()) {
            c->child(c->childCount() - 1)->appendText(wide(text));
            return;
        }
        c->append(std::make_unique<DomCDATA>(wide(text)));
        m_lastWasCData = true;
    }
    void comment(std::string_view text) override
    {
        m_lastWasCData = false;
        m_stack.back()->append(std::make_unique<DomComment>(wide(text)));
    }

private:
    String wide(std::string_view utf8)
    {
        m_wide.clear();
        appendWide(utf8, m_wide);
        return take();
    }
    String convert(std::string_view text)
    {
        if (!m_unescape)
            return wide(text);
        m_wide.clear();
        appendUnescaped(text, m_wide);
        return take();
    }
    // The text of the buffer; a buffer grown for a large value is given back at once, so that a
    // document with large nodes does not hold their size twice while it is read.
    String take()
    {
        String out(m_wide.data(), m_wide.size());
        if (m_wide.capacity() > (std::size_t(1) << 16))
            std::wstring().swap(m_wide);
        return out;
    }
    bool m_unescape;
    std::vector<DomComposite*> m_stack;
    std::vector<DomElement::Attribute> m_attributes; // of the start tag being read
    std::wstring m_wide; // reused, so that a value costs the one allocation of its String
    bool m_lastWasCData = false;
};

// ToUtf8 in one sized pass (a large document would otherwise grow its copy step by step); as
// there, a surrogate or a code beyond U+10FFFF becomes U+FFFD and one closing U+0000 is dropped.
std::string utf8Of(const String& text)
{
    const wchar_t* const w = text.wc_str();
    std::size_t n = text.length();
    if (n && w[n - 1] == L'\0')
        --n;
    const auto code = [](wchar_t ch) {
        const auto c = std::uint32_t(ch);
        return (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? 0xFFFDu : c;
    };
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = code(w[i]);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    std::string out(bytes, '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = code(w[i]);
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

DomParseResult parseUtf8(Dom& dom, std::string_view utf8, bool throwOnError, const XmlFormat& format)
{
    dom.reset();
    DomScanBuilder builder(dom.document(), format);
    const XmlParseResult r = ScanXml(utf8, &builder, true);
    if (!r.ok && throwOnError)
        throw DomXmlException(r.line, r.column);
    return DomParseResult{r.ok, r.line, r.column};
}

void appendCodePoint(std::uint32_t code, String& out)
{
    out += wchar_t(code);
}

// Pseudo-attribute value of an XML declaration at the start of the text.
bool declarationValue(std::string_view decl, std::string_view name, std::string& value)
{
    std::size_t at = 0;
    while ((at = decl.find(name, at)) != std::string_view::npos) {
        std::size_t p = at + name.size();
        while (p < decl.size() && (decl[p] == ' ' || decl[p] == '\t' || decl[p] == '\r' || decl[p] == '\n'))
            ++p;
        if (p < decl.size() && decl[p] == '=') {
            ++p;
            while (p < decl.size() && (decl[p] == ' ' || decl[p] == '\t'))
                ++p;
            if (p < decl.size() && (decl[p] == '"' || decl[p] == '\'')) {
                const auto close = decl.find(decl[p], p + 1);
                if (close != std::string_view::npos) {
                    value = std::string(decl.substr(p + 1, close - p - 1));
                    return true;
                }
            }
        }
        at += name.size();
    }
    return false;
}

} // namespace

XmlFormat::XmlFormat()
{
    m_entities = {
        String(L"\r"), String(L"\n"), String(L"\t"), String(L" "),
        String(L"&amp;"), String(L"&"), String(L"&apos;"), String(L"'"), String(L"&quot;"), String(L"\""),
        String(L"&lt;"), String(L"<"), String(L"&gt;"), String(L">"), String(L"&nbsp;"), String(L" "),
        String(L"&cr;"), String(L"\r"), String(L"&lf;"), String(L"\n"), String(L"&tab;"), String(L"\t"),
        String(L"<![CDATA["), String(L"]]>"), String(L"]]]]><![CDATA[>"), String(L"  "), String(L" &nbsp;"),
    };
    m_entities.resize(30);
}

String XmlFormat::encodingName(unsigned codePage)
{
    switch (codePage) {
    case 65001: return "UTF-8";
    case 28591: return "ISO-8859-1";
    case 1200:
    case 1201: return "UTF-16";
    case 12000:
    case 12001: return "UCS-4";
    default: return String();
    }
}

String XmlFormat::escape(const String& text, Mode mode) const
{
    const auto& byCode = EntityByCode();
    String out;
    out.reserve(text.length() + 8);
    for (const wchar_t wch : text) {
        const auto ch = std::uint32_t(wch);
        if (ch == '\'' || (ch == '"' && mode != Mode::Attribute)) {
            out += wch;
            continue;
        }
        // raw line ends and tabs would be read back as spaces
        if (mode != Mode::Plain && (ch == '\t' || ch == '\n' || ch == '\r')) {
            out += ch == '\t' ? L"&#x9;" : ch == '\n' ? L"&#xA;" : L"&#xD;";
            continue;
        }
        // U+0000 has no reference a reader takes; the readers of this format take it as it is
        if (!NeedsEscaping(ch) || ch == 0) {
            out += wch;
            continue;
        }
        const auto it = ch <= 0xFFFF ? byCode.find(std::uint16_t(ch)) : byCode.end();
        if (it != byCode.end())
            out += it->second;
        else
            out += String(L"&#x") + String(IntToString(ch, 16).Upper()) + L";";
    }
    if (mode == Mode::Plain)
        return out;
    out.Replace(m_entities[DoubleSpace], m_entities[SpaceNbsp], true);
    if (!out.empty() && out[0] == L' ')
        out.replace(0, 1, m_entities[EntNbsp]);
    if (!out.empty() && out[out.length() - 1] == L' ')
        out.replace(out.length() - 1, 1, m_entities[EntNbsp]);
    return out;
}

String XmlFormat::unescape(const String& text) const
{
    bool plain = true;
    for (std::size_t i = 0; i < text.length() && plain; ++i) {
        const wchar_t ch = text[i];
        plain = ch != L'&' && ch != L'\t' && ch != L'\r' && ch != L'\n' && !(ch == L' ' && i + 1 < text.length() && text[i + 1] == L' ');
    }
    if (plain)
        return text;
    // Whitespace first: raw line ends and runs of spaces collapse, what entities produce stays.
    String ws;
    ws.reserve(text.length());
    bool prevSpace = false;
    for (const wchar_t ch : text) {
        const bool sp = ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n';
        if (sp && prevSpace)
            continue;
        ws += sp ? L' ' : ch;
        prevSpace = sp;
    }
    if (ws.find(L'&') == String::npos)
        return ws;
    // One pass for every reference, so "&amp;lt;" gives "&lt;" and not "<".
    String out;
    out.reserve(ws.length());
    const std::size_t n = ws.length();
    std::string candidate;
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t ch = ws[i];
        if (ch != L'&') {
            out += ch;
            continue;
        }
        const std::size_t semi = ws.find(L';', i + 1);
        if (semi == String::npos || semi - i > 40) {
            out += ch;
            continue;
        }
        candidate.clear();
        for (std::size_t k = i + 1; k <= semi; ++k)
            candidate += ws[k] < 0x80 ? char(ws[k]) : '\x7f'; // no reference holds other characters
        std::uint32_t code = 0;
        const char* after = nullptr;
        const char* const end = candidate.data() + candidate.size();
        if (XmlReadReference(candidate.data(), end, code, after) == XmlReferenceFault::None && after == end) {
            appendCodePoint(code, out);
            i = semi;
        } else {
            out += ch; // unknown references stay as written
        }
    }
    return out;
}

namespace {

// Iterative writer of nodes into a String.
class DomWriter
{
public:
    DomWriter(const XmlFormat& format, String& out) : m_f(format), m_out(out), m_indent(format.currentIndent) {}

    void write(const DomNode& top)
    {
        struct Frame
        {
            const DomElement* element;
            std::size_t next;
        };
        std::vector<Frame> stack;
        const DomNode* node = &top;
        for (;;) {
            if (node) {
                if (const DomElement* e = node->asElement()) {
                    if (openElement(*e)) {
                        stack.push_back({e, 0});
                    }
                } else {
                    leaf(*node, false);
                }
                node = nullptr;
            }
            if (stack.empty())
                return;
            Frame& f = stack.back();
            if (f.next < f.element->childCount()) {
                node = f.element->child(f.next++);
                continue;
            }
            closeElement(*f.element);
            stack.pop_back();
        }
    }

private:
    void indent()
    {
        if (!m_f.pretty)
            return;
        if (m_f.indentWithTabs)
            m_out.append(m_indent / std::max(1u, m_f.indentWidth), L'\t');
        else
            m_out.append(m_indent, L' ');
    }
    void lineEnd()
    {
        if (m_f.pretty)
            m_out += L'\n';
    }
    // True when the children still have to be written.
    bool openElement(const DomElement& e)
    {
        indent();
        m_out += L'<';
        m_out += e.name();
        for (const auto& a : e.attributes()) {
            m_out += L' ';
            m_out += a.first;
            m_out += L"=\"";
            m_out += m_f.escapeText ? m_f.escape(a.second, XmlFormat::Mode::Attribute) : a.second;
            m_out += L'"';
        }
        if (!e.hasChildren()) {
            m_out += L"/>";
            lineEnd();
            return false;
        }
        m_out += L'>';
        if (e.childCount() == 1 && e.child(0)->asText()) {
            leaf(*e.child(0), true);
            // only a line end written as it is moves the end tag to the next line
            if (m_f.pretty && !m_out.empty() && m_out.Last() == L'\n')
                indent();
            endTag(e);
            return false;
        }
        if (m_f.pretty) {
            lineEnd();
            m_indent += m_f.indentWidth;
        }
        return true;
    }
    void closeElement(const DomElement& e)
    {
        if (m_f.pretty)
            m_indent -= std::min(m_indent, m_f.indentWidth);
        indent();
        endTag(e);
    }
    void endTag(const DomElement& e)
    {
        m_out += L"</";
        m_out += e.name();
        m_out += L'>';
        lineEnd();
    }
    void leaf(const DomNode& n, bool onlyChild)
    {
        if (const DomText* t = n.asText()) {
            if (!onlyChild)
                indent();
            if (t->raw || !m_f.escapeText)
                m_out += t->text();
            else
                m_out += m_f.escape(t->text(), t->spaceEntities ? XmlFormat::Mode::Text : XmlFormat::Mode::Plain);
            if (!onlyChild)
                lineEnd();
        } else if (n.asCDATA()) {
            const auto& ent = m_f.entities();
            indent();
            // written piece by piece, without a copy of a large value
            const String& body = n.text();
            const String& close = ent[XmlFormat::CDataClose];
            m_out += ent[XmlFormat::CDataOpen];
            std::size_t from = 0;
            for (std::size_t at; (at = body.find(close, from)) != String::npos; from = at + close.length()) {
                m_out.append(body.wc_str() + from, at - from);
                m_out += ent[XmlFormat::CDataSplit];
            }
            m_out.append(body.wc_str() + from, body.length() - from);
            m_out += close;
            lineEnd();
        } else if (const DomComposite* c = n.asComposite(); c && !n.asElement()) {
            for (const auto& child : c->children())
                DomWriter(m_f, m_out).write(*child);
        }
        // comments stay in the tree but are not written
    }

    const XmlFormat& m_f;
    String& m_out;
    unsigned m_indent;
};

} // namespace

void XmlFormat::writeNode(const DomNode& node, String& out)
{
    DomWriter(*this, out).write(node);
}

String XmlFormat::toString(const Dom& dom)
{
    String out;
    if (declaration) {
        out += L"<?xml version=\"1.0\" encoding=\"";
        out += encodingName(codePage);
        out += L"\" standalone=\"yes\" ?>";
        if (pretty)
            out += L'\n';
    }
    for (const auto& child : dom.document().children())
        writeNode(*child, out);
    return out;
}

void XmlFormat::write(const Dom& dom, TStream& stream)
{
    const String text = toString(dom);
    std::vector<std::uint8_t> bytes;
    EncodeString(text, bytes, codePage);
    // EncodeString terminates its output; the file must not carry the terminator
    const std::size_t term = codePage == CP_Utf16 ? 2 : 1;
    if (bytes.size() >= term && std::all_of(bytes.end() - std::ptrdiff_t(term), bytes.end(), [](auto b) { return b == 0; }))
        bytes.resize(bytes.size() - term);
    if (!bytes.empty())
        stream.write(bytes.data(), bytes.size());
}

void XmlFormat::write(const Dom& dom, std::wostream& stream)
{
    const String text = toString(dom);
    stream.write(text.wc_str(), std::streamsize(text.length()));
}

DomParseResult XmlFormat::parse(Dom& dom, const String& text)
{
    return parseUtf8(dom, utf8Of(text), throwOnError, *this);
}

DomParseResult XmlFormat::read(Dom& dom, TStream& stream, unsigned noMarkCodePage)
{
    const std::uint64_t start = stream.position();
    unsigned cp = CP_Latin1;
    bool marked = false;
    if (start == 0) {
        const std::uint64_t size = stream.size();
        cp = Archive::detectByteOrderMark(stream);
        marked = stream.position() != 0 || size == 0;
    }
    if (!marked)
        cp = noMarkCodePage;
    const std::int64_t left = stream.remaining();
    std::vector<std::uint8_t> bytes(std::size_t(left > 0 ? left : 0));
    if (!bytes.empty())
        stream.read(bytes.data(), bytes.size());
    if (cp != CP_Utf16 && cp != 1201) {
        const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 256));
        if (head.substr(0, 5) == "<?xml") {
            const std::string_view decl = head.substr(0, head.find("?>"));
            std::string value;
            if (declarationValue(decl, "version", value))
                version = FromUtf8(value);
            if (declarationValue(decl, "encoding", value)) {
                const std::string lower = ToLowerCopy(value);
                if (lower == "utf-8")
                    cp = CP_Utf8;
                else if (lower == "iso-8859-1")
                    cp = CP_Latin1;
            }
            if (declarationValue(decl, "standalone", value))
                standalone = value == "yes";
        }
    }
    codePage = cp;
    // The scanner reads UTF-8: such bytes go to it as they are (malformed ones are refused there).
    if (cp == CP_Utf8)
        return parseUtf8(dom, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, throwOnError, *this);
    if (cp == CP_Latin1) {
        // ISO-8859-1 maps every byte to the code point of the same value
        std::string utf8;
        utf8.reserve(bytes.size() + bytes.size() / 8);
        for (const auto b : bytes) {
            if (b < 0x80) {
                utf8 += char(b);
            } else {
                utf8 += char(0xC0 | (b >> 6));
                utf8 += char(0x80 | (b & 0x3F));
            }
        }
        return parseUtf8(dom, utf8, throwOnError, *this);
    }
    return parse(dom, Archive::decodeText(bytes, cp));
}

// ---------------------------------------------------------------------------------------------
// Free escapers

String XmlEscape(const String& text)
{
    static const XmlFormat format;
    return format.escape(text, XmlFormat::Mode::Text);
}

String XmlEscapeAttribute(const String& text)
{
    static const XmlFormat format;
    return format.escape(text, XmlFormat::Mode::Attribute);
}

void XmlEscapeChar(std::uint32_t ch, std::string& out, bool whitespace, bool quote, bool apostrophe, unsigned& spaceRun)
{
    if (ch != ' ')
        spaceRun = 0;
    switch (ch) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"':
        if (quote) { out += "&quot;"; return; }
        break;
    case '\'':
        if (apostrophe) { out += "&apos;"; return; }
        break;
    case '\t':
    case '\n':
    case '\r':
        if (whitespace) {
            out += ch == '\t' ? "&#x9;" : ch == '\n' ? "&#xA;" : "&#xD;";
            return;
        }
        break;
    case ' ':
        if (whitespace && (spaceRun++ % 2 == 1)) {
            out += "&nbsp;";
            return;
        }
        break;
    default:
        break;
    }
    parsers::EncodeUtf8(ch, out);
}

String XmlCDataEscape(const String& text)
{
    String out = text;
    out.Replace(L"]]>", L"]]]]><![CDATA[>", true);
    return out;
}

} // namespace orvo
