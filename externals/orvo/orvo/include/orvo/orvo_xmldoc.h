#pragma once
// The compact XML document: a node table addressed by 32-bit index and a text pool holding names
// and values in their escaped UTF-8 form, with the byte-level reader and the streaming writer.
// The reader's scanner is shared with the tree-shaped Dom through ScanXml().

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_string.h"

namespace orvo {

class TStream;

struct XmlParseResult
{
    bool ok = true;
    String message;
    std::uint32_t line = 0;   ///< from 1
    std::uint32_t column = 0; ///< characters since the last line feed, carriage returns not counted
    std::size_t position = 0; ///< byte offset of the fault
};

class XmlDocException : public Exception
{
public:
    explicit XmlDocException(const String& message);
    XmlDocException(const String& message, const XmlParseResult& result);
    const XmlParseResult& result() const
    {
        return m_result;
    }

private:
    XmlParseResult m_result;
};

/// Receives what the scanner finds; every view points into the scanned text.
class XmlScanHandler
{
public:
    virtual ~XmlScanHandler();
    virtual void startElement(std::string_view name) = 0;
    virtual void attribute(std::string_view name, std::string_view value, bool hasValue) = 0;
    /// The start tag is complete; `empty` when it closed with "/>" (no endElement follows).
    virtual void startTagEnd(bool empty) = 0;
    virtual void endElement() = 0;
    virtual void text(std::string_view text, bool whitespaceOnly) = 0;
    virtual void cdata(std::string_view text) = 0;
    virtual void comment(std::string_view text) = 0;
};

/// Checks (and with a handler reports) a UTF-8 document; with checkEndTags an end tag must name the
/// open element. Never throws for bad input; nesting depth is limited only by memory.
XmlParseResult ScanXml(std::string_view utf8, XmlScanHandler* handler, bool checkEndTags = true);

enum class XmlNodeKind : std::uint8_t
{
    Document = 0,
    ProcessingInstruction = 1,
    Element = 2,
    Text = 3,
    CData = 4,
    Comment = 5,
    Attribute = 6,
};

class XmlDoc
{
public:
    using NodeId = std::uint32_t;
    static constexpr NodeId kDocument = 0;
    static constexpr NodeId kNone = 0;

    enum Flag : std::uint8_t
    {
        FlagProcess = 1,   ///< the stored value holds escapes or whitespace that reading must process
        FlagPreserve = 2,  ///< whitespace is kept
        FlagValueless = 8, ///< an attribute without a value
    };

    struct WriteOptions
    {
        bool declaration = true;
        bool pretty = false;
        char indentChar = '\t';
        unsigned indentCount = 1;
    };

    XmlDoc();

    void clear();
    XmlParseResult parse(std::string_view utf8);
    XmlParseResult parse(const String& text);
    XmlParseResult parse(TStream& stream);
    /// Throws XmlDocException for a byte-order mark other than UTF-8's.
    XmlParseResult parseFile(const String& path);

    NodeId addChild(NodeId parent, XmlNodeKind kind);
    NodeId addAttribute(NodeId owner);
    void setName(NodeId node, const String& name);
    void setName(NodeId node, std::string_view utf8);
    void setValue(NodeId node, const String& value);
    void setValue(NodeId node, std::string_view utf8);
    /// Stored unchanged, no escaping.
    void setRawValue(NodeId node, std::string_view bytes);
    void setAttributeValue(NodeId attribute, std::uint32_t offset, std::uint32_t length);

    XmlNodeKind kind(NodeId node) const
    {
        return XmlNodeKind(m_nodes[node].kind);
    }
    std::uint8_t flags(NodeId node) const
    {
        return m_nodes[node].flags;
    }
    NodeId firstChild(NodeId node) const;
    NodeId nextSibling(NodeId node) const
    {
        return m_nodes[node].next;
    }
    NodeId firstAttribute(NodeId node) const;
    NodeId findAttribute(NodeId element, std::string_view name) const;
    NodeId findChild(NodeId element, std::string_view name) const;
    bool hasValue(NodeId attribute) const
    {
        return !(m_nodes[attribute].flags & FlagValueless);
    }

    std::string_view nameView(NodeId node) const;
    String name(NodeId node) const;
    /// The stored (escaped) bytes of a value.
    std::string_view rawValue(NodeId node) const;
    String value(NodeId node) const;
    std::string valueUtf8(NodeId node) const;

    /// Copies the attributes and all descendants of source's node under targetNode of this document.
    void copySubtree(NodeId targetNode, const XmlDoc& source, NodeId sourceNode);

    void write(TStream& stream, const WriteOptions& options) const;
    std::string toUtf8(const WriteOptions& options) const;

    void setVerbatim(bool verbatim)
    {
        m_verbatim = verbatim;
    }
    bool verbatim() const
    {
        return m_verbatim;
    }
    std::size_t nodeCount() const
    {
        return m_nodes.size();
    }

private:
    struct Node
    {
        std::uint8_t kind;
        std::uint8_t flags;
        std::uint16_t nameLength;
        std::uint32_t nameOffset;
        std::uint32_t next;
        std::uint32_t child; ///< first child; value length of character data; value length of attributes
        std::uint32_t attr;  ///< newest attribute; value offset of attributes
    };
    static_assert(sizeof(Node) == 20);
    friend class XmlDocBuilder;

    NodeId newNode(XmlNodeKind kind);
    void link(NodeId parent, NodeId child);
    std::uint32_t store(std::string_view bytes);
    void storeValue(NodeId node, std::string_view bytes, bool process);
    std::string_view valueBytes(NodeId node) const;
    void writeTo(std::string& out, TStream* stream, const WriteOptions& options) const;

    // Nodes never move once added (chunks double in size, the first holds 64), so a growing
    // document copies nothing; each node keeps its last child beside it, so appending is O(1).
    class NodeTable
    {
    public:
        struct Slot
        {
            Node node;
            NodeId lastChild;
        };
        Node& operator[](NodeId i)
        {
            return at(i).node;
        }
        const Node& operator[](NodeId i) const
        {
            return const_cast<NodeTable*>(this)->at(i).node;
        }
        Slot& at(NodeId i)
        {
            const std::uint64_t k = std::uint64_t(i) + (std::uint64_t(1) << kFirstBits);
            const unsigned top = 63u - unsigned(std::countl_zero(k));
            return m_chunks[top - kFirstBits][k - (std::uint64_t(1) << top)];
        }
        std::size_t size() const
        {
            return m_size;
        }
        /// A new slot, left for the caller to fill.
        Slot& append(NodeId& id)
        {
            if (m_free == 0)
                grow();
            --m_free;
            id = NodeId(m_size++);
            return *m_next++;
        }
        void clear();

    private:
        static constexpr unsigned kFirstBits = 6;
        void grow();
        std::vector<std::unique_ptr<Slot[]>> m_chunks;
        std::size_t m_size = 0;
        Slot* m_next = nullptr; // the next free slot of the last chunk in use
        std::size_t m_free = 0;
    };

    NodeTable m_nodes;
    std::vector<char> m_pool;
    bool m_verbatim = false;
};

/// Walks an XmlDoc; each frame remembers the child entered last and, per name, the last child of
/// that name, so repeated enterChild calls walk same-named children in order.
class XmlDocCursor
{
public:
    using NodeId = XmlDoc::NodeId;

    XmlDocCursor();
    explicit XmlDocCursor(const XmlDoc* doc);
    void reset(const XmlDoc* doc);

    void push(NodeId node);
    /// False at the bottom frame.
    bool pop();
    bool enterChild(std::string_view name);
    bool enterFirstChild();
    bool enterNextChild();
    bool enterFirstCData();
    bool enterNextSibling();
    NodeId current() const
    {
        return m_frames.back().node;
    }
    std::size_t depth() const
    {
        return m_frames.size();
    }
    /// Moves the cursor's own top node (used when consecutive CDATA sections are read as one).
    void setCurrent(NodeId node)
    {
        m_frames.back().node = node;
    }

private:
    struct Frame
    {
        NodeId node = 0;
        NodeId lastChild = 0;
        bool entered = false;
        std::vector<std::pair<std::string, NodeId>> byName;
    };
    bool enter(NodeId child);
    const XmlDoc* m_doc = nullptr;
    std::vector<Frame> m_frames;
};

} // namespace orvo
