#include "orvo/orvo_gui_wx_messagebox.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <condition_variable>
#include <mutex>

#include <fstream>
#include <thread>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_customdialog.h"
#include "orvo/orvo_gui_wx_imagewidget.h"
#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_gui_wx_taskbutton.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_guiapp.h"
#include "../orvo_test_tempfolder.h"

namespace {

using namespace orvo::gui::wx;
using namespace orvo::gui::wx::msgbox;
using orvo::String;
using orvo::test::DarkTheme;
using orvo::test::LogLines;
using orvo::test::ScopedTestApp;

struct Fixture
{
    explicit Fixture(bool dark) : theme(dark), art(*app.get())
    {
        AppTitle() = L"Workbench";
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(50, 50), wxSize(500, 400));
        frame->Show();
        orvo::test::pumpPending();
    }
    ~Fixture()
    {
        frame->Destroy();
        orvo::test::pumpPending();
        AppTitle().clear();
    }
    ScopedTestApp app;
    DarkTheme theme;
    orvo::test::MessageBoxArt art;
    LogLines log;
    wxFrame* frame = nullptr;
};

std::vector<Button*> buttonsOf(wxSizer* group)
{
    std::vector<Button*> out;
    for (wxSizerItem* item : group->GetChildren())
        if (auto* b = dynamic_cast<Button*>(item->GetWindow()))
            out.push_back(b);
    return out;
}

Button* buttonWithId(wxWindow* dialog, int id)
{
    return dynamic_cast<Button*>(wxWindow::FindWindowById(id, dialog));
}

// Dark boxes are the library's custom dialog: buttons from the style in table order on the
// right, the default one from the style's default bit, the icon from the style, both log lines.
TEST(MessageBox, DarkBoxesFollowTheirStyle)
{
    Fixture f(true);
    struct Case
    {
        const char* name;
        unsigned style;
        std::vector<String> labels;
        String defaultLabel;
        int press;
        const char* logPrefix;
    };
    const Case cases[] = {
        {"question", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, {L"&Yes", L"&No"}, L"&No", wxID_NO,
         "AppMessageBox: Message: "},
        {"warning", wxOK | wxCANCEL | wxICON_WARNING, {L"&OK", L"&Cancel"}, L"", wxID_OK, "AppMessageBox: Warning: "},
        {"error", wxOK | wxICON_ERROR, {L"&OK"}, L"", wxID_OK, "AppMessageBox: Error: "},
        {"info", wxOK | wxICON_INFORMATION, {L"&OK"}, L"", wxID_OK, "AppMessageBox: Message: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<String> labels;
        String defaultLabel;
        bool iconShown = false;
        auto driver = orvo::test::whenModal([&](wxDialog& d) {
            auto& dialog = dynamic_cast<CustomDialog&>(d);
            EXPECT_TRUE(dialog.messageBoxLook());
            EXPECT_TRUE(buttonsOf(dialog.leftGroup()).empty());
            for (Button* b : buttonsOf(dialog.rightGroup()))
            {
                labels.push_back(String(b->GetLabel()));
                EXPECT_GE(b->GetSize().x, 86);
            }
            if (auto* def = dynamic_cast<Button*>(dialog.GetDefaultItem()))
                defaultLabel = String(def->GetLabel());
            for (wxWindow* child : dialog.GetChildren())
                if (auto* image = dynamic_cast<ImageWidget*>(child))
                    iconShown = image->bitmap().IsOk();
            orvo::test::photograph(&dialog, std::string("messagebox-") + c.name + "-dark");
            orvo::test::clickOn(buttonWithId(&dialog, c.press));
        });
        const int before = f.log.count(c.logPrefix);
        EXPECT_EQ(c.press, AppMessageBox(String(L"Something to say about ") + c.name + L".", c.style, nullptr));
        EXPECT_EQ(c.labels, labels);
        EXPECT_EQ(c.defaultLabel, defaultLabel);
        EXPECT_TRUE(iconShown);
        EXPECT_EQ(before + 1, f.log.count(c.logPrefix));
        EXPECT_EQ(1, f.log.count(std::string("AppCustomMessageBox: Workbench: Something to say about ") + c.name));
    }
}

// The light theme shows GTK's own box with the same buttons and answers.
TEST(MessageBox, LightBoxesAreGtksOwn)
{
    Fixture f(false);
    struct Case
    {
        const char* name;
        unsigned style;
        GtkResponseType answer;
        int expected;
    };
    const Case cases[] = {
        {"question", wxYES_NO | wxICON_QUESTION, GTK_RESPONSE_YES, wxID_YES},
        {"warning", wxOK | wxICON_WARNING, GTK_RESPONSE_OK, wxID_OK},
        {"error", wxOK | wxCANCEL | wxICON_ERROR, GTK_RESPONSE_CANCEL, wxID_CANCEL},
        {"info", wxOK | wxICON_INFORMATION, GTK_RESPONSE_OK, wxID_OK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto driver = orvo::test::whenNativeBox([&](GtkWidget* box) {
            const wxImage shot = orvo::test::photograph(box, std::string("messagebox-") + c.name + "-light");
            EXPECT_TRUE(shot.IsOk());
            gtk_dialog_response(GTK_DIALOG(box), c.answer);
        });
        EXPECT_EQ(c.expected, AppMessageBox(String(L"Light box: ") + c.name, c.style, nullptr));
        EXPECT_TRUE(driver->done());
    }
    EXPECT_EQ(1, f.log.count("<Error> :AppMessageBox: Error: Light box: error"));
}

// Inside a scope error and warning boxes show nothing; the scope belongs to its thread.
TEST(MessageBox, NonInteractiveScopeSuppressesOnlyItsThread)
{
    Fixture f(true);
    {
        NonInteractiveScope outer;
        NonInteractiveScope inner;
        EXPECT_EQ(wxID_CANCEL, AppErrorBox(L"Port is busy", wxOK));
        EXPECT_EQ(String(L"Port is busy"), LastNonInteractiveMessage());
        EXPECT_EQ(wxID_CANCEL, AppWarningBox(L"Low battery", wxOK));
        EXPECT_EQ(String(L"Low battery"), LastNonInteractiveMessage());
        EXPECT_EQ(0, f.log.count("Port is busy")) << "a suppressed box logs nothing";
    }

    // A scope open on a worker does not reach the GUI thread's boxes.
    std::mutex m;
    std::condition_variable cv;
    bool open = false, release = false;
    std::thread worker([&] {
        NonInteractiveScope scope;
        std::unique_lock lock(m);
        open = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return open; }));
    }
    auto driver = orvo::test::whenModal([](wxDialog& d) { orvo::test::clickOn(buttonWithId(&d, wxID_OK)); });
    EXPECT_EQ(wxID_OK, AppErrorBox(L"Shown anyway", wxOK));
    EXPECT_EQ(1, f.log.count("AppMessageBox: Error: Shown anyway"));
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    worker.join();
}

TEST(MessageBox, TextPromptsAndDetails)
{
    Fixture f(true);
    // The prompt: Enter in the edit accepts its text.
    auto prompt = orvo::test::whenModal([](wxDialog& d) {
        TextEdit* edit = nullptr;
        for (wxWindow* child : d.GetChildren())
            if (auto* e = dynamic_cast<TextEdit*>(child))
                edit = e;
        ASSERT_NE(nullptr, edit);
        EXPECT_EQ(wxString("old name"), edit->GetValue());
        edit->ChangeValue("new name");
        orvo::test::photograph(&d, "textprompt-dark");
        wxCommandEvent enter(wxEVT_TEXT_ENTER, edit->GetId());
        enter.SetEventObject(edit);
        edit->GetEventHandler()->ProcessEvent(enter);
    });
    EXPECT_EQ(String(L"new name"), AppGetTextFromUser(L"Name of the page:", L"old name", Icon(), nullptr, L"Rename"));

    // The edit box hands back its text even on cancel.
    String text = L"first";
    auto edit = orvo::test::whenModal([](wxDialog& d) {
        for (wxWindow* child : d.GetChildren())
            if (auto* e = dynamic_cast<TextEdit*>(child))
                e->ChangeValue("second");
        orvo::test::clickOn(buttonWithId(&d, wxID_CANCEL));
    });
    ButtonSpecList buttons{ButtonSpec(wxID_OK, String(), ButtonSpec::kDefault), ButtonSpec(wxID_CANCEL)};
    EXPECT_EQ(wxID_CANCEL, EditTextBox(L"Edit", L"Text:", text, Icon(), buttons));
    EXPECT_EQ(String(L"second"), text);

    // Details come in a read-only text below the message.
    auto details = orvo::test::whenModal([](wxDialog& d) {
        EXPECT_EQ(wxSize(540, 320), d.GetSize());
        orvo::test::photograph(&d, "detailedbox-dark");
        orvo::test::clickOn(buttonWithId(&d, wxID_CLOSE));
    });
    EXPECT_EQ(wxID_CLOSE, AppDetailedMessageBox(L"The upload failed.\n\nThe ECU stopped answering.",
                                                L"block 12: timeout\nblock 13: timeout", wxICON_ERROR,
                                                ButtonSpecList{ButtonSpec(wxID_CLOSE)}));
    EXPECT_EQ(1, f.log.count("AppDetailedMessageBox: The upload failed."));
}

class FileExists : public orvo::test::TempFolderTest
{
protected:
    FileExists() : TempFolderTest("fileexists-") {}
};

TEST_F(FileExists, PromptOffersReplaceKeepBothAndSkip)
{
    const String destination = path("map.cal");
    std::ofstream(destination.ToStdString()) << "x";
    FileExistsPrompt prompt(destination);
    prompt.allowSkip = false;
    TaskDialogSpec spec = prompt.spec();
    ASSERT_EQ(2u, spec.commandLinks.size());
    EXPECT_EQ(wxID_REPLACE, spec.commandLinks[0].id);
    EXPECT_EQ(String(L"The copied file will be called \"map (1).cal\"."), spec.commandLinks[1].note);
    ASSERT_EQ(1u, spec.buttons.size());
    EXPECT_EQ(wxID_CANCEL, spec.buttons[0].id);
    EXPECT_EQ(String(L"map.cal"), spec.content);
    EXPECT_EQ(path("map (1).cal"), prompt.chosenPath(wxID_COPY));
    EXPECT_EQ(destination, prompt.chosenPath(wxID_REPLACE));
    EXPECT_EQ(String(), prompt.chosenPath(wxID_IGNORE));
    EXPECT_EQ(String(), prompt.chosenPath(wxID_CANCEL));

    Fixture f(false);
    prompt.allowSkip = true;
    EXPECT_EQ(3u, prompt.spec().commandLinks.size());
    auto driver = orvo::test::whenModal([](wxDialog& d) {
        orvo::test::clickOn(dynamic_cast<TaskButton*>(wxWindow::FindWindowById(wxID_COPY, &d)));
    });
    EXPECT_EQ(wxID_COPY, prompt.ask(f.frame));
}

TEST_F(FileExists, OverwriteQuestionShowsEvenWhenNonInteractive)
{
    const String existing = path("layout.xml");
    std::ofstream(existing.ToStdString()) << "x";
    Fixture f(false);
    NonInteractiveScope scope;
    auto driver = orvo::test::whenNativeBox([](GtkWidget* box) { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_YES); });
    EXPECT_TRUE(CheckOverwriteAllowed(existing, OverwriteAllow));
    EXPECT_TRUE(driver->done());
}

} // namespace
