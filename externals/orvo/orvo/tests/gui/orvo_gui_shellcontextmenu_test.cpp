#include "orvo/orvo_gui_shellcontextmenu.h"

#include "orvo/orvo_gui_wx_messagebox.h"
#include "orvo/orvo_irename.h"
#include "orvo/orvo_shellpath.h"

#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/menu.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using orvo::ShellPath;
using orvo::String;
using orvo::test::ScopedTestApp;

// Chooses the entry with the given text and records which entries were enabled.
struct PickEntry
{
    explicit PickEntry(const wchar_t* text) : wanted(text)
    {
        orvo::SetContextMenuTracker([this](wxWindow*, wxMenu& menu, const wxPoint&) { return pick(menu); });
    }
    ~PickEntry()
    {
        orvo::SetContextMenuTracker({});
    }
    int pick(wxMenu& menu)
    {
        int chosen = -1;
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            enabled[String(item->GetItemLabelText())] = item->IsEnabled();
            if (item->GetSubMenu())
                for (wxMenuItem* sub : item->GetSubMenu()->GetMenuItems())
                    if (String(sub->GetItemLabelText()) == wanted)
                        chosen = sub->GetId();
            if (String(item->GetItemLabelText()) == wanted)
                chosen = item->GetId();
        }
        return chosen;
    }
    String wanted;
    std::map<String, bool> enabled;
};

struct Renamer : orvo::IRename
{
    void rename(int row) override
    {
        rows.push_back(row);
    }
    std::vector<int> rows;
};

class ShellContextMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvo_shellmenu_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "from" / "sub");
        fs::create_directories(dir / "to");
        std::ofstream(dir / "from" / "notes.txt") << "notes";
        window = std::make_unique<orvo::test::TestFrame>(wxSize(200, 100));
        window->frame->Show();
        clearClipboard();
    }
    void TearDown() override
    {
        clearClipboard();
        window.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static void clearClipboard()
    {
        wxClipboardLocker lock;
        if (!!lock)
            wxTheClipboard->Clear();
    }
    String at(const char* name) const
    {
        return String((dir / name).wstring());
    }
    bool itemMenu(const char* name, const wchar_t* entry, orvo::IRename* rename = nullptr)
    {
        PickEntry pick(entry);
        const ShellPath item(at(name));
        return orvo::ShowItemContextMenu(window->frame, item.node().parentFolder(), {item.node().relativeId()},
                                         wxPoint(10, 10), rename, 7);
    }
    std::map<String, bool> folderMenu(const char* name, const wchar_t* entry)
    {
        PickEntry pick(entry);
        EXPECT_TRUE(orvo::ShowFolderBackgroundMenu(window->frame, ShellPath(at(name)).node(), wxPoint(10, 10)));
        return pick.enabled;
    }

    ScopedTestApp app;
    fs::path dir;
    std::unique_ptr<orvo::test::TestFrame> window;
};

TEST_F(ShellContextMenuTest, PasteIsGreyedUntilFilesAreCopied)
{
    auto enabled = folderMenu("to", L"");
    EXPECT_FALSE(enabled[L"Paste"]);
    EXPECT_FALSE(enabled[L"Paste Shortcut"]);
    EXPECT_EQ(orvo::GetPasteEffects(ShellPath(at("to")).node()), 0u);

    ASSERT_TRUE(itemMenu("from/notes.txt", L"Copy"));
    EXPECT_EQ(orvo::GetPasteEffects(ShellPath(at("to")).node()), 7u);
    enabled = folderMenu("to", L"Paste");
    EXPECT_TRUE(enabled[L"Paste"]);
    EXPECT_TRUE(enabled[L"Paste Shortcut"]);
    EXPECT_TRUE(fs::is_regular_file(dir / "to" / "notes.txt"));
    EXPECT_TRUE(fs::exists(dir / "from" / "notes.txt"));

    // Pasting again, or next to the original, makes numbered copies; a shortcut is a link.
    folderMenu("to", L"Paste");
    EXPECT_TRUE(fs::is_regular_file(dir / "to" / "notes (1).txt"));
    folderMenu("from", L"Paste Shortcut");
    EXPECT_TRUE(fs::is_symlink(dir / "from" / "notes (1).txt"));
}

TEST_F(ShellContextMenuTest, CutFilesMoveAndFoldersNeverGoIntoThemselves)
{
    ASSERT_TRUE(itemMenu("from/notes.txt", L"Cut"));
    EXPECT_TRUE(orvo::InvokeFolderVerb(window->frame, ShellPath(at("to")).node(), L"paste", wxPoint()));
    EXPECT_TRUE(fs::exists(dir / "to" / "notes.txt"));
    EXPECT_FALSE(fs::exists(dir / "from" / "notes.txt"));

    ASSERT_TRUE(itemMenu("from", L"Copy"));
    EXPECT_FALSE(orvo::InvokeFolderVerb(window->frame, ShellPath(at("from/sub")).node(), L"paste", wxPoint()));
    EXPECT_FALSE(fs::exists(dir / "from" / "sub" / "from"));
}

TEST_F(ShellContextMenuTest, RenameGoesToTheViewAndNewMakesFolders)
{
    Renamer renamer;
    EXPECT_FALSE(itemMenu("from/notes.txt", L"Rename", &renamer));
    EXPECT_EQ(renamer.rows, std::vector<int>{7});
    EXPECT_TRUE(fs::exists(dir / "from" / "notes.txt"));

    PickEntry none(L"Rename");
    EXPECT_FALSE(itemMenu("from/notes.txt", L"Rename")); // offered only with a handler

    folderMenu("to", L"Folder");
    folderMenu("to", L"Folder");
    EXPECT_TRUE(fs::is_directory(dir / "to" / "New Folder"));
    EXPECT_TRUE(fs::is_directory(dir / "to" / "New Folder (1)"));
}

TEST_F(ShellContextMenuTest, ItemsThatAreGoneAreReported)
{
    const ShellPath item(at("from/notes.txt"));
    const orvo::IdListPtr copy(item.getIdList());
    fs::remove(dir / "from" / "notes.txt");
    orvo::gui::wx::msgbox::NonInteractiveScope quiet;
    PickEntry pick(L"Copy");
    EXPECT_FALSE(orvo::ShowItemContextMenu(window->frame, orvo::GetShellDesktopFolder(), {copy.get()}, wxPoint(), nullptr, 0));
    EXPECT_EQ(orvo::gui::wx::msgbox::LastNonInteractiveMessage(), String(L"GetUIObjectOf failed. hr = 80070002"));
    EXPECT_FALSE(orvo::ShowItemContextMenu(window->frame, nullptr, {copy.get()}, wxPoint(), nullptr, 0));
}

} // namespace
