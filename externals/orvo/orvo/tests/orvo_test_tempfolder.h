#pragma once
// A fresh folder per test, removed afterwards, and helpers to name and read files in it.
// The folder is made by mkdtemp, so runs of the suite at the same time never share one.

#include <stdlib.h>

#include <algorithm>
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
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_'); // parameterised tests
        std::string pattern = (std::filesystem::temp_directory_path() / (m_prefix + name + "-XXXXXX")).string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data())) << pattern;
        m_dir = pattern;
    }
    void TearDown() override
    {
        if (!m_dir.empty())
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
