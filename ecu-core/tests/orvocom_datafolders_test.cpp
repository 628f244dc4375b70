// The per-kind data folders kept in the current user's registry, the calibration subfolders of an
// ECU and version, and the calibration file names built from an identity.
#include "orvocom/orvocom_datafolders.h"

#include "orvo/orvo_filesystem.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvo_test_tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using orvo::RegistryKey;
using orvo::String;

class DataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_oldConfig = old;
        ::setenv("XDG_CONFIG_HOME", m_scratch.dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_oldConfig)
            ::setenv("XDG_CONFIG_HOME", m_oldConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    static RegistryKey settingsKey(const wchar_t* sub)
    {
        RegistryKey key(RegistryKey::currentUser());
        key.createPath(String(L"Software\\ORVO\\Orvocom\\") + sub, RegistryKey::ReadWrite);
        return key;
    }
    static void setFlag(const wchar_t* name, bool on)
    {
        settingsKey(L"Defaults").setValue(String(name), orvo::RegistryValue(4, {std::uint8_t(on), 0, 0, 0}));
    }
    static std::optional<String> stored(const wchar_t* name)
    {
        RegistryKey key(RegistryKey::currentUser());
        if (!key.openSubKey(String(L"Software\\ORVO\\Orvocom\\Dir"), RegistryKey::ReadWrite))
            return std::nullopt;
        key.open(String(L"Software\\ORVO\\Orvocom\\Dir"), RegistryKey::ReadWrite);
        bool ok = false;
        const orvo::RegistryValue v = key.queryValue(String(name), &ok);
        if (!ok)
            return std::nullopt;
        return v.toString();
    }
    static String fallback(const wchar_t* folder)
    {
        String base = orvo::GetDefaultFolder();
        if (base.empty() || base.Last() != L'/')
            base += L"/";
        return base + folder;
    }

    orvo::test::ScratchFolder m_scratch{"orvocom_datafolders_"};
    std::optional<std::string> m_oldConfig;
};

TEST_F(DataFolderTest, KindNames)
{
    const std::tuple<int, const wchar_t*, const wchar_t*> kinds[] = {
        {0, L"Template", L"Templates"}, {1, L"Dash", L"Dashboards"}, {2, L"Fin", L"FIN Files"},
        {3, L"Kiv", L"KIV Files"},      {4, L"Cal", L"Calibrations"}, {5, L"Log", L"Log Files"},
        {6, L"Export", L"Import-Export"}, {7, L"", L""},             {-1, L"", L""}};
    for (const auto& [kind, value, folder] : kinds) {
        EXPECT_EQ(orvocom::dataFolderValueName(kind), value) << kind;
        EXPECT_EQ(orvocom::dataFolderDisplayName(kind), folder) << kind;
    }
}

TEST_F(DataFolderTest, MissingFolderIsMadeAndStored)
{
    const String first = orvocom::dataFolderForKind(orvocom::CalibrationFolder);
    EXPECT_EQ(first, fallback(L"Calibrations"));
    ASSERT_TRUE(stored(L"Cal").has_value());
    EXPECT_EQ(*stored(L"Cal"), first + L"/");
    EXPECT_EQ(orvocom::dataFolderForKind(orvocom::CalibrationFolder), first + L"/") << "read back";
    EXPECT_FALSE(stored(L"Log").has_value());
}

TEST_F(DataFolderTest, UnknownKindTouchesNothing)
{
    EXPECT_EQ(orvocom::dataFolderForKind(9), orvo::GetDefaultFolder());
    EXPECT_FALSE(stored(L"Cal").has_value());
    orvocom::storeDataFolderForKind(9, L"/x");
    orvocom::storeDataFolderForKind(orvocom::LogFolder, String());
    EXPECT_FALSE(stored(L"Log").has_value()) << "an empty folder writes nothing";
}

TEST_F(DataFolderTest, StoredFoldersKeepOneTrailingSeparator)
{
    orvocom::storeDataFolderForKind(orvocom::LogFolder, L"/data/logs");
    orvocom::storeDataFolderForKind(orvocom::ExportFolder, L"/data/export/");
    EXPECT_EQ(*stored(L"Log"), L"/data/logs/");
    EXPECT_EQ(*stored(L"Export"), L"/data/export/");
    EXPECT_EQ(orvocom::dataFolderForKind(orvocom::LogFolder, L"ABC1", L"12"), L"/data/logs/")
        << "ECU subfolders are for calibrations only";
}

TEST_F(DataFolderTest, CalibrationSubfolders)
{
    orvocom::storeDataFolderForKind(orvocom::CalibrationFolder, L"/cal");
    setFlag(L"UseECUDirectories", true);
    setFlag(L"UseVersionDirectories", true);
    EXPECT_EQ(orvocom::dataFolderForKind(4, L"ABC1 ", L"12  "), L"/cal/ABC1/12/");
    EXPECT_EQ(orvocom::dataFolderForKind(4, L"ABC1", String()), L"/cal/ABC1/");
    EXPECT_EQ(orvocom::dataFolderForKind(4, String(), L"12"), L"/cal/");
    setFlag(L"UseVersionDirectories", false);
    EXPECT_EQ(orvocom::dataFolderForKind(4, L"ABC1", L"12"), L"/cal/ABC1/");

    setFlag(L"UseLastDirectory", true);
    EXPECT_EQ(orvocom::dataFolderForKind(4, L"ABC1", L"12"), L"/cal/") << "no last folder yet: kept";
    settingsKey(L"Dir").setValue(String(L"LastCalDir"), orvo::RegistryValue(String(L"/last/")));
    EXPECT_EQ(orvocom::dataFolderForKind(4, L"ABC1", L"12"), L"/last/");
}

TEST_F(DataFolderTest, PreviousDefinitionsFolderAndKeys)
{
    EXPECT_TRUE(orvocom::previousDefinitionsFolder().empty());
    EXPECT_THROW(orvocom::openSettingsRegistryKey(), orvo::RegistryException);
    orvocom::storeDataFolderForKind(orvocom::DefinitionFolder, L"/old/kiv");
    EXPECT_EQ(orvocom::previousDefinitionsFolder(), L"/old/kiv/");
    EXPECT_EQ(orvocom::openSettingsRegistryKey().path(), L"Software\\ORVO\\Orvocom");
    EXPECT_EQ(orvocom::openEcuRegistryKey().path(), L"Software\\ORVO\\Orvocom\\ECU");
    RegistryKey probe(RegistryKey::currentUser());
    EXPECT_TRUE(probe.openSubKey(String(L"Software\\ORVO\\Orvocom\\ECU"), RegistryKey::ReadWrite));
}

TEST_F(DataFolderTest, CalibrationFileNames)
{
    EXPECT_EQ(orvocom::calibrationFileSuffix(L"ABC1", L"12", L".cal"), L".ABC1.12.cal");
    EXPECT_EQ(orvocom::calibrationFileSuffix(L"ABC1", String(), L".cal"), L".ABC1.cal");
    EXPECT_EQ(orvocom::calibrationFilePath(L"/work", L"base", L"ABC1", L"12", L".cal"), L"/work/base.ABC1.12.cal");

    orvocom::storeDataFolderForKind(orvocom::CalibrationFolder, L"/cal");
    setFlag(L"UseECUDirectories", true);
    orvocom::EcuIdentity identity;
    identity.setString("Name", L"ABC1");
    identity.setString("Version", L"12");
    EXPECT_EQ(orvocom::calibrationFileSuffixFor(identity, L".cal"), L".ABC1.12.cal");
    EXPECT_EQ(orvocom::calibrationFilePathFor(String(), L"base", identity, L".cal"), L"/cal/ABC1/base.ABC1.12.cal");
}

} // namespace
