// The folder tree grid: opening the tree level by level towards a wanted folder, the path
// signals, drops onto folders, and light and dark screenshots.

#include <gtest/gtest.h>

#include <wx/sizer.h>

#include <filesystem>
#include <string>
#include <vector>

#include "orvo/orvo_gridaxis.h"
#include "orvo/orvo_gui_filetreemodel.h"
#include "orvo/orvo_gui_wx_filetreegrid.h"
#include "orvo/orvo_modelselection.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_theme.h"
#include "../orvo_test_tempfolder.h"

namespace {

using orvo::ShellPath;
using orvo::String;
using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
namespace fs = std::filesystem;

String treeGridPathText(const fs::path& p)
{
    return String(p.wstring());
}

struct TreeFixture
{
    TreeFixture() : scratch("filetreegrid-"), window(wxSize(360, 420), "file tree")
    {
        fs::create_directories(scratch.dir / "ecu" / "maps" / "fuel" / "base");
        fs::create_directories(scratch.dir / "ecu" / "logs");
        fs::create_directories(scratch.dir / "firmware");
        grid = new FileTreeGrid(window.frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(grid, 1, wxEXPAND);
        window.frame->SetSizer(sizer);
        window.frame->Show();
        window.frame->Layout();
    }
    bool walkTo(const fs::path& p, bool expand)
    {
        grid->setPath(ShellPath(treeGridPathText(p)), expand);
        return pumpUntil([&] { return !grid->isWalking(); });
    }
    orvo::test::ScopedTestApp app;
    orvo::test::ScratchFolder scratch;
    orvo::test::TestFrame window;
    FileTreeGrid* grid = nullptr;
};

TEST(FileTreeGrid, SetPathOpensLevelByLevel)
{
    std::vector<std::string> texts;
    TreeFixture f;
    f.grid->pathTextChanged.connect([&](const String& t) { texts.push_back(orvo::ToUtf8(t)); });
    const fs::path deep = f.scratch.dir / "ecu" / "maps" / "fuel" / "base";
    ASSERT_TRUE(f.walkTo(deep, false));
    EXPECT_EQ(f.grid->currentPathText(), treeGridPathText(deep));
    EXPECT_EQ(texts.front(), deep.string());
    orvo::FileTreeModel& model = f.grid->treeModel();
    const orvo::ModelIndex selected = model.indexOfNode(model.findNodeForPath(ShellPath(treeGridPathText(deep))));
    // The way is open, the selected folder itself stays closed.
    EXPECT_FALSE(f.grid->isRootExpanded(selected));
    EXPECT_TRUE(f.grid->isRootExpanded(model.parent(selected)));
    // With the expand flag the final folder opens too.
    const fs::path ecu = f.scratch.dir / "ecu";
    ASSERT_TRUE(f.walkTo(ecu, true));
    EXPECT_EQ(f.grid->currentPathText(), treeGridPathText(ecu));
    EXPECT_TRUE(f.grid->isRootExpanded(model.indexOfNode(model.findNodeForPath(ShellPath(treeGridPathText(ecu))))));
    f.grid->goUp();
    ASSERT_TRUE(pumpUntil([&] { return !f.grid->isWalking(); }));
    EXPECT_EQ(f.grid->currentPathText(), treeGridPathText(f.scratch.dir));
}

TEST(FileTreeGrid, DropsMoveIntoTheFolder)
{
    TreeFixture f;
    ASSERT_TRUE(f.walkTo(f.scratch.dir / "ecu", true));
    f.scratch.write("ecu/tune.cal", "x");
    // Onto the folder the file lies in, and a folder onto its own subfolder: nothing moves.
    EXPECT_FALSE(f.grid->dropFiles(-1, {treeGridPathText(f.scratch.dir / "ecu" / "tune.cal")}));
    int logs = -1;
    for (int row = 0; row < f.grid->rowCount(); ++row)
        if (f.grid->cellText(row, 0) == "logs")
            logs = row;
    ASSERT_GE(logs, 0);
    EXPECT_FALSE(f.grid->dropFiles(logs, {treeGridPathText(f.scratch.dir / "ecu")}));
    EXPECT_TRUE(f.grid->dropFiles(logs, {treeGridPathText(f.scratch.dir / "ecu" / "tune.cal")}));
    EXPECT_TRUE(fs::exists(f.scratch.dir / "ecu" / "logs" / "tune.cal"));
}

void treeGridShoot(bool dark)
{
    TreeFixture f;
    orvo::test::ScopedTheme theme(dark);
    ASSERT_TRUE(f.walkTo(f.scratch.dir / "ecu" / "maps", true));
    // The scratch folder at the top: the shot shows the test's folders only.
    for (int row = 0; row < f.grid->rowCount(); ++row)
        if (f.grid->cellText(row, 0) == f.scratch.dir.filename().string())
            f.grid->scrollToPixel(wxPoint(0, f.grid->rowAxis().position(row)));
    pumpPending();
    const wxBitmap shot = orvo::test::grabScreen(f.window.frame->GetScreenRect());
    orvo::test::saveScreenshot(shot, "filetreegrid", dark);
    const wxImage image = shot.ConvertToImage();
    const wxPoint corner = f.window.frame->GetScreenRect().GetTopLeft();
    const wxPoint inside = f.grid->viewport()->ClientToScreen(
        wxPoint(f.grid->viewport()->GetClientSize().x - 4, f.grid->viewport()->GetClientSize().y - 4));
    const wxColour seen = orvo::test::pixel(image, inside.x - corner.x, inside.y - corner.y);
    const wxColour background = GetSystemColour(wxSYS_COLOUR_WINDOW);
    EXPECT_NEAR(seen.Red(), background.Red(), 3);
    EXPECT_NEAR(seen.Blue(), background.Blue(), 3);
}

TEST(FileTreeGrid, ScreenshotsLightAndDark)
{
    treeGridShoot(false);
    treeGridShoot(true);
}

} // namespace
