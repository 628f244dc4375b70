#include "orvo/platform/registry.h"

#include "orvo/platform/winerror.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace reg = orvo::platform::registry;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class RegistryStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo_reg_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        useConfigHome(m_dir / "a");
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(m_dir);
    }
    void useConfigHome(const fs::path& p)
    {
        ::setenv("XDG_CONFIG_HOME", p.c_str(), 1);
    }
    fs::path hiveFile() const
    {
        return fs::path(reg::storeFolder()) / "HKEY_CURRENT_USER.xml";
    }

    fs::path m_dir;
};

TEST_F(RegistryStore, ValuesOfEveryTypeSurviveAReadFromTheFile)
{
    struct Case
    {
        std::string name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    const std::vector<Case> cases = {
        {"", reg::REG_SZ, {'d', 0, 0, 0}},
        {"text", reg::REG_SZ, {'A', 0, 0xE9, 0, 0, 0}},
        {"expand", reg::REG_EXPAND_SZ, {'%', 0, 0, 0}},
        {"binary", reg::REG_BINARY, {0, 1, 0xFF, '"', '<', '&'}},
        {"empty", reg::REG_BINARY, {}},
        {"dword", reg::REG_DWORD, {1, 2, 3, 4}},
        {"big", reg::REG_DWORD_BIG_ENDIAN, {4, 3, 2, 1}},
        {"multi", reg::REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        {"qword", reg::REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"name \"<&>\" \xC3\xA9", 0x12345678u, {9}},
    };
    reg::Handle key = 0;
    ASSERT_EQ(reg::createKey(reg::currentUser, "Software\\Orvo\\Test", reg::KEY_ALL_ACCESS, key), 0u);
    for (const Case& c : cases)
        ASSERT_EQ(reg::setValue(key, c.name, c.type, c.data.data(), static_cast<std::uint32_t>(c.data.size())), 0u) << c.name;
    reg::closeKey(key);

    // A fresh store folder holding a copy of the file makes the store read it back.
    const std::string text = readText(hiveFile());
    useConfigHome(m_dir / "b");
    fs::create_directories(reg::storeFolder());
    std::ofstream(hiveFile(), std::ios::binary) << text;

    ASSERT_EQ(reg::openKey(reg::currentUser, "software\\ORVO\\test", reg::KEY_READ, key), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t type = 0, size = 0;
        ASSERT_EQ(reg::queryValue(key, &c.name, &type, nullptr, &size), 0u);
        EXPECT_EQ(type, c.type);
        std::vector<std::uint8_t> data(size);
        ASSERT_EQ(reg::queryValue(key, &c.name, &type, data.data(), &size), 0u);
        EXPECT_EQ(data, c.data);
    }
    std::uint32_t type = 0, size = 0;
    EXPECT_EQ(reg::queryValue(key, nullptr, &type, nullptr, &size), 0u) << "null name is the default value";
    EXPECT_EQ(size, 4u);
    reg::closeKey(key);
}

TEST_F(RegistryStore, ErrorsCarryTheWindowsCodes)
{
    reg::Handle key = 0;
    EXPECT_EQ(reg::openKey(reg::currentUser, "Missing\\Key", reg::KEY_READ, key), orvo::platform::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(orvo::platform::lastError(), 2u);
    ASSERT_EQ(reg::createKey(reg::currentUser, "A\\B", reg::KEY_READ, key), 0u);
    const std::uint8_t four[4] = {1, 2, 3, 4};
    EXPECT_EQ(reg::setValue(key, "x", reg::REG_DWORD, four, 4), orvo::platform::ERROR_ACCESS_DENIED);
    std::uint32_t size = 0;
    const std::string name = "missing";
    EXPECT_EQ(reg::queryValue(key, &name, nullptr, nullptr, &size), orvo::platform::ERROR_FILE_NOT_FOUND);
    reg::closeKey(key);

    ASSERT_EQ(reg::openKey(reg::currentUser, "A", reg::KEY_ALL_ACCESS, key), 0u);
    ASSERT_EQ(reg::setValue(key, "x", reg::REG_BINARY, four, 4), 0u);
    std::uint8_t small[2];
    size = 2;
    const std::string x = "x";
    EXPECT_EQ(reg::queryValue(key, &x, nullptr, small, &size), orvo::platform::ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    std::string sub;
    EXPECT_EQ(reg::enumKey(key, 0, sub), 0u);
    EXPECT_EQ(sub, "B");
    EXPECT_EQ(reg::enumKey(key, 1, sub), orvo::platform::ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(reg::closeKey(key), 0u);
    EXPECT_EQ(reg::closeKey(key), orvo::platform::ERROR_INVALID_HANDLE);
    reg::Handle remote = 0;
    EXPECT_EQ(reg::connectRegistry("OTHER", reg::localMachine, remote), orvo::platform::ERROR_BAD_NETPATH);
}

TEST_F(RegistryStore, SubKeysEnumerateInNameOrder)
{
    reg::Handle key = 0;
    for (const char* name : {"zeta", "Alpha", "beta"}) {
        ASSERT_EQ(reg::createKey(reg::currentUser, std::string("Order\\") + name, reg::KEY_ALL_ACCESS, key), 0u);
        reg::closeKey(key);
    }
    ASSERT_EQ(reg::openKey(reg::currentUser, "Order", reg::KEY_READ, key), 0u);
    std::uint32_t count = 0, longest = 0;
    ASSERT_EQ(reg::queryInfoKey(key, &count, &longest), 0u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(longest, 5u);
    std::vector<std::string> names;
    std::string name;
    for (std::uint32_t i = 0; reg::enumKey(key, i, name) == 0; ++i)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    reg::closeKey(key);
}

TEST_F(RegistryStore, DamagedHiveFileIsReportedAndKeptAsItIs)
{
    reg::Handle key = 0;
    ASSERT_EQ(reg::createKey(reg::currentUser, "Software", reg::KEY_ALL_ACCESS, key), 0u);
    reg::closeKey(key);
    const std::string full = readText(hiveFile());
    for (const std::string& damaged : {full.substr(0, full.size() / 2), std::string("\x00\x01garbage", 9),
                                       full + "<key name=\"x\"/>", std::string()}) {
        SCOPED_TRACE(damaged);
        std::ofstream(hiveFile(), std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(reg::openKey(reg::currentUser, "Software", reg::KEY_READ, key), orvo::platform::ERROR_BADDB);
        EXPECT_EQ(reg::createKey(reg::currentUser, "Other", reg::KEY_ALL_ACCESS, key), orvo::platform::ERROR_BADDB);
        const std::uint8_t one = 1;
        EXPECT_EQ(reg::setValue(reg::currentUser, "v", reg::REG_BINARY, &one, 1), orvo::platform::ERROR_BADDB);
        EXPECT_EQ(readText(hiveFile()), damaged);
    }
    // Repairing the file brings the keys back.
    std::ofstream(hiveFile(), std::ios::binary | std::ios::trunc) << full;
    EXPECT_EQ(reg::openKey(reg::currentUser, "Software", reg::KEY_READ, key), 0u);
    reg::closeKey(key);
    // No temporary file is left beside the hive.
    int files = 0;
    for (const auto& e : fs::directory_iterator(reg::storeFolder()))
        files += e.path().filename().string().rfind("HKEY_", 0) == 0;
    EXPECT_EQ(files, 1);
}

TEST(WinError, TextsEndWithALineBreakAndUnknownCodesHaveNone)
{
    EXPECT_EQ(orvo::platform::systemErrorText(2), "The system cannot find the file specified.\r\n");
    EXPECT_EQ(orvo::platform::systemErrorText(5), "Access is denied.\r\n");
    EXPECT_EQ(orvo::platform::systemErrorText(12345), "");
    EXPECT_EQ(orvo::platform::winErrorFromErrno(ENOENT), 2u);
    EXPECT_EQ(orvo::platform::winErrorFromErrno(EXDEV), 17u);
}

} // namespace
