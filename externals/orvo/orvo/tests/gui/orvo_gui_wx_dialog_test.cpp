#include "orvo/orvo_gui_wx_dialog.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/validate.h>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_frame.h"
#include "orvo/orvo_gui_wx_windowgeometry.h"
#include "orvo/orvo_settingsproperties.h"
#include "orvo/orvo_windowgeometry.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

struct Counts
{
    int accepted = 0, cancelled = 0, closed = 0;
    void watch(Dialog& d)
    {
        d.accepted.connect([this] { ++accepted; });
        d.cancelled.connect([this] { ++cancelled; });
        d.closed.connect([this] { ++closed; });
    }
};

TEST(Dialog, EscapeAndCloseEndAModalDialogOnce)
{
    ScopedTestApp app;
    struct Case
    {
        const char* name;
        std::function<void(wxDialog&)> end;
    };
    const Case cases[] = {
        {"Escape",
         [](wxDialog& d) {
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_ESCAPE;
             key.SetEventObject(&d);
             d.GetEventHandler()->ProcessEvent(key);
         }},
        {"close button", [](wxDialog& d) { d.Close(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Dialog dialog(nullptr, L"Settings");
        dialog.setEscapeId(wxID_NO);
        Counts counts;
        counts.watch(dialog);
        auto driver = orvo::test::whenModal(c.end);
        EXPECT_EQ(wxID_NO, dialog.ShowModal());
        EXPECT_EQ(1, counts.cancelled);
        EXPECT_EQ(0, counts.accepted);
        EXPECT_FALSE(dialog.isEnding());
    }
}

TEST(Dialog, ButtonsAcceptApplyOrPassOn)
{
    ScopedTestApp app;
    struct CountingValidator : wxValidator
    {
        explicit CountingValidator(int* calls) : calls(calls) {}
        wxObject* Clone() const override
        {
            return new CountingValidator(calls);
        }
        bool Validate(wxWindow*) override
        {
            ++calls[0];
            return true;
        }
        bool TransferFromWindow() override
        {
            ++calls[1];
            return true;
        }
        bool TransferToWindow() override
        {
            return true;
        }
        int* calls;
    };
    int calls[2] = {0, 0};
    Dialog dialog(nullptr, L"Port");
    auto* apply = new wxButton(&dialog, wxID_APPLY, "Apply");
    auto* own = new wxButton(&dialog, wxID_HIGHEST + 7, "Own");
    auto* ok = new wxButton(&dialog, wxID_OK, "OK");
    auto* field = new wxWindow(&dialog, wxID_ANY);
    field->SetValidator(CountingValidator(calls));
    int ownSeen = 0;
    wxTheApp->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        ownSeen += e.GetId() == wxID_HIGHEST + 7;
        e.Skip();
    });
    Counts counts;
    counts.watch(dialog);
    auto press = [](wxButton* b) {
        wxCommandEvent e(wxEVT_BUTTON, b->GetId());
        e.SetEventObject(b);
        b->GetEventHandler()->ProcessEvent(e);
    };
    auto driver = orvo::test::whenModal([&](wxDialog& d) {
        press(apply);
        EXPECT_TRUE(d.IsModal()) << "Apply keeps the dialog open";
        EXPECT_EQ(1, calls[0]);
        EXPECT_EQ(1, calls[1]);
        press(own);
        EXPECT_TRUE(d.IsModal());
        press(ok);
    });
    EXPECT_EQ(wxID_OK, dialog.ShowModal());
    EXPECT_EQ(1, ownSeen) << "an id the dialog does not know goes on";
    EXPECT_EQ(1, counts.accepted);
    EXPECT_EQ(0, counts.cancelled);
}

TEST(Dialog, ModelessDialogClosedDestroysItself)
{
    ScopedTestApp app;
    auto* dialog = new Dialog(nullptr, L"Monitor");
    dialog->setDestroyOnClose(true);
    Counts counts;
    counts.watch(*dialog);
    orvo::GuardedPtr<Dialog> alive(dialog);
    dialog->Show();
    pumpUntil([&] { return dialog->IsShownOnScreen(); });
    dialog->Close();
    EXPECT_EQ(1, counts.cancelled);
    EXPECT_EQ(1, counts.closed);
    EXPECT_TRUE(pumpUntil([&] { return !alive; }));

    // Hiding a self-destroying dialog closes it too.
    auto* hidden = new Dialog(nullptr, L"Hidden");
    hidden->setDestroyOnClose(true);
    orvo::GuardedPtr<Dialog> watch(hidden);
    Counts second;
    second.watch(*hidden);
    hidden->Show();
    hidden->Hide();
    EXPECT_EQ(1, second.cancelled);
    EXPECT_TRUE(pumpUntil([&] { return !watch; }));
}

// Geometry under the virtual display: one screen at 100 %, no window manager.
TEST(WindowGeometry, StoredAndRestoredUnderTheSettingsKey)
{
    ScopedTestApp app;
    auto* frame = new Frame(nullptr, L"Main");
    EXPECT_THROW(frame->geometrySettingKey(), orvo::InternalException);
    frame->setSettingsKey(L"main_frame");
    EXPECT_EQ(String(L"main_frame/geometry"), frame->geometrySettingKey());
    frame->SetSize(120, 140, 420, 300);
    frame->Show();
    pumpUntil([&] { return frame->IsShownOnScreen() && frame->GetRect() == wxRect(120, 140, 420, 300); });
    pumpPending();

    const orvo::WindowGeometry stored = orvo::WindowGeometry::fromText(WindowGeometryText(frame));
    EXPECT_EQ((orvo::WindowGeometry{120, 140, 420, 300, 0, 0, 0, -1, 100}), stored);
    const auto setting = frame->geometrySetting();
    setting->save(app->store);
    EXPECT_EQ(stored.toText(), app->store.values[L"main_frame/geometry"].toString());

    frame->SetSize(300, 200, 200, 150);
    pumpPending();
    setting->load(app->store);
    // The display server answers resizes in its own time, even more so on a loaded machine.
    pumpUntil([&] { return frame->GetRect() == wxRect(120, 140, 420, 300); });
    EXPECT_EQ(wxRect(120, 140, 420, 300), frame->GetRect());

    // A place on no display comes back into the work area, the size kept.
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(RestoreWindowGeometry(frame, L"5000,-4000,420,300,3,0,0,-1,100"));
    pumpUntil([&] { return frame->GetPosition() == area.GetTopLeft(); });
    EXPECT_EQ(area.GetTopLeft(), frame->GetPosition());
    EXPECT_EQ(wxSize(420, 300), frame->GetSize());
    EXPECT_TRUE(area.Contains(frame->GetRect()));

    EXPECT_FALSE(RestoreWindowGeometry(frame, String())) << "an empty text changes nothing";
    EXPECT_TRUE(RestoreWindowGeometry(frame, L"garbage,,x")) << "no size: the window stays";
    EXPECT_EQ(area.GetTopLeft(), frame->GetPosition());

    // Inside a layout archive.
    orvo::ArchiveXml out(orvo::Archive::Save);
    out.beginElement(L"float_geometry");
    SerializeWindowGeometry(out, frame);
    out.endElement();
    String xml;
    out.writeToString(xml, false);
    frame->SetSize(10, 10, 100, 100);
    orvo::ArchiveXml in(orvo::Archive::Load);
    in.readFromString(xml);
    ASSERT_TRUE(in.beginElement(L"float_geometry"));
    SerializeWindowGeometry(in, frame);
    in.endElement();
    pumpUntil([&] { return frame->GetSize() == wxSize(420, 300); });
    EXPECT_EQ(wxSize(420, 300), frame->GetSize());

    frame->Destroy();
    pumpPending();
    setting->load(app->store); // the window is gone: nothing happens
}

} // namespace
