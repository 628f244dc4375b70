#include "orvo/orvo_archivexml.h"

#include <gtest/gtest.h>

#include "orvo_test_tempfolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using orvo::Archive;
using orvo::ArchiveElementScope;
using orvo::ArchiveXml;
using orvo::String;

class ArchiveXmlTest : public orvo::test::TempFolderTest
{
protected:
    ArchiveXmlTest() : TempFolderTest("orvo_archivexml_") {}
    std::size_t fileCount() const
    {
        return std::size_t(std::distance(std::filesystem::directory_iterator(m_dir), {}));
    }
};

TEST_F(ArchiveXmlTest, StoresAndLoadsValuesAttributesAndCData)
{
    const String file = path("a.xml");
    {
        ArchiveXml ar(file, Archive::Save);
        ArchiveElementScope root(ar, L"root");
        int five = 5;
        String name = L"a  b <&> \"q\"";
        ar.serializeAttribute(String(L"name"), name);
        {
            ArchiveElementScope e(ar, L"int");
            ar.serialize(five);
        }
        {
            ArchiveElementScope e(ar, L"pi");
            double pi = 3.14159265;
            ar.serialize(pi);
        }
        {
            ArchiveElementScope e(ar, L"c");
            for (const wchar_t* part : {L"x]]>", L"y", L"z"}) {
                ar.beginCData();
                ar.writeString(part);
                ar.endCData();
            }
        }
        ar.writeComment(L"kept out of the file");
        EXPECT_EQ(fileCount(), 1u); // the temporary file only: the target is written at the end
    }
    EXPECT_EQ(fileCount(), 1u);
    const std::string text = contents(file);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u);
    EXPECT_NE(text.find("<int>5</int>"), std::string::npos) << text;
    EXPECT_EQ(text.find("kept out"), std::string::npos);

    ArchiveXml in(file, Archive::Load);
    ArchiveElementScope root(in, L"root");
    ASSERT_TRUE(root.isOpen());
    String name;
    EXPECT_TRUE(in.serializeAttribute(String(L"name"), name));
    EXPECT_EQ(name, String(L"a  b <&> \"q\""));
    int value = 0;
    {
        ArchiveElementScope e(in, L"int");
        in.serialize(value);
    }
    EXPECT_EQ(value, 5);
    {
        ArchiveElementScope e(in, L"c");
        String c;
        in.serialize(c);
        EXPECT_EQ(c, String(L"x]]>yz"));
    }
}

TEST_F(ArchiveXmlTest, MissingElementsKeepStringsAndSkipNestedElements)
{
    ArchiveXml ar(Archive::Load);
    ar.readFromString(L"<r><a>1</a><b2/><c>3</c></r>");
    ArchiveElementScope r(ar, L"r");
    EXPECT_FALSE(ar.beginElement(L"b"));
    String s = L"keep";
    ar.serialize(s);
    EXPECT_EQ(s, String(L"keep"));
    int i = 7;
    ar.serialize(i);
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(ar.beginElement(L"a"));
    ar.endElement();
    ar.endElement();
    ArchiveElementScope c(ar, L"c");
    ASSERT_TRUE(c.isOpen());
    int v = 0;
    ar.serialize(v);
    EXPECT_EQ(v, 3);
}

TEST_F(ArchiveXmlTest, MisuseThrows)
{
    ArchiveXml ar(Archive::Save);
    ar.beginElement(L"r");
    ar.beginCData();
    EXPECT_THROW(ar.beginCData(), orvo::ArchiveException);
    ar.endCData();
    ar.beginAttribute(L"x");
    EXPECT_THROW(ar.beginElement(L"y"), orvo::ArchiveException);
}

TEST_F(ArchiveXmlTest, IteratesChildrenAndMementosReplay)
{
    ArchiveXml ar(Archive::Load);
    ar.readFromString(L"<r><c k='v'><x>1</x>t<x>2</x></c></r>");
    ArchiveElementScope r(ar, L"r");
    ArchiveElementScope c(ar, L"c");
    auto memento = ar.createMemento();
    ASSERT_TRUE(memento);
    int n = 0;
    while (ar.enterNextChild()) {
        ++n;
        ar.endElement();
    }
    EXPECT_EQ(n, 3);

    ArchiveXml out(Archive::Save);
    {
        ArchiveElementScope e(out, L"copy");
        memento->copyTo(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_EQ(text, String(L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><copy k=\"v\"><x>1</x>t<x>2</x></copy>"));

    // the memento reads from the captured position, independently of the archive
    ArchiveElementScope x(*memento, L"x");
    int v = 0;
    memento->serialize(v);
    EXPECT_EQ(v, 1);
}

TEST_F(ArchiveXmlTest, CurrentNodeIsTheNextChildOfTheOpenElement)
{
    ArchiveXml ar(Archive::Load);
    ar.readFromString(L"<m><whats_new>notes</whats_new></m>");
    EXPECT_EQ(ar.currentNode(), nullptr);
    ArchiveElementScope m(ar, L"m");
    ArchiveElementScope w(ar, L"whats_new");
    ASSERT_NE(ar.currentNode(), nullptr);
    EXPECT_EQ(ar.currentNode()->text(), String(L"notes"));
}

TEST_F(ArchiveXmlTest, BadFilesThrowLocatedArchiveErrors)
{
    const String bad = path("bad.xml");
    std::ofstream(std::filesystem::path(bad.toStdWString())) << "<a>\n  <b></a";
    try {
        ArchiveXml ar(bad, Archive::Load);
        FAIL();
    } catch (const orvo::ArchiveCorruptedException& e) {
        EXPECT_EQ(e.message(), String(L"Corrupted XML Archive:\n\n\"") + bad + L"\"\n\nParse failed at line: 2, column: 9");
    }
    EXPECT_THROW(ArchiveXml(path("missing.xml"), Archive::Load), orvo::ArchiveInvalidFileException);
    EXPECT_THROW(ArchiveXml(path("no/such/folder/x.xml"), Archive::Save), orvo::ArchiveInvalidFileException);
}

TEST_F(ArchiveXmlTest, FailedReplacementKeepsTheOldFile)
{
    const String file = path("s.xml");
    std::ofstream(std::filesystem::path(file.toStdWString())) << "<old/>";
    String reported;
    {
        ArchiveXml ar(file, Archive::Save);
        ar.errorSignal().connect([&](const String& text) { reported = text; });
        ArchiveElementScope e(ar, L"new");
        ArchiveXml::failNextFlushForTesting();
    }
    EXPECT_EQ(reported, String(L"Failed to write to \"") + file + L"\")");
    EXPECT_EQ(contents(file), "<old/>");
    EXPECT_EQ(fileCount(), 1u);
}

} // namespace
