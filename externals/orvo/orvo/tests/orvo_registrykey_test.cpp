#include "orvo/orvo_registrykey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class RegistryKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo_regkey_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ::setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(m_dir);
    }
    static orvo::RegistryKey userKey(const orvo::String& path)
    {
        orvo::RegistryKey key(orvo::RegistryKey::currentUser());
        key.createPath(path, orvo::RegistryKey::AllAccess);
        return key;
    }

    fs::path m_dir;
};

TEST(RegistryPath, NormalizeTable)
{
    struct Case
    {
        const char* name;
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {"slashes, doubled and trailing", L"/Software//Data/", L"Software\\Data"},
        {"leading blanks and separators", L"  \\/ a\\\\\\b\\\\", L"a\\b"},
        {"already normal", L"Software\\Orvo", L"Software\\Orvo"},
        {"empty", L"", L""},
        {"only separators", L"\\//", L""},
        {"inner blanks kept", L"My Key\\ Sub ", L"My Key\\ Sub "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvo::RegistryKey::normalizePath(orvo::String(c.in)), orvo::String(c.out));
    }
    EXPECT_EQ(orvo::RegistryKey::normalizePath("/a/b/"), orvo::String(L"a\\b"));
    EXPECT_EQ(orvo::RegistryKey::joinPath(orvo::String(), orvo::String(L"/x/")), orvo::String(L"/x/"));
    EXPECT_EQ(orvo::RegistryKey::joinPath(orvo::String(L"a"), orvo::String(L"/b//c/")), orvo::String(L"a\\b\\c"));
}

TEST(WinApiExceptionTest, MessagesUseTheSystemTextOrTheFallback)
{
    EXPECT_EQ(orvo::SystemErrorText(12001), orvo::String(L"WinHTTP Error: 12001"));
    EXPECT_EQ(orvo::SystemErrorText(12000), orvo::String(L"WinHTTP Error: 12000"));
    EXPECT_EQ(orvo::SystemErrorText(12501), orvo::String(L"WinApi Error: 12501"));
    const orvo::WinApiException e(orvo::String(L"Open failed"), 5);
    EXPECT_EQ(e.message(), orvo::String(L"Open failed\r\n\r\nAccess is denied.\r\n"));
    EXPECT_EQ(e.code(), 5u);
    EXPECT_EQ(orvo::WinApiException(2).message(), orvo::String(L"The system cannot find the file specified.\r\n"));
}

TEST_F(RegistryKeyTest, ValuesRoundTripThroughANewlyOpenedKey)
{
    orvo::RegistryKey key = userKey(L"Software\\Orvo\\Values");
    key.setValue(L"", orvo::RegistryValue(orvo::String(L"default")));
    key.setValue(L"text", orvo::RegistryValue(orvo::String(L"caf\u00e9 \U0001F600")));
    key.setValue(L"flag", orvo::RegistryValue(4, {1, 0, 0, 0}));
    key.setValue(L"off", orvo::RegistryValue(4, {0, 0, 0, 0}));
    key.setValue(L"blob", orvo::RegistryValue(3, {0, 0xFF, 7}));

    orvo::RegistryKey again(orvo::RegistryKey::currentUser());
    again.open(L"/Software//Orvo/Values/", orvo::RegistryKey::ReadWrite);
    EXPECT_EQ(again.path(), orvo::String(L"Software\\Orvo\\Values"));
    EXPECT_EQ(again.queryValue(nullptr).toString(), orvo::String(L"default"));
    EXPECT_EQ(again.queryValue(L"text").toString(), orvo::String(L"caf\u00e9 \U0001F600"));
    EXPECT_EQ(again.queryValue(L"text").data.size(), 16u) << "UTF-16 units and one null";
    EXPECT_TRUE(again.queryValue(L"flag").toBool());
    EXPECT_FALSE(again.queryValue(L"off").toBool(true));
    EXPECT_EQ(again.queryValue(L"blob").data, (std::vector<std::uint8_t>{0, 0xFF, 7}));

    orvo::RegistryKey copy(again);
    EXPECT_NE(copy.handle(), again.handle());
    EXPECT_EQ(copy.path(), again.path());
    EXPECT_TRUE(copy.queryValue(L"flag").toBool());
}

TEST_F(RegistryKeyTest, MissingKeysAndValuesGiveTheirErrors)
{
    orvo::RegistryKey key = userKey(L"Software\\Data");
    bool ok = true;
    const orvo::RegistryValue none = key.queryValue(L"missing", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(none.type, 0u);
    EXPECT_TRUE(none.data.empty());
    try {
        key.queryValue(L"missing");
        FAIL() << "no exception";
    } catch (const orvo::RegistryException& e) {
        EXPECT_EQ(e.code(), 2u);
        EXPECT_TRUE(e.message().StartsWith(L"Failed to query value: Software\\Data\\missing\r\n\r\n")) << e.message();
    }
    try {
        key.queryValue(nullptr);
        FAIL() << "no exception";
    } catch (const orvo::RegistryException& e) {
        EXPECT_TRUE(e.message().StartsWith(L"Failed to query value for key Software\\Data")) << e.message();
    }
    const orvo::RegistryKey::Handle before = key.handle();
    try {
        key.openRelative("Nowhere", orvo::RegistryKey::ReadWrite);
        FAIL() << "no exception";
    } catch (const orvo::RegistryException& e) {
        EXPECT_EQ(e.code(), 2u);
        EXPECT_TRUE(e.message().StartsWith(L"Failed to open registry path: Software\\Data\\Nowhere")) << e.message();
    }
    EXPECT_EQ(key.handle(), before);
    EXPECT_EQ(key.path(), orvo::String(L"Software\\Data"));
    EXPECT_FALSE(key.openSubKey(L"Nowhere", orvo::RegistryKey::ReadWrite));
    EXPECT_TRUE(orvo::RegistryKey::currentUser().openSubKey(L"Software\\Data", 0x20019));
    EXPECT_THROW(orvo::RegistryKey(orvo::RegistryKey::localMachine().root(), L"OTHERPC"), orvo::RegistryException);
}

TEST_F(RegistryKeyTest, ConversionsCheckTheType)
{
    const orvo::RegistryValue text(orvo::String(L"yes"));
    bool ok = true;
    EXPECT_TRUE(text.toBool(true, &ok));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(text.toBool(false, &ok));
    EXPECT_THROW(text.toBool(), orvo::RegistryException);
    const orvo::RegistryValue number(4, {1, 0, 0, 0});
    EXPECT_EQ(number.toString(L"dflt", &ok), orvo::String(L"dflt"));
    EXPECT_FALSE(ok);
    try {
        number.toString();
        FAIL() << "no exception";
    } catch (const orvo::RegistryException& e) {
        EXPECT_TRUE(e.message().StartsWith(L"Incorrect type for conversion")) << e.message();
    }
    EXPECT_EQ(text.toString(L"", &ok), orvo::String(L"yes"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(orvo::RegistryValue(1, {'a', 0, 'b', 0}).toString(), orvo::String(L"ab")) << "no null at the end";
    EXPECT_EQ(orvo::RegistryValue(1, {}).toString(), orvo::String());
    EXPECT_FALSE(orvo::RegistryValue(4, {}).toBool(true));
}

TEST_F(RegistryKeyTest, SubKeyIterationAndSubKeys)
{
    orvo::RegistryKey parent = userKey(L"Software\\Tree");
    EXPECT_EQ(parent.begin(), parent.end());
    for (const wchar_t* name : {L"Second", L"First", L"A much longer name"})
        orvo::RegistryKey::subKey(parent, L"").createPath(name, orvo::RegistryKey::AllAccess);
    std::vector<orvo::String> names(parent.begin(), parent.end());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], orvo::String(L"A much longer name"));
    EXPECT_EQ(names[1], orvo::String(L"First"));
    EXPECT_EQ(names[2], orvo::String(L"Second"));
    for (const orvo::String& n : names)
        EXPECT_EQ(n.Find(L'\0'), wxNOT_FOUND);

    const orvo::RegistryKey child = orvo::RegistryKey::subKey(parent, L"/First/");
    EXPECT_EQ(child.path(), orvo::String(L"Software\\Tree\\First"));
    EXPECT_EQ(child.access(), orvo::RegistryKey::AllAccess);
    EXPECT_EQ(child.begin(), child.end());
}

TEST_F(RegistryKeyTest, DamagedStoreGivesAClearError)
{
    userKey(L"Software");
    const fs::path file = m_dir / "Orvo" / "registry" / "HKEY_CURRENT_USER.xml";
    ASSERT_TRUE(fs::exists(file));
    std::ofstream(file, std::ios::trunc) << "<registry hive=";
    orvo::RegistryKey key(orvo::RegistryKey::currentUser());
    try {
        key.createPath(L"Software\\New", orvo::RegistryKey::AllAccess);
        FAIL() << "no exception";
    } catch (const orvo::RegistryException& e) {
        EXPECT_EQ(e.code(), 1009u);
        EXPECT_EQ(e.message(), orvo::String(L"Failed to create registry path: Software\\New\r\n\r\n"
                                            L"The configuration registry database is corrupt.\r\n"));
    }
}

} // namespace
