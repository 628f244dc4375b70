// Moving dropped files into a folder: which drops move nothing, and that a move never
// replaces an existing item.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "orvo/orvo_filemoves.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvo::String;
namespace fs = std::filesystem;

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

String S(const fs::path& p)
{
    return String(p.wstring());
}

TEST(FileMoves, DropDecisions)
{
    orvo::test::ScratchFolder scratch("filemoves-");
    const fs::path a = scratch.dir / "a", b = a / "b", c = b / "c";
    fs::create_directories(c);
    scratch.write("a/file.txt", "x");
    const fs::path file = a / "file.txt";
    struct Case
    {
        const char* name;
        std::vector<String> files;
        String folder;
        bool moves;
    } cases[] = {
        {"no files", {}, S(b), false},
        {"no folder", {S(file)}, String(), false},
        {"file into the folder it lies in", {S(file)}, S(a), false},
        {"same folder written with a trailing slash", {S(file)}, S(a) + "/", false},
        {"folder onto itself", {S(b)}, S(b), false},
        {"folder onto its own subfolder", {S(a)}, S(c), false},
        {"file into another folder", {S(file)}, S(c), true},
        {"folder into a sibling's subfolder", {S(c)}, S(a), true},
        {"prefix of a name is no ancestor", {S(scratch.dir / "a")}, S(scratch.dir / "ab"), true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(orvo::DropMovesIntoFolder(k.files, k.folder), k.moves);
    }
}

TEST(FileMoves, MovesWithoutReplacing)
{
    orvo::test::ScratchFolder scratch("filemoves-");
    fs::create_directories(scratch.dir / "in");
    fs::create_directories(scratch.dir / "out");
    scratch.write("in/one.cal", "one");
    scratch.write("in/two.cal", "new");
    scratch.write("out/two.cal", "old");
    fs::create_directories(scratch.dir / "in/sub");
    scratch.write("in/sub/x", "x");
    EXPECT_FALSE(orvo::MoveFilesToFolder(
        {S(scratch.dir / "in/one.cal"), S(scratch.dir / "in/two.cal"), S(scratch.dir / "in/sub")}, S(scratch.dir / "out")));
    EXPECT_TRUE(fs::exists(scratch.dir / "out/one.cal"));
    EXPECT_FALSE(fs::exists(scratch.dir / "in/one.cal"));
    EXPECT_TRUE(fs::exists(scratch.dir / "out/sub/x"));
    // The taken name: both files kept as they were.
    EXPECT_EQ(readAll((scratch.dir / "out/two.cal")), "old");
    EXPECT_EQ(readAll((scratch.dir / "in/two.cal")), "new");
}

} // namespace
