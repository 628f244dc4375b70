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
    std::string bytes(out.GetDataSize(), '\0');
    ASSERT_TRUE(out.GetDataHere(bytes.data()));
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
        EXPECT_EQ(c.ok, in.SetData(c.data.size(), c.data.data()));
        EXPECT_EQ(c.names, in.names());
    }
}

} // namespace
