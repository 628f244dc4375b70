#include "orvo/orvo_dom.h"

#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_xmldoc.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using orvo::Dom;
using orvo::DomElement;
using orvo::String;
using orvo::XmlFormat;

String textOf(Dom& dom)
{
    XmlFormat f;
    f.declaration = false;
    return f.toString(dom);
}

TEST(DomEscapeTest, Modes)
{
    XmlFormat f;
    EXPECT_EQ(f.escape(String(L"a&\u00e9  "), XmlFormat::Mode::Text), String(L"a&amp;&eacute; &nbsp;"));
    EXPECT_EQ(f.escape(String(L"say \"hi\" 'x'"), XmlFormat::Mode::Attribute), String(L"say &quot;hi&quot; 'x'"));
    EXPECT_EQ(f.escape(String(L"say \"hi\""), XmlFormat::Mode::Text), String(L"say \"hi\""));
    EXPECT_EQ(f.escape(String(L" a  b "), XmlFormat::Mode::Plain), String(L" a  b "));
    EXPECT_EQ(orvo::XmlEscape(String(L"<&>")), String(L"&lt;&amp;&gt;"));
    EXPECT_EQ(orvo::XmlEscapeAttribute(String(L" a\n")), String(L"&nbsp;a&#xA;"));
    EXPECT_EQ(orvo::XmlCDataEscape(String(L"x]]>y")), String(L"x]]]]><![CDATA[>y"));

    std::string out;
    unsigned run = 0;
    for (const char ch : std::string("a&<   b"))
        orvo::XmlEscapeChar(std::uint8_t(ch), out, true, true, true, run);
    EXPECT_EQ(out, "a&amp;&lt; &nbsp; b");
    EXPECT_THROW(orvo::XmlEscapeChar(0x110000, out, false, false, false, run), orvo::parsers::EncodingException);
    EXPECT_THROW(orvo::XmlEscapeChar(0xD800, out, false, false, false, run), orvo::parsers::EncodingException);
}

TEST(DomReadTest, UnescapingAndWhitespace)
{
    struct Case
    {
        const char* name;
        const wchar_t* xml;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"raw tab", L"<a>a\tb</a>", L"a b"},
        {"entity tab", L"<a>a&tab;b</a>", L"a\tb"},
        {"space run", L"<a>a   b</a>", L"a b"},
        {"nbsp pair", L"<a>a &nbsp;b</a>", L"a  b"},
        {"numeric", L"<a>&#65;&#x41;</a>", L"AA"},
        {"html named, own names in any case", L"<a>&eacute;&AMP;&Tab;</a>", L"\u00e9&\t"},
        {"escaped entity stays escaped", L"<a>&amp;lt;</a>", L"&lt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dom dom;
        ASSERT_TRUE(dom.parse(String(c.xml)).ok);
        EXPECT_EQ(findElement(dom.document().child(0)->asElement(), String())->child(0)->text(), String(c.text));
    }
}

TEST(DomReadTest, LocatedFaults)
{
    Dom dom;
    const auto r = dom.parse(String(L"<a>\r\n< b/></a>"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2u);
    EXPECT_EQ(r.column, 2u);
    XmlFormat f;
    try {
        f.parse(dom, String(L"<a>\n<b x='<'/></a>"));
        FAIL();
    } catch (const orvo::DomXmlException& e) {
        EXPECT_EQ(e.message(), String(L"Parse failed at line: 2, column: 7"));
    }
}

TEST(DomWriteTest, ElementsAttributesAndCData)
{
    Dom dom;
    orvo::DomBuilder b(dom);
    b.startElement("r");
    b.setAttribute("q", "a\"b");
    b.startElement("t");
    b.text("a\"b");
    b.endElement();
    b.startElement("e");
    b.endElement();
    b.startElement("c");
    b.cdata("x]]>y");
    b.comment("not written");
    b.endElement();
    b.endElement();
    EXPECT_EQ(textOf(dom), String(L"<r q=\"a&quot;b\"><t>a\"b</t><e/><c><![CDATA[x]]]]><![CDATA[>y]]></c></r>"));
    EXPECT_NE(dom.document().child(0)->asElement()->findChild("c")->child(1)->asComment(), nullptr);

    Dom back;
    ASSERT_TRUE(back.parse(textOf(dom)).ok);
    const DomElement* c = findElement(&static_cast<DomElement&>(*back.document().child(0)), "c");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->childCount(), 1u); // the split section reads back whole; the comment was not written
    EXPECT_EQ(c->child(0)->text(), String(L"x]]>y"));
}

TEST(DomWriteTest, DeclarationNamesTheCodePage)
{
    struct Case
    {
        unsigned cp;
        const char* name;
    };
    for (const Case c : {Case{65001, "UTF-8"}, Case{28591, "ISO-8859-1"}, Case{1200, "UTF-16"}, Case{12000, "UCS-4"}, Case{437, ""}}) {
        SCOPED_TRACE(c.cp);
        Dom dom;
        XmlFormat f;
        f.codePage = c.cp;
        EXPECT_EQ(f.toString(dom), String(L"<?xml version=\"1.0\" encoding=\"") + String(c.name) + L"\" standalone=\"yes\" ?>");
    }
}

TEST(DomWriteTest, PrettyIndentsAndKeepsLineFeedText)
{
    Dom dom;
    ASSERT_TRUE(dom.parse(String(L"<r><a>x</a><b><c/></b></r>")).ok);
    auto* a = dom.document().child(0)->asElement()->findChild("a");
    a->child(0)->setText("x\n");
    XmlFormat f;
    f.declaration = false;
    f.pretty = true;
    // An escaped line end reads back as itself; a raw one would read back as a space.
    EXPECT_EQ(f.toString(dom), String(L"<r>\n\t<a>x&#xA;</a>\n\t<b>\n\t\t<c/>\n\t</b>\n</r>\n"));
    Dom back;
    ASSERT_TRUE(back.parse(f.toString(dom)).ok);
    EXPECT_EQ(back.document().child(0)->asElement()->findChild("a")->child(0)->text(), String(L"x\n"));
    f.escapeText = false;
    EXPECT_EQ(f.toString(dom), String(L"<r>\n\t<a>x\n\t</a>\n\t<b>\n\t\t<c/>\n\t</b>\n</r>\n"));
}

TEST(DomReadTest, StreamsRoundTripInEveryWritableCodePage)
{
    for (const unsigned cp : {65001u, 28591u, 1200u}) {
        SCOPED_TRACE(cp);
        Dom dom;
        orvo::DomBuilder b(dom);
        b.startElement("r");
        b.setAttribute("v", L"\u00e9 1\t2");
        b.text(L"caf\u00e9 &  <x>");
        b.endElement();
        XmlFormat f;
        f.codePage = cp;
        std::vector<std::uint8_t> bytes;
        if (cp == 1200)
            bytes = {0xFF, 0xFE};
        orvo::TStdStringStream out;
        f.write(dom, out);
        bytes.insert(bytes.end(), out.str().begin(), out.str().end());
        orvo::TConstMemRefStream in(bytes.data(), bytes.size());
        Dom back;
        XmlFormat r;
        ASSERT_TRUE(r.read(back, in).ok);
        EXPECT_EQ(r.codePage, cp);
        const DomElement* e = back.document().child(0)->asElement();
        bool found = false;
        EXPECT_EQ(e->attribute("v", found), String(L"\u00e9 1\t2"));
        EXPECT_TRUE(found);
        EXPECT_EQ(e->child(0)->text(), String(L"caf\u00e9 &  <x>"));
    }
}

TEST(DomTreeTest, PathsCursorAndCopies)
{
    Dom dom;
    ASSERT_TRUE(dom.parse(String(L"<r><i n='1'/><o/><i n='2'>t</i></r>")).ok);
    DomElement* r = dom.document().child(0)->asElement();
    EXPECT_EQ(findElement(r, "o/missing"), nullptr);
    DomElement* made = findOrCreateElement(r, "o/x/y");
    EXPECT_EQ(findElement(r, "o/x/y"), made);
    EXPECT_EQ(outerXml(*r->findChild("o")), String(L"<o><x><y/></x></o>"));
    EXPECT_EQ(innerXml(*r->findChild("o")), String(L"<x><y/></x>"));

    orvo::DomCursor cur = dom.cursor();
    ASSERT_TRUE(cur.enterChild("r"));
    bool found = false;
    ASSERT_TRUE(cur.enterChild("i"));
    EXPECT_EQ(cur.current()->attribute("n", found), String("1"));
    cur.leave();
    ASSERT_TRUE(cur.enterChild("i"));
    EXPECT_EQ(cur.current()->attribute("n", found), String("2"));
    cur.leave();
    EXPECT_FALSE(cur.enterChild("i"));
    EXPECT_TRUE(cur.atEnd());
    cur.leave();

    orvo::DomChildIterator it(*r, "i");
    int n = 0;
    while (it.next())
        ++n;
    EXPECT_EQ(n, 2);

    const auto copy = r->clone();
    r->clear();
    EXPECT_EQ(outerXml(*copy), String(L"<r><i n=\"1\"/><o><x><y/></x></o><i n=\"2\">t</i></r>"));
}

TEST(DomTreeTest, DeepTreesParseWriteCopyAndDie)
{
    constexpr int kDepth = 100000;
    std::wstring text;
    for (int i = 1; i < kDepth; ++i)
        text += L"<d>";
    text += L"<d/>";
    for (int i = 1; i < kDepth; ++i)
        text += L"</d>";
    orvo::RCPtr<Dom> dom(new Dom);
    ASSERT_TRUE(dom->parse(String(text)).ok);
    const auto copy = dom->document().clone();
    EXPECT_TRUE(innerXml(*copy) == String(text)); // not EXPECT_EQ: a failure would print megabytes
}

} // namespace
