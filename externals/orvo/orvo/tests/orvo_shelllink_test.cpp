#include "orvo/orvo_shelllink.h"

#include "orvo_test_tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using orvo::ShellLink;
using orvo::ShellPath;
using orvo::String;

class ShellLinkTest : public orvo::test::TempFolderTest
{
protected:
    ShellLinkTest() : TempFolderTest("orvo_shelllink_") {}
};

TEST_F(ShellLinkTest, SavedLinksLoadBackWithTargetAndDescription)
{
    std::filesystem::create_directories(m_dir / "a folder" / "100%");
    const ShellPath target(path("a folder/100%"));
    ASSERT_TRUE(target.isValid());
    ShellLink link;
    link.setTarget(target);
    link.setDescription(L" Calibrations\nof the week");
    ASSERT_TRUE(link.save(path("week.desktop")));
    EXPECT_EQ(link.linkFile(), path("week.desktop"));

    ShellLink loaded;
    ASSERT_TRUE(loaded.load(path("week.desktop")));
    EXPECT_TRUE(loaded.target().equals(target));
    EXPECT_EQ(loaded.description(), String(L" Calibrations\nof the week"));
    EXPECT_EQ(loaded.linkFile(), path("week.desktop"));

    const ShellLink copy = loaded;
    loaded.setDescription(L"changed");
    EXPECT_EQ(copy.description(), String(L" Calibrations\nof the week"));
}

TEST_F(ShellLinkTest, BadLinksAreRefusedAndChangeNothing)
{
    ShellLink empty;
    EXPECT_FALSE(empty.save(path("none.desktop")));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "none.desktop"));

    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not a link", "[Desktop Entry]\nType=Application\nURL=file:///\n"},
        {"no URL", "[Desktop Entry]\nType=Link\n"},
        {"other group", "[Other]\nType=Link\nURL=file:///\n"},
        {"missing target", "[Desktop Entry]\nType=Link\nURL=file:///no/such/place\n"},
        {"remote file URL", "[Desktop Entry]\nType=Link\nURL=file://host/etc\n"},
        {"NUL byte", std::string("[Desktop Entry]\nType=Link\nURL=file:///\0\n", 35)},
        {"binary", "\x01\x02\xff\xfe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(m_dir / "bad.desktop", std::ios::binary | std::ios::trunc) << c.bytes;
        ShellLink link;
        link.setDescription(L"kept");
        EXPECT_FALSE(link.load(path("bad.desktop")));
        EXPECT_EQ(link.description(), String(L"kept"));
        EXPECT_EQ(link.linkFile(), String());
    }
    ShellLink link;
    EXPECT_FALSE(link.load(path("missing.desktop")));
}

TEST(ShellLinkParse, DescriptionsAreCutAt254Characters)
{
    String target, description;
    ASSERT_TRUE(ShellLink::parse("[Desktop Entry]\r\nType = Link\r\nURL=file:///tmp\r\nComment=" + std::string(300, 'x') + "\r\n",
                                 target, description));
    EXPECT_EQ(target, String(L"/tmp"));
    EXPECT_EQ(description.length(), 254u);
}

} // namespace
