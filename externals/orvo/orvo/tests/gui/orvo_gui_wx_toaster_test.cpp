#include "orvo/orvo_gui_wx_toaster.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_hyperlink.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

constexpr auto kToastBound = std::chrono::seconds(10);

struct ToasterFixture
{
    ToasterFixture()
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(60, 50), wxSize(500, 360), wxBORDER_NONE);
        owner->Show();
        pumpPending();
        toaster = new SimpleToaster(owner);
        toaster->setDestroyOnClose();
        toaster->setPlacement(wxPoint(1, 1), wxRIGHT | wxBOTTOM);
        toaster->setTranslucent();
        toaster->setTexts(L"Definition installed", L"The definition for the unit was installed\nand is ready to use.");
        toaster->setIcon(IconFromSvgPath("M 2,8 6,12 14,4 12,2 6,8 4,6 Z", wxColour(0, 150, 60)));
        toaster->fit();
        guard = toaster;
    }
    ~ToasterFixture()
    {
        owner->Destroy();
        pumpPending();
    }
    wxFrame* owner;
    SimpleToaster* toaster;
    orvo::GuardedPtr<SimpleToaster> guard;
};

TEST(Toaster, SitsAtItsCornerAndFollowsTheOwner)
{
    ScopedTestApp app;
    ToasterFixture f;
    f.toaster->show(0, 0);
    EXPECT_EQ(239, f.toaster->alpha());
    const wxSize s = f.toaster->GetSize();
    EXPECT_EQ(wxPoint(60 + 500 - s.x - 2, 50 + 360 - s.y - 2), f.toaster->frame()->GetPosition());
    f.owner->Move(100, 80);
    ASSERT_TRUE(pumpUntil([&] { return f.toaster->frame()->GetPosition() == f.toaster->position(); }, kToastBound));
    EXPECT_EQ(wxPoint(100 + 500 - s.x - 2, 80 + 360 - s.y - 2), f.toaster->frame()->GetPosition());

    struct Case
    {
        const char* name;
        int flags;
        wxPoint expected;
    };
    const wxRect r = f.owner->GetScreenRect();
    const Case cases[] = {
        {"top left", wxLEFT | wxTOP, {r.x + 1, r.y + 1}},
        {"centred", wxLEFT | wxRIGHT | wxTOP | wxBOTTOM,
         {(r.width + 2 * r.x - 1) / 2 - s.x / 2 + 1, (r.height + 2 * r.y - 1) / 2 - s.y / 2 + 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        f.toaster->setPlacement(wxPoint(1, 1), c.flags);
        EXPECT_EQ(c.expected, f.toaster->position());
    }
}

TEST(Toaster, FadesInOnTheTimerAndTheCloseButtonFadesItOut)
{
    ScopedTestApp app;
    ToasterFixture f;
    f.toaster->show(300, 1);
    EXPECT_EQ(0, f.toaster->alpha());
    EXPECT_TRUE(f.toaster->fading());
    EXPECT_TRUE(f.toaster->timerRunning());
    EXPECT_EQ(119, f.toaster->alphaAt(150));
    ASSERT_TRUE(pumpUntil([&] { return !f.toaster->fading(); }, kToastBound));
    EXPECT_EQ(239, f.toaster->alpha());
    EXPECT_FALSE(f.toaster->timerRunning());
    f.toaster->closeButton()->clicked.emit();
    EXPECT_TRUE(f.toaster->fading());
    EXPECT_FALSE(f.toaster->fadingIn());
    ASSERT_TRUE(pumpUntil([&] { return !f.guard.get(); }, kToastBound));
}

TEST(Toaster, AutoHideFadesOutAfterItsTimeAndDestroysItself)
{
    ScopedTestApp app;
    ToasterFixture f;
    f.toaster->show(0, 0);
    f.toaster->setAutoHide();
    EXPECT_EQ(5000, f.toaster->autoHideTimeout());
    EXPECT_TRUE(f.toaster->timerRunning());
    ASSERT_TRUE(pumpUntil([&] { return !f.guard.get(); }, std::chrono::seconds(12)));
}

TEST(Toaster, Screenshots)
{
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        ToasterFixture f;
        f.toaster->setLink(L"Show the definition");
        f.toaster->fit();
        f.toaster->show(0, 0);
        pumpPending();
        const wxSize size = f.toaster->GetClientSize();
        wxBitmap shot(size.x, size.y, 24);
        {
            wxMemoryDC dc(shot);
            f.toaster->paint(dc);
            // The children draw themselves on screen; in the picture they are placed by hand.
            for (wxWindow* child : {static_cast<wxWindow*>(f.toaster->closeButton()), static_cast<wxWindow*>(f.toaster->link())})
            {
                wxBitmap part(child->GetSize().x, child->GetSize().y, 24);
                {
                    wxMemoryDC cdc(part);
                    if (auto* button = dynamic_cast<Button*>(child))
                        button->paintTo(cdc);
                    else
                    {
                        cdc.SetDeviceOrigin(-child->GetPosition().x, -child->GetPosition().y);
                        f.toaster->paint(cdc);
                        cdc.SetDeviceOrigin(0, 0);
                        cdc.SetFont(child->GetFont().Underlined());
                        cdc.SetTextForeground(child->GetForegroundColour());
                        cdc.DrawText(child->GetLabel(), 0, 0);
                    }
                }
                dc.DrawBitmap(part, child->GetPosition());
            }
        }
        orvo::test::saveScreenshot(shot, "toaster", dark);
    }
}

} // namespace
