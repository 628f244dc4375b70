#include "orvo/orvo_gui_wx_textedit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/sizer.h>

#include "orvo_test_wxenvironment.h"

namespace {

using orvo::gui::wx::TextEdit;

struct Frame
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "text edit", wxDefaultPosition, wxSize(300, 120));
    ~Frame()
    {
        frame->Destroy();
        wxYield();
    }
};

TEST(TextEdit, CommitsOnEnterAndFocusLossAndRestoresOnEscape)
{
    Frame f;
    auto* edit = new TextEdit(f.frame, orvo::String("1.5"));
    f.frame->Show();
    std::vector<orvo::String> committed;
    edit->committed.connect([&](const orvo::String& t) { committed.push_back(t); });

    edit->ChangeValue("2.5");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, edit->GetId());
    enter.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(committed, std::vector<orvo::String>{orvo::String("2.5")});

    edit->ChangeValue("typed but not wanted");
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(escape);
    EXPECT_EQ(edit->text(), orvo::String("2.5")) << "back to the last committed text";

    edit->ChangeValue("3");
    wxFocusEvent leave(wxEVT_KILL_FOCUS, edit->GetId());
    leave.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(leave);
    EXPECT_EQ(committed.back(), orvo::String("3"));

    edit->setText(orvo::String("9"));
    EXPECT_EQ(committed.size(), 2u) << "setting the text commits nothing";
    edit->setReadOnly();
    EXPECT_TRUE(edit->isReadOnly());
    edit->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(committed.size(), 2u) << "a read-only edit commits nothing";
}

// The library's makers reach the real control once it is installed; a destroyed edit is seen gone.
TEST(TextEdit, MadeThroughTheInstalledMaker)
{
    orvo::gui::wx::installTextEdit();
    Frame f;
    orvo::ITextEditor* made = orvo::makeTextEditor(f.frame, orvo::String("x"), wxID_ANY);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(dynamic_cast<TextEdit*>(made->window()), nullptr);
    EXPECT_EQ(made->text(), orvo::String("x"));
    orvo::GuardedPtr<orvo::ITextEditor> watch(made);
    made->window()->Destroy();
    wxYield();
    EXPECT_FALSE(watch.isAlive());
}

// Pictures of a writable and a read-only edit for a person to look at.
TEST(TextEdit, Screenshot)
{
    Frame f;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* writable = new TextEdit(f.frame, orvo::String("12.75"));
    auto* readOnly = new TextEdit(f.frame, orvo::String("read only 3.5"));
    readOnly->setReadOnly();
    sizer->Add(writable, 0, wxEXPAND | wxALL, 8);
    sizer->Add(readOnly, 0, wxEXPAND | wxALL, 8);
    f.frame->SetSizer(sizer);
    f.frame->Show();
    f.frame->Layout();
    f.frame->Update();
    for (int i = 0; i < 5; ++i)
        wxYield();
    const wxSize size = f.frame->GetClientSize();
    wxBitmap shot(size);
    {
        wxClientDC screen(f.frame);
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const std::filesystem::path dir = std::filesystem::path(ORVO_SCREENSHOT_DIR);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(shot.SaveFile((dir / "textedit-light.png").string(), wxBITMAP_TYPE_PNG));
}

} // namespace
