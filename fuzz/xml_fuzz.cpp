// The XML readers on arbitrary bytes: both documents must parse or fail cleanly, and whatever a
// reader accepted must be written (compact and pretty) as XML that reads back to the same values.
#include "orvo/orvo_dom.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_xmldoc.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Elements with names, attributes in document order and decoded values; comments left out.
std::string dump(const orvo::XmlDoc& doc, orvo::XmlDoc::NodeId node)
{
    std::string out;
    for (orvo::XmlDoc::NodeId c = doc.firstChild(node); c; c = doc.nextSibling(c)) {
        switch (doc.kind(c)) {
        case orvo::XmlNodeKind::Element: {
            out += "<" + std::string(doc.nameView(c));
            std::string attributes;
            for (orvo::XmlDoc::NodeId a = doc.firstAttribute(c); a; a = doc.nextSibling(a))
                attributes = " " + std::string(doc.nameView(a)) + (doc.hasValue(a) ? "=" + doc.valueUtf8(a) : "") + attributes;
            out += attributes + ">" + dump(doc, c) + "</>";
            break;
        }
        case orvo::XmlNodeKind::Text:
            out += "T" + doc.valueUtf8(c) + "|";
            break;
        case orvo::XmlNodeKind::CData:
            out += "C" + doc.valueUtf8(c) + "|";
            break;
        default:
            break;
        }
    }
    return out;
}

// Processing instructions are dropped on reading, so the texts on either side of one are
// written as one text: such documents cannot read back node for node.
bool adjacentTexts(const orvo::XmlDoc& doc)
{
    for (orvo::XmlDoc::NodeId n = 1; n < doc.nodeCount(); ++n) {
        const orvo::XmlDoc::NodeId next = doc.nextSibling(n);
        if (doc.kind(n) == orvo::XmlNodeKind::Text && next && doc.kind(next) == orvo::XmlNodeKind::Text)
            return true;
    }
    return false;
}

// Every character, a U+0000 at the end included (ToUtf8 drops one there).
std::string utf8Of(const orvo::String& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.length(); ++i)
        orvo::AppendUtf8(std::uint32_t(text.wc_str()[i]), out);
    return out;
}

// The Dom writes no comments, so the texts on either side of one read back as one.
std::string dump(const orvo::DomNode& node)
{
    std::string out;
    char last = 0;
    for (const auto& child : node.asComposite()->children()) {
        if (const orvo::DomElement* e = child->asElement()) {
            out += "<" + utf8Of(e->name());
            for (const auto& [name, value] : e->attributes())
                out += " " + utf8Of(name) + "=" + utf8Of(value);
            out += ">" + dump(*e) + "</>";
            last = 0;
        } else if (child->asText() || child->asCDATA()) {
            const char kind = child->asText() ? 'T' : 'C';
            if (last == kind)
                out.pop_back();
            else
                out += kind;
            out += utf8Of(child->text()) + "|";
            last = kind;
        }
    }
    return out;
}

void compactDocument(std::string_view text)
{
    orvo::XmlDoc doc;
    if (!doc.parse(text).ok || adjacentTexts(doc))
        return;
    std::string expected;
    try {
        expected = dump(doc, orvo::XmlDoc::kDocument);
    } catch (const orvo::XmlDocException&) {
        __builtin_trap(); // a parsed document holds only values that read
    }
    for (const bool pretty : {false, true}) {
        orvo::XmlDoc::WriteOptions o;
        o.pretty = pretty;
        orvo::XmlDoc again;
        if (!again.parse(std::string_view(doc.toUtf8(o))).ok || dump(again, orvo::XmlDoc::kDocument) != expected)
            __builtin_trap();
    }
}

void treeDocument(const std::uint8_t* data, std::size_t size, unsigned noMarkCodePage)
{
    orvo::TConstMemRefStream in(data, std::uint32_t(size));
    orvo::Dom dom;
    orvo::XmlFormat format;
    format.throwOnError = false;
    try {
        if (!format.read(dom, in, noMarkCodePage).ok)
            return;
    } catch (const orvo::Exception&) {
        return; // a byte-order mark of a code page that cannot be read
    }
    orvo::XmlFormat writer;
    orvo::Dom again;
    if (!again.parse(writer.toString(dom)).ok || dump(again.document()) != dump(dom.document()))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    compactDocument(std::string_view(reinterpret_cast<const char*>(data), size));
    treeDocument(data, size, orvo::CP_Utf8);
    treeDocument(data, size, orvo::CP_Latin1);
    return 0;
}
