#include "orvo/orvo_xmldoc.h"

#include "orvo/orvo_dom.h"
#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_tstream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using orvo::XmlDoc;
using orvo::XmlFormat;
using orvo::XmlNodeKind;

std::string write(const XmlDoc& doc, bool pretty = false)
{
    XmlDoc::WriteOptions o;
    o.declaration = false;
    o.pretty = pretty;
    return doc.toUtf8(o);
}

TEST(XmlDocTest, AttributeFormsParseAndWriteBackNormalised)
{
    XmlDoc doc;
    ASSERT_TRUE(doc.parse(std::string_view("<a x='1' y = \"2\" z />")).ok);
    const auto a = doc.findChild(XmlDoc::kDocument, "a");
    ASSERT_NE(a, 0u);
    const auto z = doc.findAttribute(a, "z");
    ASSERT_NE(z, 0u);
    EXPECT_FALSE(doc.hasValue(z));
    EXPECT_EQ(doc.value(doc.findAttribute(a, "x")), orvo::String("1"));
    EXPECT_EQ(write(doc), "<a x=\"1\" y=\"2\" z/>");
    ASSERT_TRUE(doc.parse(std::string_view("<a q='say \"hi\"'/>")).ok);
    EXPECT_EQ(write(doc), "<a q=\"say &quot;hi&quot;\"/>");
    XmlDoc back;
    ASSERT_TRUE(back.parse(std::string_view(write(doc))).ok);
    EXPECT_EQ(back.value(back.findAttribute(back.firstChild(0), "q")), orvo::String(L"say \"hi\""));
}

TEST(XmlDocTest, SpacesSurviveThroughSetValueButNotFromHandWrittenText)
{
    XmlDoc doc;
    const auto e = doc.addChild(XmlDoc::kDocument, XmlNodeKind::Element);
    doc.setName(e, std::string_view("e"));
    const auto t = doc.addChild(e, XmlNodeKind::Text);
    doc.setValue(t, orvo::String("a  b"));
    EXPECT_EQ(doc.rawValue(t), "a &nbsp;b");
    EXPECT_EQ(doc.value(t), orvo::String("a  b"));

    XmlDoc back;
    ASSERT_TRUE(back.parse(std::string_view(write(doc))).ok);
    EXPECT_EQ(back.value(back.firstChild(back.firstChild(0))), orvo::String("a  b"));

    ASSERT_TRUE(back.parse(std::string_view("<e>a  b</e>")).ok);
    EXPECT_EQ(back.value(back.firstChild(back.firstChild(0))), orvo::String("a b"));
}

TEST(XmlDocTest, ValuesRoundTripThroughText)
{
    struct Case
    {
        const char* name;
        const wchar_t* value;
        bool attribute;
    };
    const Case cases[] = {
        {"markup", L"<a href=\"x\">&amp;</a>", false},
        {"markup attribute", L"it's \"quoted\" & <b>", true},
        {"one space attribute", L" ", true},
        {"edge spaces", L"  lead and trail  ", false},
        {"line ends", L"a\r\nb\tc", false},
        {"non ascii", L"\u00e9\u4e2d\U0001F600", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDoc doc;
        const auto e = doc.addChild(XmlDoc::kDocument, XmlNodeKind::Element);
        doc.setName(e, std::string_view("e"));
        const auto n = c.attribute ? doc.addAttribute(e) : doc.addChild(e, XmlNodeKind::Text);
        if (c.attribute)
            doc.setName(n, std::string_view("v"));
        doc.setValue(n, orvo::String(c.value));
        EXPECT_EQ(doc.value(n), orvo::String(c.value));
        XmlDoc back;
        ASSERT_TRUE(back.parse(std::string_view(write(doc, true))).ok);
        const auto be = back.firstChild(0);
        const auto bn = c.attribute ? back.findAttribute(be, "v") : back.firstChild(be);
        EXPECT_EQ(back.value(bn), orvo::String(c.value));
    }
}

TEST(XmlDocTest, RawSpaceAttributeFromFileReadsEmpty)
{
    XmlDoc doc;
    ASSERT_TRUE(doc.parse(std::string_view("<a v=' '/>")).ok);
    EXPECT_EQ(doc.value(doc.findAttribute(doc.firstChild(0), "v")), orvo::String());
}

TEST(XmlDocTest, PreKeepsWhitespace)
{
    XmlDoc doc;
    ASSERT_TRUE(doc.parse(std::string_view("<pre>  x  y </pre>")).ok);
    EXPECT_EQ(doc.value(doc.firstChild(doc.firstChild(0))), orvo::String("  x  y "));
}

TEST(XmlDocTest, EntitiesDecode)
{
    XmlDoc doc;
    ASSERT_TRUE(doc.parse(std::string_view("<a>&#65;&#x41;&nbsp;&LT;&tab;&eacute;&#x1F600;</a>")).ok);
    EXPECT_EQ(doc.value(doc.firstChild(doc.firstChild(0))), orvo::String(L"AA <\t\u00e9\U0001F600"));
    // Stored values are not checked by a parse: a bad one fails when it is read.
    const auto e = doc.addChild(XmlDoc::kDocument, XmlNodeKind::Element);
    const auto t = doc.addChild(e, XmlNodeKind::Text);
    for (const char* raw : {"x&;", "&unknown;", "&#x110000;", "&amp;\xC3"}) {
        SCOPED_TRACE(raw);
        doc.setRawValue(t, raw);
        EXPECT_THROW(doc.value(t), orvo::XmlDocException);
    }
}

TEST(XmlDocTest, CDataWithClosingMarkerIsSplitAndStaysRaw)
{
    XmlDoc doc;
    const auto e = doc.addChild(XmlDoc::kDocument, XmlNodeKind::Element);
    doc.setName(e, std::string_view("e"));
    const auto c = doc.addChild(e, XmlNodeKind::CData);
    doc.setValue(c, orvo::String("a]]>b"));
    EXPECT_EQ(write(doc), "<e><![CDATA[a]]]]><![CDATA[>b]]></e>");
    XmlDoc back;
    ASSERT_TRUE(back.parse(std::string_view(write(doc))).ok);
    const auto first = back.firstChild(back.firstChild(0));
    const auto second = back.nextSibling(first);
    EXPECT_EQ(back.value(first) + back.value(second), orvo::String("a]]>b"));
}

TEST(XmlDocTest, MalformedInputGivesLocatedFailures)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::uint32_t line;
        std::uint32_t column;
        const char* message;
    };
    const Case cases[] = {
        {"mismatch", "<a></b>", 1, 4, "End tag does not match start tag (b)"},
        {"too many", "<a/>\n</a>", 2, 1, "Too many end tags (a)"},
        {"space after lt", "<a>\n< b/></a>", 2, 2, "Parse Failure"},
        {"lt in attribute", "<a v='<'/>", 1, 7, "Parse Failure"},
        {"unclosed", "<a><b></b>", 1, 11, "Parse Failure"},
        {"cr not counted", "<a>\r\n\r\n <", 3, 3, "Parse Failure"},
        {"bad comment", "<a><!-- x -- y --></a>", 1, 11, "Parse Failure"},
        {"bad cdata", "<a><![CDAT[x]]></a>", 1, 6, "Parse Failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDoc doc;
        const auto r = doc.parse(std::string_view(c.text));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.column, c.column);
        EXPECT_NE(r.message.find(c.message), orvo::String::npos) << r.message;
    }
    XmlDoc doc;
    EXPECT_TRUE(doc.parse(std::string_view("<a v='>'><b/></a>")).ok);
}

TEST(XmlDocTest, DeepNestingDoesNotExhaustTheStack)
{
    constexpr int kDepth = 200000;
    std::string text;
    for (int i = 1; i < kDepth; ++i)
        text += "<d>";
    text += "<d/>";
    for (int i = 1; i < kDepth; ++i)
        text += "</d>";
    XmlDoc doc;
    ASSERT_TRUE(doc.parse(std::string_view(text)).ok);
    EXPECT_TRUE(write(doc) == text); // not EXPECT_EQ: a failure would print megabytes
    XmlDoc copy;
    copy.copySubtree(XmlDoc::kDocument, doc, XmlDoc::kDocument);
    EXPECT_TRUE(write(copy) == text);
}

TEST(XmlDocTest, WritesPrettyWithDeclarationAndComments)
{
    XmlDoc doc;
    ASSERT_TRUE(doc.parse(std::string_view("<r a='1'><!--c--><x>t</x><y/></r>")).ok);
    XmlDoc::WriteOptions o;
    o.pretty = true;
    o.indentCount = 2;
    o.indentChar = ' ';
    EXPECT_EQ(doc.toUtf8(o), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                             "<r a=\"1\">\n  <!--c-->\n  <x>t</x>\n  <y/>\n</r>\n");
    orvo::TStdStringStream out;
    doc.write(out, o);
    EXPECT_EQ(out.str(), doc.toUtf8(o));
}

TEST(XmlDocTest, StructuralMisuseThrows)
{
    XmlDoc doc;
    const auto e = doc.addChild(XmlDoc::kDocument, XmlNodeKind::Element);
    const auto t = doc.addChild(e, XmlNodeKind::Text);
    EXPECT_THROW(doc.addChild(t, XmlNodeKind::Text), orvo::XmlDocException);
    EXPECT_THROW(doc.addAttribute(t), orvo::XmlDocException);
    EXPECT_THROW(doc.setAttributeValue(t, 0, 0), orvo::XmlDocException);
    EXPECT_THROW(doc.setValue(t, orvo::String(std::wstring(1, wchar_t(0xD800)))), orvo::XmlDocException);
}

TEST(XmlDocTest, ParseFileChecksTheByteOrderMark)
{
    const auto dir = std::filesystem::temp_directory_path() / ("orvo_xmldoc_test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto utf8 = dir / "utf8.xml";
    const auto utf16 = dir / "utf16.xml";
    std::ofstream(utf8, std::ios::binary) << "\xEF\xBB\xBF<a>\xC3\xA9</a>";
    std::ofstream(utf16, std::ios::binary) << "\xFF\xFE<\0a\0/\0>\0";
    XmlDoc doc;
    ASSERT_TRUE(doc.parseFile(orvo::String(utf8.wstring())).ok);
    EXPECT_EQ(doc.value(doc.firstChild(doc.firstChild(0))), orvo::String(L"\u00e9"));
    try {
        doc.parseFile(orvo::String(utf16.wstring()));
        FAIL() << "no exception";
    } catch (const orvo::XmlDocException& e) {
        EXPECT_EQ(e.message(), orvo::String(L"Unsupported character encoding in file \"") + utf16.wstring() + L"\"");
    }
    std::filesystem::remove_all(dir);
}

// One text form of a document for both readers: elements with their attributes in document
// order, texts in quotes, CDATA in angle brackets; comments left out.
std::string dump(const XmlDoc& doc, XmlDoc::NodeId node)
{
    std::string out;
    for (XmlDoc::NodeId c = doc.firstChild(node); c; c = doc.nextSibling(c)) {
        switch (doc.kind(c)) {
        case XmlNodeKind::Element: {
            out += std::string(doc.nameView(c)) + "{";
            std::vector<XmlDoc::NodeId> attributes;
            for (XmlDoc::NodeId a = doc.firstAttribute(c); a; a = doc.nextSibling(a))
                attributes.insert(attributes.begin(), a);
            for (const XmlDoc::NodeId a : attributes)
                out += std::string(doc.nameView(a)) + "=" + doc.valueUtf8(a) + ";";
            out += "}(" + dump(doc, c) + ")";
            break;
        }
        case XmlNodeKind::Text:
            out += "'" + doc.valueUtf8(c) + "'";
            break;
        case XmlNodeKind::CData:
            out += "<" + doc.valueUtf8(c) + ">";
            break;
        default:
            break;
        }
    }
    return out;
}

std::string dump(const orvo::DomNode& node)
{
    std::string out;
    const orvo::DomComposite* composite = node.asComposite();
    for (const auto& child : composite->children()) {
        if (const orvo::DomElement* e = child->asElement()) {
            out += orvo::ToUtf8(e->name()) + "{";
            for (const auto& [name, value] : e->attributes())
                out += orvo::ToUtf8(name) + "=" + orvo::ToUtf8(value) + ";";
            out += "}(" + dump(*e) + ")";
        } else if (child->asText()) {
            out += "'" + orvo::ToUtf8(child->text()) + "'";
        } else if (child->asCDATA()) {
            out += "<" + orvo::ToUtf8(child->text()) + ">";
        }
    }
    return out;
}

struct Reading
{
    const char* reader;
    bool ok;
    std::uint32_t line;
    std::uint32_t column;
    std::string message; // the compact document's; the Dom reports only the position
    std::string dump;
};

// The document through every entry point of both readers.
std::vector<Reading> readEverywhere(const std::string& bytes)
{
    std::vector<Reading> out;
    const auto compact = [&](const char* reader, const std::function<orvo::XmlParseResult(XmlDoc&)>& parse) {
        XmlDoc doc;
        const orvo::XmlParseResult r = parse(doc);
        out.push_back({reader, r.ok, r.line, r.column, orvo::ToUtf8(r.message), r.ok ? dump(doc, XmlDoc::kDocument) : ""});
    };
    const auto tree = [&](const char* reader, const std::function<orvo::DomParseResult(orvo::Dom&)>& parse) {
        orvo::Dom dom;
        const orvo::DomParseResult r = parse(dom);
        out.push_back({reader, r.ok, r.line, r.column, "", r.ok ? dump(dom.document()) : ""});
    };
    compact("XmlDoc bytes", [&](XmlDoc& d) { return d.parse(std::string_view(bytes)); });
    compact("XmlDoc stream", [&](XmlDoc& d) {
        orvo::TConstMemRefStream in(bytes.data(), std::uint32_t(bytes.size()));
        return d.parse(in);
    });
    tree("XmlFormat read", [&](orvo::Dom& d) {
        orvo::TConstMemRefStream in(bytes.data(), std::uint32_t(bytes.size()));
        XmlFormat f;
        f.throwOnError = false;
        return f.read(d, in, orvo::CP_Utf8);
    });
    // Texts that a String can hold: the same document as wide text.
    const bool wideable = bytes.find('\xC3') == std::string::npos || bytes.find("\xC3\xA9") != std::string::npos;
    if (wideable && bytes.find('\xC0') == std::string::npos && bytes.find('\xED') == std::string::npos) {
        const orvo::String wide = orvo::FromUtf8(bytes);
        compact("XmlDoc String", [&](XmlDoc& d) { return d.parse(wide); });
        tree("Dom parse", [&](orvo::Dom& d) { return d.parse(wide); });
    }
    return out;
}

// Documents of other producers: what XML allows (and this format's own additions) must read, the
// same through every entry point.
TEST(XmlConformance, AcceptsWellFormedDocuments)
{
    const struct
    {
        const char* name;
        std::string text;
        std::string dump;
    } cases[] = {
        {"names outside ASCII", "<caf\xC3\xA9 \xC3\xB1='1'><\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF/></caf\xC3\xA9>",
         "caf\xC3\xA9{\xC3\xB1=1;}(\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF{}())"},
        {"instruction holding a lone quote", "<?xml version='1.0'?><?note don't ?><a/>", "a{}()"},
        {"byte-order mark", "\xEF\xBB\xBF<a>x</a>", "a{}('x')"},
        {"references", "<a v='&eacute;&AMP;&#x41;'>&#x1F600;&lt;&gt;&quot;&apos;</a>",
         "a{v=\xC3\xA9&A;}('\xF0\x9F\x98\x80<>\"'')"},
        {"brackets in text and CDATA", "<a>x]]y<![CDATA[p]]q]]></a>", "a{}('x]]y'<p]]q>)"},
        {"markup after the element", "<a/><!-- c --><?pi x?>\n", "a{}()"},
        {"external document type", "<!DOCTYPE a SYSTEM \"a>b.dtd\"><a/>", "a{}()"},
        {"valueless attribute", "<a z/>", "a{z=;}()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Reading& r : readEverywhere(c.text)) {
            SCOPED_TRACE(r.reader);
            EXPECT_TRUE(r.ok) << r.message;
            EXPECT_EQ(c.dump, r.dump);
        }
    }
}

TEST(XmlConformance, RefusesMalformedDocuments)
{
    const struct
    {
        const char* name;
        std::string text;
        std::uint32_t line;
        std::uint32_t column;
        const char* message;
    } cases[] = {
        {"mismatched end tag", "<a>\n</b>", 2, 1, "End tag does not match start tag (b)"},
        {"two document elements", "<a/>\n<b/>", 2, 1, "A second document element"},
        {"duplicate attribute", "<a x='1' x='2'/>", 1, 10, "Duplicate attribute (x)"},
        {"undeclared entity", "<a>&undeclared;</a>", 1, 4, "Undeclared entity (undeclared)"},
        {"undeclared entity in a value", "<a v='&bogus;'/>", 1, 7, "Undeclared entity (bogus)"},
        {"bare ampersand", "<a>AT&T</a>", 1, 6, "'&' not followed by a reference"},
        {"empty reference", "<a>x&;</a>", 1, 5, "'&' not followed by a reference"},
        {"reference to U+0000", "<a>&#0;</a>", 1, 4, "Character reference to a character a document cannot hold"},
        {"reference to a surrogate", "<a v='&#xD800;'/>", 1, 7, "Character reference to a character"},
        {"reference beyond U+10FFFF", "<a>&#x110000;</a>", 1, 4, "Character reference to a character"},
        {"CDATA end in text", "<a>x]]>y</a>", 1, 5, "']]>' in character data"},
        {"internal DTD subset", "<!DOCTYPE a [\n<!ENTITY e 'x'>]><a>&e;</a>", 1, 13, "DTD not supported"},
        {"declaration inside the element", "<a><!DOCTYPE b></a>", 1, 4, "Markup declaration outside the prolog"},
        {"truncated UTF-8", "<a>\xC3</a>", 1, 4, "Invalid UTF-8"},
        {"encoded surrogate", "<a>\xED\xA0\x80</a>", 1, 4, "Invalid UTF-8"},
        {"overlong UTF-8", "<a v='\xC0\xAF'/>", 1, 7, "Invalid UTF-8"},
        {"name starting with a digit", "<a><1/></a>", 1, 5, "Unexpected character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Reading& r : readEverywhere(c.text)) {
            SCOPED_TRACE(r.reader);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(c.line, r.line);
            EXPECT_EQ(c.column, r.column);
            if (!r.message.empty()) {
                EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
            }
        }
    }
}

// What either document writes, the readers read back to the same values.
TEST(XmlConformance, WrittenDocumentsReadBackUnchanged)
{
    const std::string source = "<r caf\xC3\xA9='a\xC3\xA9&amp;&lt;\"&apos;' e=''><t>x &amp; y &#x1F600; \"q\"</t>"
                               "<c><![CDATA[a]]]]><![CDATA[>b<&>]]></c><pre>  two  spaces </pre><z flag/>"
                               "<!--note--><n>&tab;&lf;&cr;&nbsp;&#x9;</n></r>";
    XmlDoc doc;
    ASSERT_TRUE(doc.parse(std::string_view(source)).ok);
    for (const bool pretty : {false, true}) {
        SCOPED_TRACE(pretty ? "pretty" : "compact");
        XmlDoc::WriteOptions o;
        o.pretty = pretty;
        const std::string written = doc.toUtf8(o);
        XmlDoc back;
        ASSERT_TRUE(back.parse(std::string_view(written)).ok) << written;
        EXPECT_EQ(dump(doc, XmlDoc::kDocument), dump(back, XmlDoc::kDocument)) << written;
    }

    // Values set by code: control characters, U+0000, white space of every kind, a comment
    // holding dashes, a preserving element written pretty.
    const orvo::String values[] = {orvo::String(std::wstring(L"a\0b\x01\x1F", 5)), orvo::String(L"  x\t\r\n  "),
                                   orvo::String(L" "), orvo::String(L"\u00e9\U0001F600<&>\"'")};
    XmlDoc made;
    const auto root = made.addChild(XmlDoc::kDocument, XmlNodeKind::Element);
    made.setName(root, std::string_view("r"));
    made.setValue(made.addChild(root, XmlNodeKind::Comment), orvo::String(L"a--b-"));
    const auto pre = made.addChild(root, XmlNodeKind::Element);
    made.setName(pre, std::string_view("pre"));
    const auto inner = made.addChild(pre, XmlNodeKind::Element);
    made.setName(inner, std::string_view("i"));
    made.setValue(made.addChild(inner, XmlNodeKind::Text), orvo::String(L" kept "));
    made.setValue(made.addChild(pre, XmlNodeKind::Text), orvo::String(L"  tail"));
    orvo::Dom madeDom;
    orvo::DomBuilder builder(madeDom);
    builder.startElement("r");
    for (const orvo::String& v : values) {
        const auto e = made.addChild(root, XmlNodeKind::Element);
        made.setName(e, std::string_view("v"));
        made.setValue(made.addChild(e, XmlNodeKind::Text), v);
        const auto a = made.addAttribute(e);
        made.setName(a, std::string_view("a"));
        made.setValue(a, v);
        builder.startElement("v");
        builder.setAttribute("a", v);
        builder.text(v);
        builder.endElement();
    }
    builder.endElement();
    for (const bool pretty : {false, true}) {
        SCOPED_TRACE(pretty ? "pretty, made by code" : "compact, made by code");
        XmlDoc::WriteOptions o;
        o.pretty = pretty;
        XmlDoc back;
        ASSERT_TRUE(back.parse(std::string_view(made.toUtf8(o))).ok) << made.toUtf8(o);
        EXPECT_EQ(dump(made, XmlDoc::kDocument), dump(back, XmlDoc::kDocument));
    }
    XmlFormat compact;
    orvo::Dom madeBack;
    ASSERT_TRUE(madeBack.parse(compact.toString(madeDom)).ok) << orvo::ToUtf8(compact.toString(madeDom));
    EXPECT_EQ(dump(madeDom.document()), dump(madeBack.document()));

    orvo::Dom dom;
    ASSERT_TRUE(dom.parse(orvo::FromUtf8(source)).ok);
    for (const bool pretty : {false, true}) {
        SCOPED_TRACE(pretty ? "pretty Dom" : "compact Dom");
        XmlFormat f;
        f.pretty = pretty;
        const orvo::String written = f.toString(dom);
        orvo::Dom back;
        ASSERT_TRUE(back.parse(written).ok) << orvo::ToUtf8(written);
        EXPECT_EQ(dump(dom.document()), dump(back.document())) << orvo::ToUtf8(written);
    }
}

TEST(XmlDocCursorTest, EnterChildWalksSameNamedChildrenInOrder)
{
    XmlDoc doc;
    ASSERT_TRUE(doc.parse(std::string_view("<r><item>1</item><other/><item>2</item>t</r>")).ok);
    orvo::XmlDocCursor cur(&doc);
    ASSERT_TRUE(cur.enterChild("r"));
    ASSERT_TRUE(cur.enterChild("item"));
    EXPECT_EQ(doc.value(doc.firstChild(cur.current())), orvo::String("1"));
    cur.pop();
    ASSERT_TRUE(cur.enterChild("item"));
    EXPECT_EQ(doc.value(doc.firstChild(cur.current())), orvo::String("2"));
    cur.pop();
    EXPECT_FALSE(cur.enterChild("item"));
    int children = 0;
    while (cur.enterNextChild()) {
        ++children;
        cur.pop();
    }
    EXPECT_EQ(children, 4);
    EXPECT_TRUE(cur.pop());
    EXPECT_FALSE(cur.pop());
}

} // namespace
