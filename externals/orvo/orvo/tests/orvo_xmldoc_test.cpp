#include "orvo/orvo_xmldoc.h"

#include "orvo/orvo_tfilestream.h"
#include "orvo/orvo_tstream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using orvo::XmlDoc;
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
    ASSERT_TRUE(doc.parse(std::string_view("<a>&#65;&#x41;&nbsp;&LT;&tab;&unknown;</a>")).ok);
    EXPECT_EQ(doc.value(doc.firstChild(doc.firstChild(0))), orvo::String(L"AA <\t&unknown;"));
    ASSERT_TRUE(doc.parse(std::string_view("<a>x&;</a>")).ok);
    EXPECT_THROW(doc.value(doc.firstChild(doc.firstChild(0))), orvo::XmlDocException);
    ASSERT_TRUE(doc.parse(std::string_view("<a>&#x110000;</a>")).ok);
    EXPECT_THROW(doc.value(doc.firstChild(doc.firstChild(0))), orvo::XmlDocException);
    ASSERT_TRUE(doc.parse(std::string_view("<a>&amp;\xC3</a>")).ok);
    EXPECT_THROW(doc.value(doc.firstChild(doc.firstChild(0))), orvo::XmlDocException);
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
