#include "orvo/orvo_filesystem.h"

#include "orvo/orvo_winapiexception.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class FilesystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo_fs_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_dir / "etc:/nowhere").c_str(), 1);
        fs::create_directories(m_dir / "config");
        std::ofstream(m_dir / "config" / "user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"" << (m_dir / "My Docs").string() << "\"\nXDG_DOWNLOAD_DIR=\"" << (m_dir / "dl").string()
            << "\"\n";
    }
    void TearDown() override
    {
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "ProgramW6432"})
            ::unsetenv(v);
        orvo::SetSpecialFolderOverride(orvo::FolderRoamingAppData, orvo::String());
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    orvo::String at(const char* name) const
    {
        return orvo::String((m_dir / name).wstring());
    }
    void write(const char* name, const std::string& bytes) const
    {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }

    fs::path m_dir;
};

TEST_F(FilesystemTest, SpecialFoldersMapToTheXdgFolders)
{
    EXPECT_EQ(orvo::GetSpecialFolder(orvo::FolderRoamingAppData), at("config"));
    EXPECT_EQ(orvo::GetSpecialFolder(orvo::FolderLocalAppData), at("data"));
    EXPECT_EQ(orvo::GetSpecialFolder(orvo::FolderCommonAppData), at("etc"));
    EXPECT_EQ(orvo::GetSpecialFolder(orvo::FolderDocuments), at("My Docs"));
    EXPECT_EQ(orvo::GetSpecialFolder(orvo::FolderDownloads), at("dl"));
    EXPECT_THROW(orvo::GetCSIDL(7), orvo::Exception);
    EXPECT_EQ(orvo::GetCSIDL(4), 5);
    ::setenv("ProgramW6432", "/programs", 1);
    EXPECT_EQ(orvo::GetSpecialFolder(orvo::FolderProgramFiles), orvo::String(L"/programs"));
    ::unsetenv("ProgramW6432");
    EXPECT_EQ(orvo::GetSpecialFolder(orvo::FolderProgramFiles), orvo::String(L"/opt"));

    EXPECT_EQ(orvo::GetProductFolder(orvo::FolderRoamingAppData, false), at("config/Orvo/Teskv4"));
    EXPECT_FALSE(fs::exists(m_dir / "config/Orvo"));
    EXPECT_EQ(orvo::GetRoamingProductFilePath(L"Logs"), at("config/Orvo/Teskv4/Logs"));
    EXPECT_TRUE(fs::is_directory(m_dir / "config/Orvo/Teskv4/Logs"));
    EXPECT_EQ(orvo::GetProductFilePath(L"Logs", false), at("My Docs/Orvo/Teskv4/Logs"));
    EXPECT_FALSE(fs::exists(m_dir / "My Docs"));
    orvo::SetSpecialFolderOverride(orvo::FolderRoamingAppData, at("override"));
    EXPECT_EQ(orvo::GetProductFolder(orvo::FolderRoamingAppData, true), at("override/Orvo/Teskv4"));
    EXPECT_TRUE(fs::is_directory(m_dir / "override/Orvo/Teskv4"));

    const orvo::String doc = at("My Docs") + L"/Orvo/a.txt";
    EXPECT_EQ(orvo::ShortenDocumentsPath(doc), orvo::String(L"My Docs/Orvo/a.txt"));
    EXPECT_EQ(orvo::ShortenDocumentsPath(L"/elsewhere/a.txt"), orvo::String(L"/elsewhere/a.txt"));
}

TEST(FilesystemPaths, PartsTable)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* ext;
        const wchar_t* stem;
        const wchar_t* stemAll;
        const wchar_t* parent;
    };
    const Case cases[] = {
        {L"/x/archive.tar.gz", L"archive.tar.gz", L".gz", L"archive.tar", L"archive", L"/x"},
        {L"log.TXT", L"log.TXT", L".TXT", L"log", L"log", L""},
        {L"/x/noext", L"noext", L"", L"noext", L"noext", L"/x"},
        {L"/x/.hidden", L".hidden", L"", L".hidden", L".hidden", L"/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(orvo::ToUtf8(c.path));
        EXPECT_EQ(orvo::GetFileName(c.path), orvo::String(c.name));
        EXPECT_EQ(orvo::GetFileExtension(c.path), orvo::String(c.ext));
        EXPECT_EQ(orvo::GetFileStem(c.path), orvo::String(c.stem));
        EXPECT_EQ(orvo::GetFileStemAll(c.path), orvo::String(c.stemAll));
        EXPECT_EQ(orvo::GetParentPath(c.path), orvo::String(c.parent));
    }
    EXPECT_TRUE(orvo::HasExtension(L"/x/Read.TXT", L"txt"));
    EXPECT_FALSE(orvo::HasExtension(L"/x/Read.TXT", L"tx"));
    EXPECT_EQ(orvo::GetFileExtensionNoDot(L"a.Cal"), orvo::String(L"Cal"));
    EXPECT_EQ(orvo::GetFileExtensionLower(L"a.Cal"), orvo::String(L"cal"));
    EXPECT_EQ(orvo::RemoveExtension(L"/x/a.b.c"), orvo::String(L"/x/a.b"));
    EXPECT_EQ(orvo::AppendPath(L"/x/", L"/y"), orvo::String(L"/x/y"));
    EXPECT_EQ(orvo::AppendPath(L"/", L"y"), orvo::String(L"/y"));
    EXPECT_EQ(orvo::GetRootPath(L"/x/y"), orvo::String(L"/"));
    EXPECT_EQ(orvo::GetRootPath(L"x/y"), orvo::String());
    EXPECT_TRUE(orvo::IsRootPath(L"/"));
    EXPECT_FALSE(orvo::IsRootPath(L"/x"));
    EXPECT_TRUE(orvo::IsUncPath(L"\\\\server\\share"));
    EXPECT_FALSE(orvo::IsPlainUncPath(L"\\\\?\\C:\\x"));
    EXPECT_TRUE(orvo::IsFileUrl(L"FILE:///tmp"));
    EXPECT_EQ(orvo::PathFromFileUrl(L"file:///tmp/a%20b.txt"), orvo::String(L"/tmp/a b.txt"));
    EXPECT_EQ(orvo::PathFromFileUrl(L"file://localhost/tmp/x"), orvo::String(L"/tmp/x"));
    EXPECT_EQ(orvo::PathFromFileUrl(L"file://otherhost/tmp/x"), orvo::String());
    EXPECT_EQ(orvo::PathFromFileUrl(L"file:///tmp/%00x"), orvo::String()) << "no embedded NUL";
    EXPECT_EQ(orvo::PathFromFileUrl(L"file:///tmp/%zz"), orvo::String());
    EXPECT_EQ(orvo::NormalizePath(L"  file:///tmp/%C3%A9 \n"), orvo::String(L"/tmp/\u00e9"));
    EXPECT_TRUE(orvo::PathExists(L"/"));
    EXPECT_TRUE(orvo::IsDirectory(L"/"));
}

TEST(FilesystemTexts, ByteSizes)
{
    struct Case
    {
        std::uint64_t bytes;
        const wchar_t* text;
    };
    const Case cases[] = {
        {5'242'880, L"5.00 MB"}, {1'073'741'824, L"1.02 GB"}, {1'048'575'999, L"1000.00 MB"}, {0, L"0.00 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(orvo::FormatByteSize(c.bytes), orvo::String(c.text));
    }
    EXPECT_EQ(orvo::FreeSpaceText({5'242'880, 1'073'741'824, 0}), orvo::String(L"5.00 MB of 1.02 GB"));
    EXPECT_EQ(orvo::DiskSpaceText(L"/no/such/folder"), orvo::String(L"Error, The system cannot find the file specified.  "));
}

TEST_F(FilesystemTest, QueriesAndTimes)
{
    write("a.bin", std::string(1000, 'x'));
    write("b.bin", std::string(999, 'x') + "y");
    write("c.bin", std::string(1000, 'x'));
    write("empty1", "");
    write("empty2", "");
    EXPECT_FALSE(orvo::FilesEqual(at("a.bin"), at("b.bin")));
    EXPECT_TRUE(orvo::FilesEqual(at("a.bin"), at("c.bin")));
    EXPECT_TRUE(orvo::FilesEqual(at("empty1"), at("empty2")));
    EXPECT_THROW(orvo::FilesEqual(at("a.bin"), at("missing")), orvo::WinApiException);
    // A folder opens for reading but has no file size: either side fails, naming its path.
    std::filesystem::create_directory(m_dir / "folder");
    for (const bool folderFirst : {true, false}) {
        SCOPED_TRACE(folderFirst);
        const orvo::String folder = at("folder");
        try {
            folderFirst ? orvo::FilesEqual(folder, at("a.bin")) : orvo::FilesEqual(at("a.bin"), folder);
            ADD_FAILURE() << "no exception";
        } catch (const orvo::WinApiException& e) {
            EXPECT_NE(e.message().Find(folder), wxNOT_FOUND) << e.what();
        }
    }

    orvo::FileInfo info;
    EXPECT_TRUE(orvo::GetFileInfo(orvo::String((m_dir / "").wstring()), info)) << "trailing separator";
    EXPECT_EQ(info.attributes & 0x10u, 0x10u);
    EXPECT_FALSE(orvo::GetFileInfo(L"", info));
    EXPECT_EQ(orvo::GetFileSize(at("a.bin")), 1000u);
    EXPECT_EQ(orvo::GetFileSize(at("missing")), 0u);
    EXPECT_EQ(orvo::GetFolderOfPath(at("a.bin")), orvo::String(m_dir.wstring()));
    EXPECT_THROW(orvo::ReadFileTime(at("missing")), orvo::Exception);

    fs::last_write_time(m_dir / "a.bin", fs::file_time_type::clock::now() - std::chrono::hours(47));
    EXPECT_EQ(orvo::FileAgeDays(at("a.bin")), 1u);
    fs::last_write_time(m_dir / "a.bin", fs::file_time_type::clock::now() + std::chrono::hours(2));
    EXPECT_EQ(orvo::FileAge(at("a.bin")), 0u);
    orvo::TouchFile(at("a.bin"));
    EXPECT_LT(orvo::FileAge(at("a.bin")), 600'000'000u);

    EXPECT_TRUE(orvo::SameFile(at("a.bin"), at("./a.bin")));
    EXPECT_FALSE(orvo::SameFile(at("a.bin"), at("c.bin")));
    EXPECT_TRUE(orvo::IsPathUnder(orvo::String(m_dir.wstring()), at("a.bin")));
    EXPECT_FALSE(orvo::IsPathUnder(at("c.bin"), at("a.bin")));
    orvo::DiskSpace space;
    EXPECT_TRUE(orvo::GetDiskSpace(orvo::String(m_dir.wstring()), space));
    EXPECT_GT(space.totalBytes, 0u);
}

TEST_F(FilesystemTest, OperationsAndWritableTexts)
{
    const orvo::String bytes = L"\u00e9t\u00e9";
    const std::string utf8 = orvo::ToUtf8(bytes);
    ASSERT_TRUE(orvo::WriteFileBytes(at("u.txt"), utf8.data(), utf8.size()));
    EXPECT_EQ(orvo::ReadUtf8File(at("u.txt")), bytes);
    EXPECT_EQ(orvo::ReadFileBytes(at("u.txt")), utf8);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2) << "no temporary file left";

    EXPECT_TRUE(orvo::CopyFileTo(at("u.txt"), at("copy.txt"), false));
    EXPECT_FALSE(orvo::CopyFileTo(at("u.txt"), at("copy.txt"), false));
    EXPECT_TRUE(orvo::CopyFileTo(at("u.txt"), at("copy.txt"), true));
    EXPECT_TRUE(orvo::MoveFileTo(at("copy.txt"), at("moved.txt"), true));
    EXPECT_FALSE(orvo::PathExists(at("copy.txt")));
    EXPECT_TRUE(orvo::RemoveFile(at("moved.txt")));
    EXPECT_FALSE(orvo::RemoveFile(at("moved.txt")));
    EXPECT_EQ(orvo::LastErrorCode(), 2u);

    EXPECT_TRUE(orvo::SetReadOnly(at("u.txt"), true));
    EXPECT_TRUE(orvo::IsReadOnlyFile(at("u.txt")));
    EXPECT_EQ(orvo::CheckFileWritable(at("u.txt")), orvo::String(L"File is read only."));
    EXPECT_TRUE(orvo::SetReadOnly(at("u.txt"), false));
    EXPECT_FALSE(orvo::IsReadOnlyFile(at("u.txt")));
    EXPECT_EQ(orvo::CheckFolderWritable(at("nowhere")), orvo::String(L"The specified folder does not exist."));
    EXPECT_EQ(orvo::CheckFileWritable(at("u.txt")),
              orvo::String(L"You do not have permission to write to the specified folder."));

    write("s1", "1");
    write("s2", "2");
    EXPECT_TRUE(orvo::CopyFiles({at("s1"), at("s2")}, {at("into/deep")}));
    EXPECT_TRUE(fs::exists(m_dir / "into/deep/s1"));
    EXPECT_TRUE(orvo::MoveFiles({at("s1")}, {at("renamed")}));
    EXPECT_TRUE(orvo::ShellFileOperation(4, {}, {}));
    EXPECT_TRUE(orvo::ShellFileOperation(1, {at("renamed")}, {}));
    EXPECT_FALSE(fs::exists(m_dir / "renamed"));
    EXPECT_TRUE(fs::exists(m_dir / "data/Trash/files/renamed"));
    EXPECT_TRUE(fs::exists(m_dir / "data/Trash/info/renamed.trashinfo"));
    write("renamed", "again");
    EXPECT_TRUE(orvo::DeleteToRecycleBin(at("renamed")));
    EXPECT_TRUE(fs::exists(m_dir / "data/Trash/files/renamed.2"));
    EXPECT_TRUE(orvo::CreateDirectories(at("x/y/z")));
    EXPECT_TRUE(orvo::CreateDirectories(at("x/y/z")));
    EXPECT_FALSE(orvo::CreateDirectories(at("u.txt/sub")));
}

} // namespace
