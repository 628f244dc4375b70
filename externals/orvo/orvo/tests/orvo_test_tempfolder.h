#pragma once
// A fresh folder per test, removed afterwards, and helpers to name and read files in it.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "orvo/orvo_string.h"

namespace orvo::test {

class TempFolderTest : public ::testing::Test
{
protected:
    explicit TempFolderTest(const char* prefix) : m_prefix(prefix) {}

    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                (m_prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
    }
    String path(const char* name) const
    {
        return String((m_dir / name).wstring());
    }
    static std::string contents(const String& p)
    {
        std::ifstream in(std::filesystem::path(p.toStdWString()), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_dir;

private:
    std::string m_prefix;
};

} // namespace orvo::test
