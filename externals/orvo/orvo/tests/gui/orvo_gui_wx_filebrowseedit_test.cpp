#include "orvo/orvo_gui_wx_filebrowseedit.h"

#include <gtest/gtest.h>

#include <wx/menu.h>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_dirbrowseedit.h"
#include "orvo/orvo_gui_wx_filebrowselabel.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo_test_controlframe.h"
#include "orvo_test_controlshots.h"

namespace {

using orvo::String;
using orvo::gui::wx::AbstractFileBrowseEdit;
using orvo::gui::wx::DirBrowseEdit;
using orvo::gui::wx::FileBrowseEdit;
using orvo::gui::wx::FileBrowseLabel;
using orvo::gui::wx::FileChooserOptions;
using orvo::test::ControlFrame;

wxArrayString files(std::initializer_list<const wchar_t*> names)
{
    wxArrayString out;
    for (const wchar_t* n : names)
        out.Add(n);
    return out;
}

TEST(FileChooserOptions, FilterPreselectionAndTheAnswerOfOk)
{
    struct Case
    {
        const char* name;
        const wchar_t* wildcard;
        const wchar_t* pattern;
        int index;
        int chosen;
        const wchar_t* chosenPattern;
    } cases[] = {
        {"second filter", L"Text|*.txt|CSV|*.csv", L"*.csv", 1, 0, L"*.txt"},
        {"first filter", L"Text|*.txt|CSV|*.csv", L"*.txt", 0, 1, L"*.csv"},
        {"unknown pattern", L"Text|*.txt|CSV|*.csv", L"*.a2l", 0, 0, L"*.txt"},
        {"no bars", L"*.*", L"*.*", 0, 0, L""},
        {"index beyond the pairs", L"Text|*.txt", L"", 0, 3, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileChooserOptions options;
        options.wildcard = c.wildcard;
        options.filterPattern = c.pattern;
        EXPECT_EQ(c.index, options.filterIndex());
        options.accept({L"/data/a.txt"}, L"/data", c.chosen);
        EXPECT_EQ(String(c.chosenPattern), options.filterPattern);
        EXPECT_EQ(String(L"/data/a.txt"), options.path);
        EXPECT_EQ(std::vector<String>{L"/data/a.txt"}, options.paths);
        EXPECT_EQ(String(L"/data"), options.directory);
    }

    FileChooserOptions several;
    EXPECT_EQ(String(L"*.*"), several.wildcard);
    EXPECT_EQ(0, several.style);
    several.style = wxFD_MULTIPLE;
    several.path = L"/old";
    several.accept({L"/d/a", L"/d/b"}, L"/d", 0);
    EXPECT_TRUE(several.path.empty());
    EXPECT_EQ((std::vector<String>{L"/d/a", L"/d/b"}), several.paths);
}

struct FileBrowseEditTest : ::testing::Test
{
    ControlFrame ui{wxSize(360, 120), "file edit"};
    FileBrowseEdit* edit = ui.add(new FileBrowseEdit(ui.panel, L"..."));
    std::vector<String> changed;
    std::vector<String> rejected;

    void SetUp() override
    {
        edit->pathChanged->connect([this](const String& p) { changed.push_back(p); });
        edit->pathRejected->connect([this](const String& p) { rejected.push_back(p); });
        ui.show();
    }
    void drop(const wchar_t* file)
    {
        EXPECT_EQ(wxDragLink, edit->dropTarget()->OnDragOver(5, 5, wxDragCopy));
        EXPECT_TRUE(edit->dropTarget()->OnDropFiles(5, 5, files({file, L"/ignored/second.a2l"})));
    }
};

TEST_F(FileBrowseEditTest, DropsMustMatchTheFilterExtensionWhenRequired)
{
    edit->requireFilterExtension = true;
    edit->setFilterPattern(L"*.a2l");
    drop(L"/cal/x.A2L");
    EXPECT_EQ(String(L"/cal/x.A2L"), edit->path());
    EXPECT_EQ(String(L"/cal/x.A2L"), edit->edit()->text());
    EXPECT_EQ(String(L"/cal/x.A2L"), String(edit->edit()->GetToolTipText()));
    drop(L"/cal/x.txt");
    EXPECT_EQ(std::vector<String>{L"/cal/x.txt"}, rejected);
    EXPECT_EQ((std::vector<String>{L"/cal/x.A2L", L"/cal/x.A2L"}), changed) << "the refused drop repeats the path";
    edit->clear();
    EXPECT_TRUE(edit->path().empty());
    EXPECT_EQ(String(), changed.back());
}

TEST_F(FileBrowseEditTest, TypedNamesWithFileNameOnly)
{
    edit->showFileNameOnly = true;
    edit->setDirectory(L"/logs");
    ControlFrame::typeInto(edit->edit(), "run1.log");
    EXPECT_EQ(String(L"/logs/run1.log"), edit->path());
    EXPECT_EQ(String(L"run1.log"), edit->edit()->text());
    ControlFrame::typeInto(edit->edit(), "/tmp/other/run2.log");
    EXPECT_EQ(String(L"/tmp/other/run2.log"), edit->path());
    EXPECT_EQ(String(L"/tmp/other"), edit->directory());
    EXPECT_EQ(String(L"run2.log"), edit->edit()->text());
    EXPECT_EQ((std::vector<String>{L"/logs/run1.log", L"/tmp/other/run2.log"}), changed);

    edit->showFileNameOnly = false;
    ControlFrame::typeInto(edit->edit(), "/var/x.bin");
    EXPECT_EQ(String(L"/var/x.bin"), edit->path());
    EXPECT_EQ(String(L"/var"), edit->directory());
}

TEST_F(FileBrowseEditTest, HistoryMenuAndSettings)
{
    EXPECT_EQ(nullptr, edit->historyButton());
    edit->setHistory({});
    ASSERT_NE(nullptr, edit->historyButton());
    ui.window.frame->Layout();
    orvo::test::pumpPending();
    EXPECT_LT(edit->edit()->GetRect().GetRight(), edit->historyButton()->GetRect().x);
    EXPECT_LT(edit->historyButton()->GetRect().GetRight(), edit->button()->GetRect().x);
    {
        std::unique_ptr<wxMenu> menu = edit->historyMenu();
        ASSERT_EQ(1u, menu->GetMenuItemCount());
        EXPECT_EQ("No file history", menu->FindItemByPosition(0)->GetItemLabelText().ToStdString());
        wxCommandEvent none(wxEVT_MENU, menu->FindItemByPosition(0)->GetId());
        menu->ProcessEvent(none);
        EXPECT_TRUE(changed.empty());
    }
    auto* before = edit->historyButton();
    edit->setHistory({L"/a/first.cal", L"/b/second.cal"});
    EXPECT_EQ(before, edit->historyButton()) << "one history button";
    std::unique_ptr<wxMenu> menu = edit->historyMenu();
    ASSERT_EQ(2u, menu->GetMenuItemCount());
    wxCommandEvent choose(wxEVT_MENU, menu->FindItemByPosition(1)->GetId());
    menu->ProcessEvent(choose);
    EXPECT_EQ(String(L"/b/second.cal"), edit->path());
    EXPECT_EQ(std::vector<String>{L"/b/second.cal"}, changed);

    auto file = edit->fileNameSetting(L"dlg/file");
    auto folder = edit->directorySetting(L"dlg/folder");
    orvo::Variant v;
    file->get(v);
    EXPECT_EQ(String(L"/b/second.cal"), v.toString());
    file->set(orvo::Variant(String(L"/c/third.cal")));
    folder->set(orvo::Variant(String(L"/c")));
    EXPECT_EQ(String(L"/c/third.cal"), edit->path());
    EXPECT_EQ(String(L"/c"), edit->directory());
    EXPECT_EQ(1u, changed.size()) << "a loaded setting announces nothing";
}

TEST(FileBrowseLabel, ShowsTheFileNameAndTakesDrops)
{
    ControlFrame ui(wxSize(360, 80));
    auto* label = ui.add(new FileBrowseLabel(ui.panel, L"Open..."));
    std::vector<String> changed;
    label->pathChanged.connect([&](const String& p) { changed.push_back(p); });
    ui.show();
    EXPECT_TRUE(label->label()->GetLabel().empty());
    EXPECT_TRUE(label->dropTarget()->OnDropFiles(1, 1, files({L"/maps/base.fin"})));
    EXPECT_EQ(String(L"/maps/base.fin"), label->path());
    EXPECT_EQ("base.fin", label->label()->GetLabel().ToStdString());
    EXPECT_EQ("/maps/base.fin", label->GetToolTipText().ToStdString());
    EXPECT_EQ(std::vector<String>{L"/maps/base.fin"}, changed);
}

TEST(DirBrowseEdit, FoldersAddedOneOrMany)
{
    struct Case
    {
        const char* name;
        bool multiple;
        const wchar_t* before;
        std::initializer_list<const wchar_t*> dropped;
        const wchar_t* after;
    } cases[] = {
        {"onto trailing separators", true, L"A;;", {L"B"}, L"A;B"},
        {"onto nothing", true, L"", {L"B"}, L"B"},
        {"two onto one", true, L"A", {L"B", L"C"}, L"A;B;C"},
        {"onto blanks and separators only", true, L" ;; ", {L"B"}, L"B"},
        {"single mode keeps the first", false, L"A", {L"B", L"C"}, L"B"},
    };
    ControlFrame ui(wxSize(360, 80));
    auto* edit = ui.add(new DirBrowseEdit(ui.panel, L"..."));
    std::vector<String> finished;
    edit->edit()->editingFinished.connect([&](const String& t) { finished.push_back(t); });
    ui.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setMultiple(c.multiple);
        edit->setText(c.before);
        EXPECT_EQ(wxDragLink, edit->dropTarget()->OnDragOver(0, 0, wxDragCopy));
        wxArrayString dropped;
        for (const wchar_t* d : c.dropped)
            dropped.Add(d);
        EXPECT_TRUE(edit->dropTarget()->OnDropFiles(0, 0, dropped));
        EXPECT_EQ(String(c.after), edit->getText());
        EXPECT_EQ(String(c.after), finished.back());
    }
    edit->setText(L"/a;/b;");
    EXPECT_EQ((std::vector<String>{L"/a", L"/b"}), edit->getFolders());
    EXPECT_EQ(String(L"/a"), edit->getFirstFolder());
    edit->setText(L"");
    EXPECT_TRUE(edit->getFolders().empty());
    EXPECT_TRUE(edit->getFirstFolder().empty());
}

TEST(FileBrowseScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("filebrowse", wxSize(380, 130), [](wxWindow* panel, wxSizer* sizer) {
        auto* file = new FileBrowseEdit(panel, L"...");
        file->setPath(L"/home/user/calibrations/base.cal");
        file->setHistory({L"/home/user/calibrations/old.cal"});
        sizer->Add(file, 0, wxEXPAND | wxALL, 6);
        auto* dir = new DirBrowseEdit(panel, L"...");
        dir->setMultiple(true);
        dir->addFolders({L"/home/user/logs", L"/mnt/usb/logs"});
        sizer->Add(dir, 0, wxEXPAND | wxALL, 6);
        auto* label = new FileBrowseLabel(panel, L"Firmware...");
        label->setPath(L"/home/user/firmware/ecu-2.4.fin");
        sizer->Add(label, 0, wxEXPAND | wxALL, 6);
    });
}

} // namespace
