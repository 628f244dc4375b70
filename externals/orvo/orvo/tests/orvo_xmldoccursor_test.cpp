#include "orvo/orvo_xmldoc.h"

#include <gtest/gtest.h>


namespace {

using orvo::XmlDoc;
using orvo::XmlDocCursor;

TEST(XmlDocCursor, FindsChildrenByExactNameInDocumentOrder)
{
    XmlDoc doc;
    ASSERT_TRUE(doc.parse(std::string_view("<root><!-- c -->text<item n='1'/><Item n='2'/><item n='3'/><x/></root>")).ok);
    struct Case
    {
        const char* name;
        const char* search;
        bool found;
    };
    const Case cases[] = {
        {"after a comment and a text", "item", true},
        {"case is kept", "ITEM", false},
        {"other case", "Item", true},
        {"prefix is not a match", "it", false},
        {"longer is not a match", "items", false},
        {"empty name", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocCursor cursor(&doc);
        ASSERT_TRUE(cursor.findChild("root"));
        EXPECT_EQ(c.found, cursor.findChild(c.search));
        if (c.found)
            EXPECT_EQ(2u, cursor.depth() - 1);
    }

    // Repeated requests walk elements of one name one by one; a start of 0 finds nothing.
    XmlDocCursor cursor(&doc);
    ASSERT_TRUE(cursor.enterChild("root"));
    for (const char* expected : {"1", "3"}) {
        ASSERT_TRUE(cursor.enterChild("item"));
        EXPECT_EQ(orvo::String(expected), doc.value(doc.findAttribute(cursor.current(), "n")));
        cursor.pop();
    }
    EXPECT_FALSE(cursor.enterChild("item"));
    EXPECT_FALSE(cursor.findFrom(0, "item"));
}

TEST(XmlDocCursor, AnElementWithAnEmptyNameIsFoundOnlyByAnEmptyName)
{
    // The parser refuses an empty element name, so the document is built.
    XmlDoc doc;
    const auto root = doc.addChild(XmlDoc::kDocument, orvo::XmlNodeKind::Element);
    doc.setName(root, std::string_view("root"));
    const auto text = doc.addChild(root, orvo::XmlNodeKind::Text);
    (void)text;
    const auto unnamed = doc.addChild(root, orvo::XmlNodeKind::Element);
    doc.setName(unnamed, std::string_view(""));
    XmlDocCursor cursor(&doc);
    ASSERT_TRUE(cursor.findChild("root"));
    EXPECT_FALSE(cursor.findChild("x"));
    ASSERT_TRUE(cursor.findChild(""));
    EXPECT_EQ(unnamed, cursor.current());
}

} // namespace
