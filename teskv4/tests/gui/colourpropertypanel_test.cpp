#include "teskv4/colourpropertypanel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_combobox.h"
#include "orvo_test_controlframe.h"
#include "orvo_test_wxenvironment.h"

namespace {

namespace fs = std::filesystem;

/// Both scheme folders in a fresh temporary tree for the test's lifetime.
struct SchemeFolders
{
    SchemeFolders()
    {
        root = fs::temp_directory_path() / ("orvo-schemes-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        const char* dirs = std::getenv("XDG_CONFIG_DIRS");
        savedDirs = dirs ? dirs : "";
        hadDirs = dirs != nullptr;
        ::setenv("XDG_CONFIG_DIRS", (root / "common").c_str(), 1);
        orvo::SetSpecialFolderOverride(orvo::FolderRoamingAppData, orvo::String((root / "roaming").wstring()));
    }
    ~SchemeFolders()
    {
        orvo::SetSpecialFolderOverride(orvo::FolderRoamingAppData, orvo::String());
        if (hadDirs)
            ::setenv("XDG_CONFIG_DIRS", savedDirs.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_DIRS");
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void add(const char* area, const char* name)
    {
        const fs::path folder = root / area / orvo::GetMakerFolderName().ToStdWstring() /
                                orvo::GetProductFolderName().ToStdWstring() / "colour_schemes";
        fs::create_directories(folder);
        std::ofstream(folder / name) << "<user_colours/>";
    }

    fs::path root;
    std::string savedDirs;
    bool hadDirs = false;
};

std::vector<std::string> entries(orvo::gui::wx::ComboBox* combo)
{
    std::vector<std::string> names;
    for (int i = 0; i < combo->getCount(); ++i)
        names.push_back(combo->getString(i).ToStdString());
    return names;
}

TEST(ColourPropertyPanel, ListsPreinstalledSchemesFirstAndEveryOneOncePerShow)
{
    SchemeFolders folders;
    folders.add("common", "Night.orvcs");
    folders.add("common", "Shared.orvcs");
    folders.add("roaming", "Shared.orvcs");
    folders.add("roaming", "notes.txt");

    orvo::test::ControlFrame ui(wxSize(300, 100), "colours");
    auto* page = ui.add(new ColourPropertyPanel(ui.panel));
    ui.show();
    auto* combo = page->schemeSelect();
    ASSERT_EQ(3, combo->getCount());
    std::vector<std::string> shown = entries(combo);
    std::sort(shown.begin(), shown.begin() + 2);
    EXPECT_EQ((std::vector<std::string>{"Night", "Shared", "Shared"}), shown)
        << "a scheme in both folders is listed twice, the pre-installed ones first";
    for (int i = 0; i < combo->getCount(); ++i) {
        SCOPED_TRACE(i);
        const auto* path = static_cast<const orvo::String*>(combo->getClientData(i));
        ASSERT_NE(nullptr, path);
        EXPECT_EQ(page->schemePaths()[std::size_t(i)], *path);
        EXPECT_EQ(i < 2, path->find(L"/common/") != orvo::String::npos);
    }

    folders.add("roaming", "Mine.orvcs");
    page->Hide();
    page->Show();
    orvo::test::pumpPending();
    EXPECT_EQ(4, combo->getCount()) << "rebuilt, not extended, and a new scheme appears";
    EXPECT_EQ(4u, page->schemePaths().size());
}

TEST(ColourPropertyPanel, NoSchemeFoldersListNothing)
{
    SchemeFolders folders;
    orvo::test::ControlFrame ui(wxSize(300, 100), "colours");
    auto* page = ui.add(new ColourPropertyPanel(ui.panel));
    ui.show();
    EXPECT_EQ(0, page->schemeSelect()->getCount());
    EXPECT_FALSE(fs::exists(folders.root / "common")) << "the all-users folder is never created";
}

} // namespace
