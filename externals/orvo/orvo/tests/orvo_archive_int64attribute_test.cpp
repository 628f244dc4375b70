#include "orvo/orvo_archive.h"

#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_archivexmldoc.h"
#include "orvo/orvo_stringtoint.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

using orvo::Archive;
using orvo::ArchiveElementScope;
using orvo::String;

// A stream archive that holds every attribute, so the binary and plain-text forms can be seen.
class AttributeArchive : public Archive
{
public:
    using Archive::Archive;
    bool beginAttribute(const wchar_t*) override { return true; }
};

TEST(ArchiveInt64Attribute, RoundTripsInEveryArchiveForm)
{
    const std::int64_t values[] = {0, -5, 31, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()};
    for (const std::uint32_t textFlag : {0u, std::uint32_t(Archive::Text)}) {
        SCOPED_TRACE(textFlag);
        std::stringstream stream;
        {
            AttributeArchive out(static_cast<std::ostream&>(stream), Archive::Save | textFlag);
            for (std::int64_t v : values)
                EXPECT_TRUE(Archive::serializeInt64Attribute(out, L"v", v));
        }
        if (textFlag == 0) {
            EXPECT_EQ(stream.str().size(), 8u * std::size(values));
        }
        AttributeArchive in(static_cast<std::istream&>(stream), Archive::Load | textFlag);
        for (std::int64_t v : values) {
            std::int64_t read = 99;
            EXPECT_TRUE(Archive::serializeInt64Attribute(in, L"v", read));
            EXPECT_EQ(read, v);
        }
        std::int64_t past = 7;
        EXPECT_THROW(Archive::serializeInt64Attribute(in, L"v", past), orvo::ArchiveReadFailException);
        EXPECT_EQ(past, 7);
    }

    orvo::ArchiveXmlDoc typedOut(Archive::Save);
    {
        ArchiveElementScope e(typedOut, L"r");
        std::int64_t v = -9000000000;
        Archive::serializeInt64Attribute(typedOut, L"big", v);
    }
    orvo::ArchiveXmlDoc typedIn(Archive::Load);
    typedIn.load(orvo::ToUtf8(typedOut.toText()));
    ArchiveElementScope e(typedIn, L"r");
    std::int64_t v = 0;
    EXPECT_TRUE(Archive::serializeInt64Attribute(typedIn, L"big", v));
    EXPECT_EQ(v, -9000000000);
}

TEST(ArchiveInt64Attribute, TextAcceptsEveryBase)
{
    struct Case {
        const char* text;
        std::int64_t value;
    };
    const Case cases[] = {{"b101", 5}, {"0b101", 5}, {"$1F", 31}, {"0x1F", 31}, {"1Fh", 31},
                          {"31", 31},  {"-5", -5},   {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        orvo::ArchiveXml ar(Archive::Load);
        ar.readFromString(String("<r v=\"") + c.text + "\"/>");
        ArchiveElementScope e(ar, L"r");
        std::int64_t v = 77;
        EXPECT_TRUE(Archive::serializeInt64Attribute(ar, L"v", v));
        EXPECT_EQ(v, c.value);
    }
}

TEST(ArchiveInt64Attribute, MissingKeepsTheValueAndUnknownBaseFails)
{
    orvo::ArchiveXml ar(Archive::Load);
    ar.readFromString(L"<r v=\"abc\" flag=\"1\"/>");
    ArchiveElementScope e(ar, L"r");
    std::int64_t kept = 12;
    EXPECT_FALSE(Archive::serializeInt64Attribute(ar, L"missing", kept));
    EXPECT_EQ(kept, 12);
    bool flag = false;
    EXPECT_TRUE(Archive::serializeBoolAttribute(ar, L"flag", flag));
    EXPECT_TRUE(flag);
    try {
        std::int64_t v = 0;
        Archive::serializeInt64Attribute(ar, L"v", v);
        FAIL() << "no exception";
    } catch (const orvo::BadStringConversion& ex) {
        EXPECT_EQ(ex.message(), String(L"Unknown base (0) for conversion of \"abc\""));
    }
}

} // namespace
