#include "orvo/orvo_archivexmldoc.h"

#include "orvo/orvo_archivexml.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using orvo::Archive;
using orvo::ArchiveElementScope;
using orvo::ArchiveXmlDoc;
using orvo::String;

TEST(ArchiveXmlDocTest, NumberTexts)
{
    ArchiveXmlDoc ar(Archive::Save);
    ar.setOutputOptions(false, '\t', 0);
    ArchiveElementScope r(ar, L"r");
    for (double d : {0.1, 2.0, -1.25}) {
        ArchiveElementScope e(ar, L"d");
        ar.serialize(d);
    }
    float f = 0.1f;
    {
        ArchiveElementScope e(ar, L"f");
        ar.serialize(f);
    }
    std::string text;
    ar.save(text);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><r><d>0.1</d><d>2.0</d><d>-1.25</d><f>0.100000001</f></r>");
}

TEST(ArchiveXmlDocTest, ReadingNumbersAndBooleans)
{
    struct Case
    {
        const char* name;
        const char* text;
        int expected;
    };
    for (const Case c : {Case{"hex", "0x1F", 31}, Case{"trailing junk", "12abc", 12}, Case{"no digits", "abc", 77}}) {
        SCOPED_TRACE(c.name);
        ArchiveXmlDoc ar(Archive::Load);
        ar.load(std::string("<v>") + c.text + "</v>");
        ArchiveElementScope e(ar, L"v");
        int v = 77;
        ar.serialize(v);
        EXPECT_EQ(v, c.expected);
    }
    ArchiveXmlDoc ar(Archive::Load);
    ar.load(std::string("<r><a>true</a><b>1</b><c>yes</c></r>"));
    ArchiveElementScope r(ar, L"r");
    bool a = false, b = false, c = false;
    { ArchiveElementScope e(ar, L"a"); ar.serialize(a); }
    { ArchiveElementScope e(ar, L"b"); ar.serialize(b); }
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    ArchiveElementScope e(ar, L"c");
    EXPECT_THROW(ar.serialize(c), orvo::ArchiveException);
}

TEST(ArchiveXmlDocTest, ElementsByNameMissingElementsAndCDataThroughAFile)
{
    const auto file = std::filesystem::temp_directory_path() /
                      ("orvo_archivexmldoc_test-" + std::to_string(::getpid()) + ".xml");
    {
        ArchiveXmlDoc ar(String(file.wstring()), Archive::Save);
        ArchiveElementScope r(ar, L"r");
        for (int i : {1, 2}) {
            { ArchiveElementScope item(ar, L"item"); ar.serialize(i); }
            if (i == 1) { ArchiveElementScope other(ar, L"other"); }
        }
        ArchiveElementScope c(ar, L"c");
        ar.beginCData();
        ar.writeString(L"a]]>b");
        ar.endCData();
    }
    ArchiveXmlDoc in(String(file.wstring()), Archive::Load);
    ArchiveElementScope r(in, L"r");
    int first = 0, second = 0, missing = 5;
    { ArchiveElementScope e(in, L"item"); in.serialize(first); }
    {
        EXPECT_FALSE(in.beginElement(L"nothing"));
        in.serialize(missing);
        EXPECT_FALSE(in.beginElement(L"deeper"));
        in.endElement();
        in.endElement();
    }
    { ArchiveElementScope e(in, L"item"); in.serialize(second); }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(missing, 5);
    ArchiveElementScope c(in, L"c");
    in.beginCData();
    String text;
    in.serialize(text);
    in.endCData();
    EXPECT_EQ(text, String(L"a]]>b"));
    std::filesystem::remove(file);
}

TEST(ArchiveXmlDocTest, CommentsAndCorruptText)
{
    ArchiveXmlDoc ar(Archive::Save);
    EXPECT_THROW(ar.writeComment(L"a--b"), orvo::ArchiveException);
    EXPECT_THROW(ar.writeComment(L"-x"), orvo::ArchiveException);
    EXPECT_NO_THROW(ar.writeComment(L"a-b"));
    ArchiveXmlDoc bad(Archive::Load);
    try {
        bad.load(std::string("<a>\n<b></a>"));
        FAIL();
    } catch (const orvo::ArchiveCorruptedException& e) {
        EXPECT_NE(e.message().find(L"End tag does not match start tag (a)"), String::npos);
        EXPECT_NE(e.message().find(L"line: 2, col: 4"), String::npos) << e.message();
    }
}

TEST(ArchiveXmlDocTest, CopyToAnotherKindOfArchiveReplaysContent)
{
    ArchiveXmlDoc ar(Archive::Load);
    ar.load(std::string("<r><c k='v'><x>1</x>t</c></r>"));
    ArchiveElementScope r(ar, L"r");
    ArchiveElementScope c(ar, L"c");
    orvo::ArchiveXml out(Archive::Save);
    {
        ArchiveElementScope e(out, L"copy");
        ar.copyTo(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_EQ(text, String(L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><copy k=\"v\"><x>1</x>t</copy>"));
}

} // namespace
