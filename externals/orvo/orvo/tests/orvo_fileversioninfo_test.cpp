#include "orvo/orvo_fileversioninfo.h"

#include "orvo/orvo_filesystem.h"

#include <gtest/gtest.h>

namespace {

TEST(FileVersionInfoTest, TheProgramCarriesTheProjectVersion)
{
    const orvo::FileVersionInfo info;
    ASSERT_TRUE(info.isValid());
    const orvo::FileVersionInfo::Version v = info.version();
    EXPECT_EQ(v.major, 4u);
    EXPECT_EQ(v.minor, 0u);
    EXPECT_FALSE(info.legalCopyright().empty());
    EXPECT_EQ(info.buildDateTime().length(), 19u);
    EXPECT_EQ(info.getString(L"FileVersion"), orvo::String("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.patch).arg(v.build).str());
    EXPECT_EQ(info.getString(L""), orvo::String());
    EXPECT_EQ(info.getString(L"NoSuchValue"), orvo::String());
    EXPECT_TRUE(orvo::FileVersionInfo(orvo::GetModulePath()).isValid());
}

TEST(FileVersionInfoTest, OtherFilesHaveNoRecord)
{
    for (const wchar_t* path : {L"/etc/hostname", L"/no/such/file", L""}) {
        SCOPED_TRACE(orvo::ToUtf8(path));
        const orvo::FileVersionInfo info{orvo::String(path)};
        EXPECT_FALSE(info.isValid());
        EXPECT_EQ(info.legalCopyright(), orvo::String());
        const orvo::FileVersionInfo::Version v = info.version();
        EXPECT_EQ(v.major + v.minor + v.patch + v.build, 0u);
    }
    int local = 0;
    EXPECT_FALSE(orvo::FileVersionInfo(static_cast<orvo::FileVersionInfo::ModuleHandle>(&local)).isValid());
}

TEST(FileVersionInfoTest, VersionWordsOfTheFixedRecord)
{
    const orvo::FileVersionInfo::Version v = orvo::FileVersionInfo::versionOf((3u << 16) | 2u, (1234u << 16) | 7u);
    EXPECT_EQ(v.major, 3u);
    EXPECT_EQ(v.minor, 2u);
    EXPECT_EQ(v.patch, 7u);
    EXPECT_EQ(v.build, 1234u);
}

} // namespace
