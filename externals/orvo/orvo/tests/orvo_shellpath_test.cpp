#include "orvo/orvo_shellpath.h"

#include "orvo_test_tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

// GIO keeps its content-type tables for the life of the process; the leak checker of the
// sanitizer build would report them as leaks of whichever test asked first.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libgio-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace shell = orvo::platform::shell;
using orvo::ShellPath;
using orvo::String;

std::vector<std::uint8_t> packed(std::initializer_list<std::string> ids)
{
    std::vector<std::uint8_t> out;
    for (const std::string& id : ids) {
        const std::size_t cb = id.size() + 2;
        out.push_back(static_cast<std::uint8_t>(cb & 0xFF));
        out.push_back(static_cast<std::uint8_t>(cb >> 8));
        out.insert(out.end(), id.begin(), id.end());
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

std::vector<String> names(const std::vector<ShellPath>& crumbs)
{
    std::vector<String> out;
    for (const ShellPath& c : crumbs)
        out.push_back(c.getNameInFolder());
    return out;
}

TEST(ShellIdList, SizesCountsAndEdits)
{
    const auto empty = packed({});
    const auto one = packed({"a"});
    const auto three = packed({"a", "bc", "def"});
    EXPECT_EQ(orvo::IdListSize(nullptr), 0u);
    EXPECT_EQ(orvo::IdListSize(empty.data()), 2u);
    EXPECT_EQ(orvo::IdListSize(three.data()), three.size());
    EXPECT_EQ(orvo::IdListCount(nullptr), 0u);
    EXPECT_EQ(orvo::IdListCount(empty.data()), 0u);
    EXPECT_EQ(orvo::IdListCount(three.data()), 3u);
    EXPECT_EQ(orvo::IdListClone(nullptr), nullptr);
    EXPECT_EQ(orvo::IdListLast(one.data()), one.data());
    EXPECT_EQ(orvo::IdListLast(three.data()), three.data() + 3 + 4);

    orvo::IdListPtr combined(orvo::IdListCombine(one.data(), three.data()));
    const auto expected = packed({"a", "a", "bc", "def"});
    ASSERT_EQ(orvo::IdListSize(combined.get()), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), combined.get()));
    orvo::IdListPtr copy(orvo::IdListCombine(nullptr, one.data()));
    EXPECT_TRUE(std::equal(one.begin(), one.end(), copy.get()));

    orvo::IdListPtr parent(orvo::IdListParent(three.data()));
    const auto two = packed({"a", "bc"});
    ASSERT_EQ(orvo::IdListSize(parent.get()), two.size());
    EXPECT_TRUE(std::equal(two.begin(), two.end(), parent.get()));
    orvo::IdListPtr top(orvo::IdListParent(empty.data()));
    EXPECT_EQ(orvo::IdListSize(top.get()), 2u);
}

class ShellPathTest : public orvo::test::TempFolderTest
{
protected:
    ShellPathTest() : TempFolderTest("orvo_shell_") {}

    void SetUp() override
    {
        TempFolderTest::SetUp();
        for (const char* v : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* old = std::getenv(v))
                m_saved.emplace_back(v, old);
        m_home = m_dir / "home";
        fs::create_directories(m_home / "Docs" / "projects" / "ecu");
        fs::create_directories(m_home / "Docs2" / "projects");
        fs::create_directories(m_dir / "config");
        std::ofstream(m_home / "Docs" / "projects" / "notes.txt") << "x";
        std::ofstream(m_dir / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
        ::setenv("HOME", m_home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        for (const auto& [name, value] : m_saved)
            ::setenv(name.c_str(), value.c_str(), 1);
        TempFolderTest::TearDown();
    }
    String at(const fs::path& p) const
    {
        return String(p.wstring());
    }

    fs::path m_home;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(ShellPathTest, TheDesktopIsItsOwnParentAtDepthZero)
{
    const ShellPath desktop = ShellPath::fromSpecialFolder(shell::CSIDL_DESKTOP);
    ASSERT_TRUE(desktop.isValid());
    EXPECT_TRUE(desktop.isDesktop());
    EXPECT_TRUE(desktop.getParent().isDesktop());
    EXPECT_EQ(desktop.getDepth(), 0);
    std::vector<ShellPath> crumbs;
    desktop.getBreadCrumbsReversed(crumbs);
    ASSERT_EQ(crumbs.size(), 1u);
    EXPECT_TRUE(crumbs[0].isDesktop());
    EXPECT_EQ(desktop.getPath(), String());
    EXPECT_EQ(desktop.getName(), String(L"Desktop"));
}

TEST_F(ShellPathTest, AFolderWalksUpThroughComputerAndTheFileSystem)
{
    const fs::path folder = m_home / "Docs" / "projects";
    const ShellPath p(at(folder));
    ASSERT_TRUE(p.isValid());
    EXPECT_EQ(p.getPath(), at(folder));
    EXPECT_EQ(p.getName(), String(L"projects"));

    const std::vector<ShellPath> crumbs = p.getBreadCrumbs();
    const std::vector<String> crumbNames = names(crumbs);
    ASSERT_GE(crumbNames.size(), 3u);
    EXPECT_EQ(crumbNames[0], String(L"Computer"));
    EXPECT_EQ(crumbNames[1], String(L"File System"));
    EXPECT_EQ(crumbNames.back(), String(L"projects"));
    EXPECT_TRUE(crumbs.back().equals(p));
    EXPECT_EQ(p.getDepth(), static_cast<int>(crumbs.size()));

    const String text = p.getDisplayPathAddressBar();
    EXPECT_TRUE(text.StartsWith(L"Computer/File System/")) << text;
    EXPECT_TRUE(text.EndsWith(L"/home/Docs/projects")) << text;
}

TEST_F(ShellPathTest, OtherSpellingsOfAPathGiveTheSameLocation)
{
    const fs::path folder = m_home / "Docs" / "projects";
    const ShellPath native(at(folder));
    struct Case
    {
        const char* name;
        String text;
    } cases[] = {
        {"file URL", L"file://" + at(folder)},
        {"file URL with localhost", L"file://localhost" + at(folder)},
        {"trailing slash", at(folder) + L"/"},
        {"doubled slashes and dots", at(m_home) + L"//Docs/./ecu/../projects"},
        {"surrounding blanks", L"  " + at(folder) + L" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShellPath other(c.text);
        ASSERT_TRUE(other.isValid());
        EXPECT_TRUE(other.equals(native));
        EXPECT_EQ(other.getPath(), at(folder));
    }
}

TEST_F(ShellPathTest, BadTextsGiveEmptyPathsAndTheWalksReportThem)
{
    for (const String& text : {String(), String(L"relative/name"), at(m_home / "missing"), String(L"file://host/x"),
                               String(L"//"), String(L"//server/share"), String(L"nonsense:")}) {
        SCOPED_TRACE(text.ToStdString());
        const ShellPath p(text);
        EXPECT_FALSE(p.isValid());
        EXPECT_EQ(p.getPath(), String());
        EXPECT_EQ(p.getName(), String());
        EXPECT_FALSE(p.isFile());
    }
    EXPECT_TRUE(ShellPath().isEmpty());
    try {
        ShellPath().getDepth();
        FAIL() << "no exception";
    } catch (const orvo::ShellException& e) {
        EXPECT_EQ(e.message(), String(L"ShellPath::getDepth"));
    }
}

TEST_F(ShellPathTest, EqualityIsCanonicalAndCopiesShareTheirBody)
{
    const ShellPath a(at(m_home / "Docs"));
    const ShellPath b(at(m_home / "Docs/"));
    EXPECT_TRUE(a.equals(b));
    const ShellPath copy = a;
    EXPECT_TRUE(copy.equals(a));
    EXPECT_EQ(copy.idList(), a.idList());
    // Through Home or through the file system: the same folder.
    EXPECT_TRUE(ShellPath::fromSpecialFolder(shell::CSIDL_PERSONAL).equals(a));
    EXPECT_FALSE(a.equals(ShellPath(at(m_home / "Docs2"))));
    EXPECT_FALSE(a.equals(ShellPath()));
}

TEST_F(ShellPathTest, OnlyOrdinaryFilesAreFiles)
{
    const struct
    {
        const char* name;
        ShellPath path;
        bool file;
    } cases[] = {
        {"file", ShellPath(at(m_home / "Docs" / "projects" / "notes.txt")), true},
        {"folder", ShellPath(at(m_home / "Docs")), false},
        {"root", ShellPath(String(L"/")), false},
        {"computer", ShellPath::fromSpecialFolder(shell::CSIDL_DRIVES), false},
        {"network", ShellPath::network(), false},
        {"desktop", ShellPath::fromSpecialFolder(shell::CSIDL_DESKTOP), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.path.isValid());
        EXPECT_EQ(c.path.isFile(), c.file);
    }
}

TEST_F(ShellPathTest, NetworkComputersHaveTheirParsingNameAsPath)
{
    const ShellPath server(String(L"//build-server"));
    ASSERT_TRUE(server.isValid());
    EXPECT_TRUE(server.getParent().equals(ShellPath::network()));
    EXPECT_EQ(server.getPath(), String(L"//build-server"));
    EXPECT_EQ(server.getName(), String(L"build-server"));
    EXPECT_EQ(ShellPath::network().getPath(), String());
    EXPECT_EQ(ShellPath::fromSpecialFolder(shell::CSIDL_DRIVES).getPath(), String());
    EXPECT_EQ(ShellPath(String(L"/")).getPath(), String(L"/"));
}

TEST_F(ShellPathTest, PathsUnderDocumentsGoThroughTheDocumentsFolder)
{
    const fs::path inside = m_home / "Docs" / "projects" / "ecu";
    const ShellPath via = ShellPath::fromPathViaDocuments(at(inside));
    ASSERT_TRUE(via.isValid());
    EXPECT_EQ(via.getPath(), at(inside));
    EXPECT_EQ(names(via.getBreadCrumbs()),
              (std::vector<String>{L"Home", L"Docs", L"projects", L"ecu"}));
    EXPECT_TRUE(ShellPath::fromPathViaDocuments(at(m_home / "Docs")).equals(ShellPath::fromSpecialFolder(shell::CSIDL_PERSONAL)));
    EXPECT_EQ(ShellPath::fromPathViaDocuments(at(m_home / "Docs")).getBreadCrumbs().size(), 2u);

    // A name that merely starts like Documents, another letter case (another folder here) and
    // unrelated paths take the plain route.
    for (const fs::path& other : {m_home / "Docs2" / "projects", m_home / "docs" / "projects", m_home, m_dir}) {
        SCOPED_TRACE(other.string());
        const ShellPath p = ShellPath::fromPathViaDocuments(at(other));
        const ShellPath plain(at(other));
        EXPECT_EQ(p.isValid(), plain.isValid());
        if (plain.isValid()) {
            EXPECT_TRUE(p.equals(plain));
            EXPECT_EQ(names(p.getBreadCrumbs()), names(plain.getBreadCrumbs()));
        }
    }
}

TEST_F(ShellPathTest, RebaseKeepsTheRouteOfTheRoot)
{
    const ShellPath root = ShellPath::fromSpecialFolder(shell::CSIDL_PERSONAL);
    const ShellPath typed(at(m_home / "Docs" / "projects" / "ecu"));
    const ShellPath rebased = typed.rebase(root);
    ASSERT_TRUE(rebased.isValid());
    EXPECT_TRUE(rebased.equals(typed));
    EXPECT_EQ(names(rebased.getBreadCrumbs()), (std::vector<String>{L"Home", L"Docs", L"projects", L"ecu"}));

    const ShellPath self = ShellPath(at(m_home / "Docs")).rebase(root);
    EXPECT_TRUE(self.equals(root));
    EXPECT_EQ(self.getBreadCrumbs().size(), 2u);
    EXPECT_FALSE(ShellPath(at(m_home / "Docs2")).rebase(root).isValid());
    EXPECT_FALSE(typed.rebase(ShellPath::network()).isValid());
}

TEST_F(ShellPathTest, ChildrenAreFoundByNameOnly)
{
    const ShellPath docs(at(m_home / "Docs"));
    EXPECT_TRUE(docs.getChild(L"projects").equals(ShellPath(at(m_home / "Docs" / "projects"))));
    EXPECT_TRUE(docs.getChild(L"projects/ecu").isValid());
    for (const wchar_t* bad : {L"", L"..", L"../Docs2", L"/etc", L"missing"}) {
        SCOPED_TRACE(String(bad).ToStdString());
        EXPECT_FALSE(docs.getChild(bad).isValid());
    }
    const ShellPath desktop = ShellPath::fromSpecialFolder(shell::CSIDL_DESKTOP);
    EXPECT_TRUE(desktop.getChild(L"Computer").equals(ShellPath::fromSpecialFolder(shell::CSIDL_DRIVES)));
    EXPECT_TRUE(desktop.getChild(L"Home").equals(ShellPath(at(m_home))));
}

TEST_F(ShellPathTest, ALazilyBuiltNodeIsFilledOnceAcrossThreads)
{
    const orvo::ShellNode child(orvo::ShellNode(at(m_home)), L"Docs");
    ASSERT_NE(child.parentFolder(), nullptr);
    const ShellPath shared{child};
    std::vector<const orvo::ItemIdList*> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = shared.idList(); });
    for (std::thread& t : threads)
        t.join();
    for (const orvo::ItemIdList* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(shared.getPath(), at(m_home / "Docs"));
}

TEST_F(ShellPathTest, NamesAndTypes)
{
    const ShellPath file(at(m_home / "Docs" / "projects" / "notes.txt"));
    EXPECT_EQ(file.getNameForEditing(), String(L"notes.txt"));
    EXPECT_EQ(file.getNameForAddressBar(), String(L"notes.txt"));
    String parsing;
    ASSERT_TRUE(file.node().getDisplayName(shell::SHGDN_FORPARSING, parsing));
    EXPECT_EQ(parsing, at(m_home / "Docs" / "projects" / "notes.txt"));
    EXPECT_FALSE(orvo::GetShellTypeName(file.idList()).empty());
    EXPECT_FALSE(orvo::GetShellIcon(file.idList()).empty());
    EXPECT_EQ(orvo::GetShellIcon(ShellPath(at(m_home / "Docs")).idList()).front(), String(L"folder"));
    EXPECT_TRUE(orvo::GetShellIcon(nullptr).empty());
}

} // namespace
