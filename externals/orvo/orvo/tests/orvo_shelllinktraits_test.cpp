// The list of shell links: each row's text and the search for a row by its text.

#include <gtest/gtest.h>

#include <filesystem>

#include "orvo/orvo_shelllinktraits.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvo::ShellLink;
using orvo::String;

ShellLink link(const std::filesystem::path& target, const char* description)
{
    ShellLink l;
    l.setTarget(orvo::ShellPath(String(target.wstring())));
    l.setDescription(description);
    return l;
}

TEST(ShellLinkModel, TextsAndSearch)
{
    orvo::test::ScratchFolder scratch("shelllinks-");
    std::filesystem::create_directories(scratch.dir / "Tunes");
    orvo::ShellLinkModel model;
    model.append(link(scratch.dir / "Tunes", "Race Tunes"));
    model.append(link(scratch.dir / "Tunes", ""));
    model.append(link(scratch.dir, "race tunes"));
    EXPECT_EQ(model.text(model.createIndex(0, 0)), "Race Tunes");
    // Without its own name a link shows its target's name.
    EXPECT_EQ(model.text(model.createIndex(1, 0)), "Tunes");
    EXPECT_EQ(model.text(model.createIndex(1, 0), orvo::RoleEdit), "Tunes");
    EXPECT_EQ(model.text(model.createIndex(0, 0), orvo::RoleDescription), "");
    struct Case
    {
        const char* name;
        const char* text;
        bool exact;
        int row;
    } cases[] = {
        {"exact case", "race tunes", true, 2},
        {"any case finds the first", "race tunes", false, 0},
        {"target name", "TUNES", false, 1},
        {"no match", "Logs", false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model.find(c.text, orvo::RoleDisplay, c.exact).row(), c.row);
    }
}

} // namespace
