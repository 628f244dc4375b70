#pragma once
// A fresh folder per test, removed afterwards, and helpers to name and read files in it.
// The folder is made by mkdtemp, so runs of the suite at the same time never share one.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "orvo/orvo_string.h"

namespace orvo::test {

// A fresh folder for as long as the object lives.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp " + pattern);
        dir = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return (dir / name).string(); }
    String path(const char* name) const { return String((dir / name).wstring()); }
    // Writes bytes to a file of the folder and gives its path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string p = file(name);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            throw std::runtime_error("cannot write " + p);
        return p;
    }

    std::filesystem::path dir;
};

class TempFolderTest : public ::testing::Test
{
protected:
    explicit TempFolderTest(const char* prefix) : m_prefix(prefix) {}

    void SetUp() override
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_'); // parameterised tests
        m_scratch.emplace(m_prefix + name + "-");
        m_dir = m_scratch->dir;
    }
    void TearDown() override { m_scratch.reset(); }
    String path(const char* name) const { return m_scratch->path(name); }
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
    std::optional<ScratchFolder> m_scratch;
};

} // namespace orvo::test
