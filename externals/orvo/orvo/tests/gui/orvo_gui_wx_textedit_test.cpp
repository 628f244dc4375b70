#include "orvo/orvo_gui_wx_textedit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include "orvo/orvo_validators.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_screenshot.h"

namespace {

using orvo::String;
using orvo::gui::wx::TextEdit;
using orvo::test::pumpPending;
using orvo::test::TestFrame;

/// Every signal of an edit as one line per emission, in order. Its slots die with it, so an
/// edit that commits while its window goes at the end of a test reaches nobody.
struct Recorder : orvo::GuardedObject
{
    explicit Recorder(TextEdit& e)
    {
        e.editingFinished.connect(this, &Recorder::finished);
        e.enterPressed.connect(this, &Recorder::entered);
        e.committedTextChanged.connect(this, &Recorder::committed);
        e.escapePressed.connect(this, &Recorder::escaped);
        e.focusLost.connect(this, &Recorder::lost);
        e.textEdited.connect(this, &Recorder::edited);
    }
    void finished(const String& t)
    {
        log.push_back("finished " + t.ToStdString());
    }
    void entered(const String& t)
    {
        log.push_back("enter " + t.ToStdString());
    }
    void committed(const String& t)
    {
        log.push_back("committed " + t.ToStdString());
    }
    void escaped()
    {
        log.push_back("escape");
    }
    void lost()
    {
        log.push_back("lost");
    }
    void edited(const String& t)
    {
        log.push_back("edited " + t.ToStdString());
    }
    std::vector<std::string> take()
    {
        return std::exchange(log, {});
    }
    std::vector<std::string> log;
};

void enter(TextEdit* e)
{
    wxCommandEvent event(wxEVT_TEXT_ENTER, e->GetId());
    event.SetEventObject(e);
    e->GetEventHandler()->ProcessEvent(event);
}

void loseFocus(TextEdit* e)
{
    wxFocusEvent event(wxEVT_KILL_FOCUS, e->GetId());
    event.SetEventObject(e);
    e->GetEventHandler()->ProcessEvent(event);
}

void key(TextEdit* e, int code, int modifiers = wxMOD_NONE)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.SetEventObject(e);
    e->GetEventHandler()->ProcessEvent(event);
}

/// Types at the end of the text as the user would: the text event follows each insertion.
void type(TextEdit* e, const char* text)
{
    for (const char* c = text; *c; ++c) {
        e->SetInsertionPointEnd();
        e->WriteText(wxString(*c));
    }
}

struct TextEditTest : ::testing::Test
{
    TestFrame window{wxSize(320, 160), "text edit"};
    wxPanel* panel = new wxPanel(window.frame);
};

TEST_F(TextEditTest, InvalidKeystrokesAreUndoneAndCommitRepairsOrRestores)
{
    auto* edit = new TextEdit(panel, String("0"));
    edit->setValidator(orvo::RCPtr<orvo::gui::wx::Validator>(new orvo::gui::wx::UIntValidator(16)));
    window.frame->Show();
    type(edit, "1G");
    EXPECT_EQ(edit->text(), "01G") << "a letter is on its way (Intermediate) while typing";
    type(edit, " ");
    // The put-back text goes through SetValue, which takes the committed text for one that is
    // not acceptable.
    EXPECT_EQ(edit->text(), "0");
    EXPECT_EQ(edit->committedText(), "0");

    type(edit, "1G");
    loseFocus(edit);
    EXPECT_EQ(edit->text(), "0") << "not acceptable at commit: the committed text comes back";

    type(edit, "fA");
    enter(edit);
    EXPECT_EQ(edit->text(), "0fA");
    EXPECT_EQ(edit->committedText(), "0fA");
    EXPECT_TRUE(edit->isValid());
}

TEST_F(TextEditTest, CommitsReportOnlyChangesAndEnterAlwaysReports)
{
    auto* edit = new TextEdit(panel, String("1.5"));
    Recorder r(*edit);
    window.frame->Show();

    type(edit, "0");
    edit->Remove(3, 4); // typed and taken back: the same text as committed
    r.take();
    loseFocus(edit);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"lost"}));

    enter(edit);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"enter 1.5", "finished 1.5"}));

    type(edit, "2");
    r.take();
    enter(edit);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"enter 1.52", "finished 1.52", "committed 1.52"}));

    type(edit, "7");
    r.take();
    loseFocus(edit);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"finished 1.527", "committed 1.527", "lost"}));

    edit->setText(String("9"));
    EXPECT_TRUE(r.take().empty()) << "set by the program: no edit of the user, and already committed";
    EXPECT_EQ(edit->committedText(), "9");
    EXPECT_FALSE(edit->isEdited());
}

TEST_F(TextEditTest, EscapeRestoresAndTheNextFocusLossCommitsNothing)
{
    auto* edit = new TextEdit(panel, String("abc"));
    Recorder r(*edit);
    window.frame->Show();
    type(edit, "def");
    r.take();
    key(edit, WXK_ESCAPE);
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_FALSE(edit->isEdited());
    loseFocus(edit);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"escape", "lost"}));
}

TEST_F(TextEditTest, ASlotThatDestroysTheEditStopsTheRest)
{
    auto* edit = new TextEdit(panel, String("x"));
    wxWeakRef<wxWindow> watch(edit);
    std::vector<std::string> log;
    edit->editingFinished.connect([&](const String&) {
        log.push_back("finished");
        watch->Destroy();
    });
    edit->committedTextChanged.connect([&](const String&) { log.push_back("committed"); });
    window.frame->Show();
    type(edit, "y");
    EXPECT_TRUE(edit->Destroy()) << "the commit's slot destroyed it already";
    EXPECT_FALSE(watch);
    EXPECT_EQ(log, std::vector<std::string>{"finished"});
}

class WheelEdit : public TextEdit
{
public:
    WheelEdit(wxWindow* parent, long style) : TextEdit(parent, String("a\nb\nc\nd"), style) {}
    bool ScrollLines(int lines) override
    {
        scrolled.push_back(lines);
        return true;
    }
    std::vector<int> scrolled;
};

TEST_F(TextEditTest, WheelScrollsWholeLinesOfAMultiLineEdit)
{
    auto* multi = new WheelEdit(panel, wxTE_MULTILINE);
    auto* single = new WheelEdit(panel, 0);
    auto wheel = [](WheelEdit* e, int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        event.SetEventObject(e);
        e->GetEventHandler()->ProcessEvent(event);
    };
    for (int i = 0; i < 3; ++i)
        wheel(multi, 40);
    EXPECT_EQ(multi->scrolled, std::vector<int>{-1});
    wheel(multi, -240);
    EXPECT_EQ(multi->scrolled, (std::vector<int>{-1, 2}));
    wheel(single, 120);
    EXPECT_TRUE(single->scrolled.empty());
}

TEST_F(TextEditTest, MultipleValuesShowAHintAndLeaveTheCommittedText)
{
    struct Case
    {
        const char* name;
        const char* committed;
        std::vector<std::string> signals;
    };
    const Case cases[] = {
        {"committed text leaves", "12", {"committed "}},
        {"nothing to leave", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* edit = new TextEdit(panel, String(c.committed));
        Recorder r(*edit);
        edit->setMultiple();
        EXPECT_EQ(edit->text(), "");
        EXPECT_EQ(edit->GetHint(), "{Multiple}");
        EXPECT_EQ(r.take(), c.signals);
        EXPECT_EQ(edit->committedText(), c.committed);
        edit->Destroy();
    }
}

TEST(TextEditLayout, TextAreaFollowsMarginsAndAlignment)
{
    struct Case
    {
        const char* name;
        int left, top, right, bottom, alignment;
        wxRect expected;
    };
    const wxRect client(0, 0, 100, 21);
    const Case cases[] = {
        {"centred: 3 pixels below the top margin", 0, 0, 0, 0, wxALIGN_CENTRE_VERTICAL, wxRect(0, 3, 100, 18)},
        {"bottom", 0, 0, 0, 0, wxALIGN_BOTTOM, wxRect(0, 5, 100, 16)},
        {"margins", 4, 2, 6, 1, 0, wxRect(4, 2, 90, 18)},
        {"margins wider than the client", 80, 0, 40, 0, 0, wxRect(80, 0, 0, 21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextEdit::textAreaFor(client, c.left, c.top, c.right, c.bottom, c.alignment, 15), c.expected);
    }
}

TEST_F(TextEditTest, CtrlBackspaceDeletesThePreviousWordAndMaskingSwitches)
{
    auto* edit = new TextEdit(panel, String("alpha beta  "));
    edit->SetInsertionPointEnd();
    key(edit, WXK_BACK, wxMOD_CONTROL);
    EXPECT_EQ(edit->text(), "alpha ");
    EXPECT_TRUE(edit->isEdited());

    edit->setPasswordMasked(true);
    EXPECT_TRUE(edit->HasFlag(wxTE_PASSWORD));
    edit->setPasswordMasked(false);
    EXPECT_FALSE(edit->HasFlag(wxTE_PASSWORD));
}

// The non-GUI side's edit: committed on Enter and after an edit when the focus leaves; a
// read-only edit reports nothing.
TEST_F(TextEditTest, MadeThroughTheInstalledMakerAndReportsCommits)
{
    orvo::gui::wx::installTextEdit();
    orvo::ITextEditor* made = orvo::makeTextEditor(panel, String("x"), wxID_ANY);
    ASSERT_NE(made, nullptr);
    auto* edit = dynamic_cast<TextEdit*>(made->window());
    ASSERT_NE(edit, nullptr);
    std::vector<String> committed;
    made->committed.connect([&](const String& t) { committed.push_back(t); });
    enter(edit);
    type(edit, "y");
    loseFocus(edit);
    EXPECT_EQ(committed, (std::vector<String>{"x", "xy"}));
    made->setReadOnly();
    EXPECT_TRUE(made->isReadOnly());
    enter(edit);
    EXPECT_EQ(committed.size(), 2u);

    orvo::GuardedPtr<orvo::ITextEditor> watch(made);
    edit->Destroy();
    pumpPending();
    EXPECT_FALSE(watch.isAlive());
}

void shoot(bool dark)
{
    orvo::test::ScopedTestApp app;
    orvo::gui::wx::App::setThemeMode(dark ? 1 : 0);
    TestFrame window(wxSize(300, 120), "text edit");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* writable = new TextEdit(window.frame, String("12.75"));
    auto* readOnly = new TextEdit(window.frame, String("read only 3.5"));
    readOnly->setReadOnly();
    sizer->Add(writable, 0, wxEXPAND | wxALL, 8);
    sizer->Add(readOnly, 0, wxEXPAND | wxALL, 8);
    window.frame->SetSizer(sizer);
    window.frame->Show();
    window.frame->Layout();
    window.frame->Update();
    pumpPending();
    const wxSize size = window.frame->GetClientSize();
    wxBitmap shot(size);
    {
        wxClientDC screen(window.frame);
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    EXPECT_TRUE(orvo::test::writeScreenshot(shot.ConvertToImage(), dark ? "textedit-dark" : "textedit-light"));
    orvo::gui::wx::App::setThemeMode(0);
}

TEST(TextEditScreenshot, LightAndDark)
{
    shoot(false);
    shoot(true);
}

} // namespace
