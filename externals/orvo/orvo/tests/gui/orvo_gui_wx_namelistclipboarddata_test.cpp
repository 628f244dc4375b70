#include "orvo/orvo_gui_wx_namelistclipboarddata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "orvo/orvo_archive.h"

namespace {

using orvo::String;
using orvo::gui::wx::NameListClipboardData;

std::string stringBytes(const String& s)
{
    std::ostringstream out;
    {
        orvo::Archive ar(out, orvo::Archive::Save);
        String copy = s;
        ar.serialize(copy);
    }
    return out.str();
}

std::string header(std::int32_t version, std::uint32_t count)
{
    std::string h(8, '\0');
    std::memcpy(h.data(), &version, 4);
    std::memcpy(h.data() + 4, &count, 4);
    return h;
}

TEST(NameListClipboardData, BytesAndWhatReadingThemChanges)
{
    const NameListClipboardData out(std::vector<String>{L"a", L"b"});
    EXPECT_EQ(String(L"OrvoNameListClipboardDataFormat"), String(NameListClipboardData::format().GetId()));
    const wxDataFormat& f = NameListClipboardData::format();
    std::string bytes(out.GetDataSize(f), '\0');
    ASSERT_TRUE(out.GetDataHere(f, bytes.data()));
    EXPECT_EQ(header(0, 2) + stringBytes(L"a") + stringBytes(L"b"), bytes);

    struct Case
    {
        const char* name;
        std::string data;
        bool ok;
        std::vector<String> names;
    };
    const std::vector<String> before{L"kept"};
    const Case cases[] = {
        {"round trip", bytes, true, {L"a", L"b"}},
        {"empty list", header(0, 0), true, {}},
        {"older version reads", header(-1, 1) + stringBytes(L"x"), true, {L"x"}},
        {"newer version changes nothing", header(1, 1) + stringBytes(L"x"), true, before},
        {"count beyond the data", header(0, 1000000) + stringBytes(L"x"), false, before},
        {"cut in the header", header(0, 2).substr(0, 6), false, before},
        {"cut in a name", bytes.substr(0, bytes.size() - 1), false, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameListClipboardData in(before);
        EXPECT_EQ(c.ok, in.SetData(f, c.data.size(), c.data.data()));
        EXPECT_EQ(c.names, in.names());
    }
}

std::string dataOf(const NameListClipboardData& data, const wxDataFormat& format)
{
    std::string bytes(data.GetDataSize(format), '\0');
    if (!data.GetDataHere(format, bytes.data()))
        return "failed";
    return bytes;
}

TEST(NameListClipboardData, OffersTheNamesAsText)
{
    const NameListClipboardData out(std::vector<String>{L"ab", L"c\u00e9"});
    ASSERT_EQ(3u, out.GetFormatCount());
    wxDataFormat formats[3];
    out.GetAllFormats(formats);
    EXPECT_EQ(NameListClipboardData::format(), formats[0]);
    EXPECT_EQ(wxDataFormat(wxDF_TEXT), formats[1]);
    EXPECT_EQ(wxDataFormat(wxDF_UNICODETEXT), formats[2]);
    EXPECT_EQ(NameListClipboardData::format(), out.GetPreferredFormat(wxDataObject::Set));
    EXPECT_EQ(std::string("ab\r\nc\xc3\xa9", 7) + '\0', dataOf(out, wxDataFormat(wxDF_UNICODETEXT)));
    EXPECT_EQ(std::string("ab\r\nc\xe9", 6) + '\0', dataOf(out, wxDataFormat(wxDF_TEXT)));
    EXPECT_EQ(0u, out.GetDataSize(wxDataFormat(wxDF_BITMAP)));
    EXPECT_FALSE(out.GetDataHere(wxDataFormat(wxDF_BITMAP), nullptr));

    const NameListClipboardData privateOnly(std::vector<String>{L"x"}, false);
    EXPECT_EQ(1u, privateOnly.GetFormatCount());
    EXPECT_EQ(0u, privateOnly.GetDataSize(wxDataFormat(wxDF_UNICODETEXT)));
}

TEST(NameListClipboardData, PastedTextSplitsIntoTrimmedNames)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<String> names;
    } cases[] = {
        {"comma and blank, line break, tab", "one, two\r\nthree\tfour", {L"one", L"two", L"three", L"four"}},
        {"separators only", ",\r\n\t,", {}},
        {"a blank piece stays as an empty name", "a, ,b", {L"a", L"", L"b"}},
        {"counted zero byte", std::string("a\nb\0", 4), {L"a", L"b"}},
        {"UTF-8", "c\xc3\xa9", {L"c\u00e9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameListClipboardData in;
        EXPECT_TRUE(in.SetData(wxDataFormat(wxDF_UNICODETEXT), c.text.size(), c.text.data()));
        EXPECT_EQ(c.names, in.names());
        EXPECT_EQ("failed", dataOf(in, NameListClipboardData::format())) << "no private form from text";
    }
    NameListClipboardData ansi;
    const std::string latin = "caf\xe9,x";
    EXPECT_TRUE(ansi.SetData(wxDataFormat(wxDF_TEXT), latin.size(), latin.data()));
    EXPECT_EQ((std::vector<String>{L"caf\u00e9", L"x"}), ansi.names());
}

} // namespace
