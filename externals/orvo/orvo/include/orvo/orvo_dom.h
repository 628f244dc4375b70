#pragma once
// The tree-shaped XML document: owned node objects with String names, attributes and text, its
// text format (XmlFormat), a cursor that walks it by element names and a builder that appends.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"

namespace orvo {

class Archive;
class TStream;
class Dom;
class DomComposite;
class DomElement;
class DomText;
class DomCDATA;
class DomComment;

/// "Parse failed at line: %1, column: %2".
class DomXmlException : public Exception
{
public:
    DomXmlException(std::uint32_t line, std::uint32_t column);
};

struct DomParseResult
{
    bool ok = true;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

class DomNode
{
public:
    DomNode() = default;
    explicit DomNode(const String& text) : m_text(text) {}
    explicit DomNode(String&& text) : m_text(std::move(text)) {}
    DomNode(const DomNode& other) : m_text(other.m_text) {}
    DomNode& operator=(const DomNode&) = delete;
    virtual ~DomNode();

    /// Deep copy (iterative, so deep trees do not exhaust the stack).
    virtual std::unique_ptr<DomNode> clone() const;
    /// Composites delete their children; leaves empty their text.
    virtual void clear();
    virtual DomComposite* asComposite() { return nullptr; }
    virtual DomElement* asElement() { return nullptr; }
    virtual DomText* asText() { return nullptr; }
    virtual DomCDATA* asCDATA() { return nullptr; }
    virtual DomComment* asComment() { return nullptr; }
    virtual String attribute(const String& name, bool& found) const;
    virtual bool hasChildren() const { return false; }
    virtual void serialize(Archive& archive) const;
    virtual void serializeChildren(Archive& archive) const;

    const DomComposite* asComposite() const { return const_cast<DomNode*>(this)->asComposite(); }
    const DomElement* asElement() const { return const_cast<DomNode*>(this)->asElement(); }
    const DomText* asText() const { return const_cast<DomNode*>(this)->asText(); }
    const DomCDATA* asCDATA() const { return const_cast<DomNode*>(this)->asCDATA(); }
    const DomComment* asComment() const { return const_cast<DomNode*>(this)->asComment(); }

    DomComposite* parent() const { return m_parent; }
    const String& text() const { return m_text; }
    void setText(const String& text) { m_text = text; }
    void appendText(const String& text) { m_text.append(text); }

protected:
    /// The node without its children.
    virtual std::unique_ptr<DomNode> shallowClone() const = 0;

private:
    friend class DomComposite;
    DomComposite* m_parent = nullptr;
    String m_text;
};

class DomComposite : public DomNode
{
public:
    DomComposite() = default;
    DomComposite(const DomComposite& other) : DomNode(other) {}
    ~DomComposite() override;

    std::unique_ptr<DomNode> clone() const override;
    void clear() override;
    DomComposite* asComposite() override { return this; }
    bool hasChildren() const override { return !m_children.empty(); }
    void serializeChildren(Archive& archive) const override;

    DomNode* append(std::unique_ptr<DomNode> child);
    const std::vector<std::unique_ptr<DomNode>>& children() const { return m_children; }
    std::size_t childCount() const { return m_children.size(); }
    DomNode* child(std::size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }

private:
    std::vector<std::unique_ptr<DomNode>> m_children;
};

class DomRoot : public DomComposite
{
public:
    void serialize(Archive& archive) const override;

protected:
    std::unique_ptr<DomNode> shallowClone() const override;
};

class DomElement : public DomComposite
{
public:
    using Attribute = std::pair<String, String>;

    explicit DomElement(const String& name = String()) : m_name(name) {}
    explicit DomElement(String&& name) : m_name(std::move(name)) {}
    DomElement(const DomElement& other) : DomComposite(other), m_name(other.m_name), m_attributes(other.m_attributes) {}

    DomElement* asElement() override { return this; }
    String attribute(const String& name, bool& found) const override;
    void serialize(Archive& archive) const override;

    const String& name() const { return m_name; }
    void setName(const String& name) { m_name = name; }
    const std::vector<Attribute>& attributes() const { return m_attributes; }
    std::vector<Attribute>& attributes() { return m_attributes; }
    /// Replaces the first attribute of that name, else appends.
    void setAttribute(const String& name, const String& value);
    bool hasAttribute(const String& name) const;
    /// The first child element with exactly that name, or null.
    DomElement* findChild(const String& name) const;

protected:
    std::unique_ptr<DomNode> shallowClone() const override;

private:
    String m_name;
    std::vector<Attribute> m_attributes;
};

class DomText : public DomNode
{
public:
    explicit DomText(const String& text = String()) : DomNode(text) {}
    explicit DomText(String&& text) : DomNode(std::move(text)) {}
    DomText* asText() override { return this; }
    void serialize(Archive& archive) const override;

    /// Printed exactly as stored.
    bool raw = false;
    /// Escaped in text mode (double spaces as "&nbsp;") rather than plain mode.
    bool spaceEntities = true;

protected:
    std::unique_ptr<DomNode> shallowClone() const override;
};

class DomCDATA : public DomNode
{
public:
    explicit DomCDATA(const String& text = String()) : DomNode(text) {}
    explicit DomCDATA(String&& text) : DomNode(std::move(text)) {}
    DomCDATA* asCDATA() override { return this; }
    void serialize(Archive& archive) const override;

protected:
    std::unique_ptr<DomNode> shallowClone() const override;
};

class DomComment : public DomNode
{
public:
    explicit DomComment(const String& text = String()) : DomNode(text) {}
    explicit DomComment(String&& text) : DomNode(std::move(text)) {}
    DomComment* asComment() override { return this; }
    void serialize(Archive& archive) const override;

protected:
    std::unique_ptr<DomNode> shallowClone() const override;
};

DomNode* appendChild(DomComposite& parent, std::unique_ptr<DomNode> node);
/// Path segments separated by '/'; each selects the first child element of that name.
DomElement* findElement(DomElement* element, const String& path);
DomElement* findOrCreateElement(DomElement* element, const String& path);
/// The children of a node, or the node itself, as XML text (no declaration, not pretty).
String innerXml(const DomNode& node);
String outerXml(const DomNode& node);

class DomCursor
{
public:
    DomCursor() = default;
    explicit DomCursor(Dom& dom) { reset(dom); }
    void reset(Dom& dom);

    bool atEnd() const { return m_frames.empty() || m_frames.back().node == nullptr; }
    DomNode* current() const { return m_frames.empty() ? nullptr : m_frames.back().node; }
    DomComposite* currentComposite() const;
    DomElement* currentElement() const;
    std::size_t depth() const { return m_frames.size(); }

    /// Always pushes a frame; it stands at its end (atEnd) when there is no such child.
    bool enterChild(const String& name);
    bool enterOrCreateChild(const String& name);
    /// Push only when a node was found.
    bool enterFirstChild();
    bool enterNextChild();
    void leave();
    bool hasChildElement(const String& name) const;
    bool hasAttribute(const String& name) const;
    /// The node the next enterNextChild would take, or null.
    DomNode* nextChild() const;
    /// Stands on a node the caller has just added under the current one.
    void push(DomNode* node) { m_frames.push_back(Frame{node, SIZE_MAX, {}}); }

private:
    struct Frame
    {
        DomNode* node = nullptr;
        std::size_t last = SIZE_MAX; // index of the child entered last
        std::vector<std::pair<String, std::size_t>> byName;
    };
    std::vector<Frame> m_frames;
};

class DomChildIterator
{
public:
    DomChildIterator(const DomElement& element, const String& name) : m_element(element), m_name(name) {}
    bool next();
    DomElement* current() const { return m_current; }

private:
    const DomElement& m_element;
    String m_name;
    std::size_t m_index = 0;
    DomElement* m_current = nullptr;
};

class DomBuilder
{
public:
    using Conversion = std::function<String(const String&)>;

    DomBuilder() = default;
    explicit DomBuilder(Dom& dom) { reset(dom); }
    void reset(Dom& dom) { m_cursor.reset(dom); }

    DomElement* startElement(const String& name);
    void endElement();
    void text(const String& text);
    void cdata(const String& text);
    void comment(const String& text);
    void setAttribute(const String& name, const String& value);

    DomComposite* current() const { return m_cursor.currentComposite(); }
    DomCursor& cursor() { return m_cursor; }
    void setConversion(Conversion conversion) { m_conversion = std::move(conversion); }
    bool normalizeText = true;

private:
    String convert(const String& text) const { return m_conversion ? m_conversion(text) : text; }
    DomCursor m_cursor;
    Conversion m_conversion;
};

class Dom : public RCObject
{
public:
    Dom();
    ~Dom() override;

    /// Clears the document and parses with default format settings (never throws for bad text).
    DomParseResult parse(const String& text);
    void reset();
    DomRoot& document() { return *m_document; }
    const DomRoot& document() const { return *m_document; }
    DomCursor cursor() { return DomCursor(*this); }

private:
    std::unique_ptr<DomRoot> m_document;
};

class XmlFormat
{
public:
    enum class Mode
    {
        Plain,
        Text,
        Attribute,
    };
    /// Indexes into entities().
    enum Entity
    {
        RawCr, RawLf, RawTab, RawReplacement,
        EntAmp, Amp, EntApos, Apos, EntQuot, Quot, EntLt, Lt, EntGt, Gt,
        EntNbsp, Nbsp, EntCr, Cr, EntLf, Lf, EntTab, Tab,
        CDataOpen, CDataClose, CDataSplit, DoubleSpace, SpaceNbsp,
        EntityCount
    };

    XmlFormat();

    unsigned codePage = CP_Utf8;
    bool throwOnError = true;
    bool pretty = false;
    bool declaration = true;
    bool escapeText = true;
    unsigned indentWidth = 4;
    bool indentWithTabs = true;
    unsigned currentIndent = 0;

    const std::vector<String>& entities() const { return m_entities; }

    String escape(const String& text, Mode mode) const;
    /// Whitespace to single spaces, then character references and the format's own entities.
    String unescape(const String& text) const;

    /// Narrow stream: every piece in the format's code page (1200, 28591 or 65001).
    void write(const Dom& dom, TStream& stream);
    void write(const Dom& dom, std::wostream& stream);
    String toString(const Dom& dom);
    /// Writes one node (an element with its subtree); used for inner and outer XML.
    void writeNode(const DomNode& node, String& out);

    /// Byte-order mark, then the declaration, select the code page; without either, noMarkCodePage.
    DomParseResult read(Dom& dom, TStream& stream, unsigned noMarkCodePage = CP_Latin1);
    DomParseResult parse(Dom& dom, const String& text);

    /// "UTF-8", "ISO-8859-1", "UTF-16", "UCS-4" or empty.
    static String encodingName(unsigned codePage);

    String version;
    bool standalone = false;

private:
    std::vector<String> m_entities;
    String m_scratch;
};

/// The text escaped for element content.
String XmlEscape(const String& text);
/// The attribute form: also line ends, tabs and double quotes; end spaces become "&nbsp;".
String XmlEscapeAttribute(const String& text);

/// The character escaper of streaming writers: appends one character as UTF-8 or its entity.
/// `spaceRun` counts the spaces written in a row (the caller keeps it across calls).
void XmlEscapeChar(std::uint32_t ch, std::string& out, bool whitespace, bool quote, bool apostrophe,
                   unsigned& spaceRun);
/// CDATA content with every "]]>" split across two sections.
String XmlCDataEscape(const String& text);

} // namespace orvo
