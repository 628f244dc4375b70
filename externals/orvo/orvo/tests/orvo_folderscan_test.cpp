#include "orvo/orvo_folderscan.h"

#include "orvo/orvo_stringtoint.h"
#include "orvo/orvo_wildcardlist.h"
#include "orvo/orvo_winapiexception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class FolderScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo_scan_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    orvo::String at(const std::string& name) const
    {
        return orvo::FromUtf8((m_dir / name).string());
    }
    void touch(const std::string& name) const
    {
        fs::create_directories((m_dir / name).parent_path());
        std::ofstream(m_dir / name) << "x";
    }
    std::vector<std::string> relative(const std::list<orvo::String>& paths) const
    {
        std::vector<std::string> out;
        for (const orvo::String& p : paths)
            out.push_back(orvo::ToUtf8(p).substr(m_dir.string().size() + 1));
        return out;
    }

    fs::path m_dir;
};

TEST(Wildcard, MatchTable)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* pattern;
        bool match;
    };
    const Case cases[] = {
        {L"data1.log", L"data?.log", true},   {L"data10.log", L"data?.log", false}, {L"X.Cal", L"*.cal", true},
        {L"a.cal.bak", L"*.cal", false},      {L"", L"*", true},                    {L"", L"?", false},
        {L"abc", L"a*b*c", true},             {L"abcbc", L"a*bc", true},            {L"ab", L"a*b*c", false},
        {L"aaaaaaaaaaaaaaaaaaaaaaaaaaaab", L"*a*a*a*a*a*a*a*c", false},             {L"Name", L"name", true},
        {L"caf\u00c9", L"caf\u00e9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(orvo::ToUtf8(orvo::String(c.name) + L" / " + c.pattern));
        EXPECT_EQ(orvo::WildcardMatch(c.name, c.pattern), c.match);
    }
    const orvo::WildcardList list(L"*.cal;*.CAL;");
    EXPECT_EQ(list.patterns().size(), 2u);
    EXPECT_TRUE(list.matches(L"calibration.cal"));
    EXPECT_TRUE(list.matches(L"X.Cal"));
    EXPECT_FALSE(list.matches(L"X.txt"));
    EXPECT_FALSE(orvo::WildcardList(L";;").matches(L"x"));
}

TEST_F(FolderScanTest, ScansFilesBeforeSubfoldersAndFilters)
{
    touch("b.cal");
    touch("notes.txt");
    touch("sub/c.CAL");
    touch("sub/deeper/d.cal");
    touch("sub/deeper/e.log");
    fs::create_directory_symlink(m_dir, m_dir / "sub/loop");
    int ticks = 0;
    std::vector<orvo::String> errors;
    orvo::ScanOptions options;
    options.recursive = true;
    options.folder = at("") + L"  ";
    options.tick = [&] { ++ticks; };
    options.errorReporter = [&](const orvo::String& e) { errors.push_back(e); };
    std::list<orvo::String> result{L"kept"};
    ASSERT_TRUE(orvo::ScanFolder(options, L"*.cal;", result));
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result.front(), orvo::String(L"kept"));
    result.pop_front();
    EXPECT_EQ(relative(result), (std::vector<std::string>{"b.cal", "sub/c.CAL", "sub/deeper/d.cal"}));
    EXPECT_GT(ticks, 8);
    EXPECT_TRUE(errors.empty());

    result.clear();
    options.recursive = false;
    ASSERT_TRUE(orvo::ScanFolder(options, L"*", result));
    EXPECT_EQ(result.size(), 2u);
}

TEST_F(FolderScanTest, EmptyMissingAndStoppedScans)
{
    std::vector<orvo::String> errors;
    orvo::ScanOptions options;
    options.errorReporter = [&](const orvo::String& e) { errors.push_back(e); };
    std::list<orvo::String> result;
    options.folder = at("");
    EXPECT_TRUE(orvo::ScanFolder(options, L"*", result));
    EXPECT_TRUE(result.empty());

    options.folder = at("missing");
    EXPECT_FALSE(orvo::ScanFolder(options, L"*", result));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], orvo::String(L"Folder not found \"") + at("missing/") + L"\".\n");

    for (int i = 0; i < 5; ++i)
        touch("sub" + std::to_string(i) + "/f.txt");
    std::atomic<bool> keepRunning{true};
    int ticks = 0;
    options.folder = at("");
    options.recursive = true;
    options.keepRunning = &keepRunning;
    options.tick = [&] {
        if (++ticks == 4)
            keepRunning = false;
    };
    result = {L"unchanged"};
    EXPECT_FALSE(orvo::ScanFolder(options, L"*", result));
    EXPECT_EQ(result, std::list<orvo::String>{L"unchanged"});

    if (::geteuid() != 0) {
        touch("locked/x.txt");
        ::chmod((m_dir / "locked").c_str(), 0);
        keepRunning = true;
        options.tick = nullptr;
        errors.clear();
        result.clear();
        EXPECT_TRUE(orvo::ScanFolder(options, L"*", result));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].StartsWith(L"An error occurred whilst attempting to scan \"" + at("locked/") +
                                         L"\".\nWin32 error (5): Access is denied."))
            << errors[0];
        EXPECT_EQ(result.size(), 5u);
        ::chmod((m_dir / "locked").c_str(), 0700);
    }
}

TEST_F(FolderScanTest, UniqueNames)
{
    struct Case
    {
        const char* name;
        const char* existing;
        const char* numbered;
        const char* copy;
    };
    const Case cases[] = {
        {"log.txt", "", "log000.txt", "log (1).txt"},
        {"log005.txt", "", "log006.txt", "log005 (1).txt"},
        {"log.txt", "log000.txt;log001.txt", "log002.txt", "log (1).txt"},
        {"a.tar.gz", "", "a000.tar.gz", "a (1).tar.gz"},
        {"123.txt", "", "123000.txt", "123 (1).txt"},
        {"log099.txt", "", "log100.txt", "log099 (1).txt"},
        {"layout (3).orvxt", "", "layout (3)000.orvxt", "layout (4).orvxt"},
        {"layout.orvxt", "layout (1).orvxt", "layout000.orvxt", "layout (2).orvxt"},
        {"layout  (x).orvxt", "", "layout  (x)000.orvxt", "layout  (x) (1).orvxt"},
        {"noext", "", "noext000", "noext (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::string existing = c.existing;
        for (std::size_t start = 0; start < existing.size();) {
            const std::size_t end = std::min(existing.find(';', start), existing.size());
            touch(existing.substr(start, end - start));
            start = end + 1;
        }
        EXPECT_EQ(orvo::MakeUniqueFileName(at(c.name)), at(c.numbered));
        EXPECT_EQ(orvo::MakeUniqueCopyName(at(c.name)), at(c.copy));
    }
    EXPECT_EQ(orvo::MakeUniqueFileName(L"C:\\x\\log.txt"), orvo::String(L"C:\\x\\log000.txt"));
    EXPECT_THROW(orvo::MakeUniqueFileName(at("log99999999999.txt")), orvo::BadStringConversion);
}

TEST_F(FolderScanTest, TemporaryFiles)
{
    ::setenv("TMPDIR", m_dir.c_str(), 1);
    EXPECT_EQ(orvo::GetTempFolder(), at(""));
    fs::create_directory(m_dir / "sub");
    const orvo::String a = orvo::GenerateTemporaryFileName(L"orv");
    const orvo::String b = orvo::GenerateTemporaryFileName(L"orv", at("sub"));
    const orvo::String c = orvo::GenerateTemporaryFileNameSubDir(L"orv", L"sub");
    EXPECT_NE(b, c);
    for (const orvo::String& p : {a, b, c}) {
        EXPECT_TRUE(fs::is_regular_file(orvo::ToUtf8(p)));
        EXPECT_TRUE(orvo::ToUtf8(p).find("/orv") != std::string::npos);
    }
    try {
        orvo::GenerateTemporaryFileNameSubDir(L"orv", L"missing");
        FAIL() << "no exception";
    } catch (const orvo::WinApiException& e) {
        EXPECT_EQ(e.code(), 3u);
        EXPECT_TRUE(e.message().StartsWith(L"GenerateTemporaryFileNameSubDir()\r\n\r\n"));
    }
    ::unsetenv("TMPDIR");
    EXPECT_EQ(orvo::GetTempFolder(), orvo::String(L"/tmp/"));
}

} // namespace
