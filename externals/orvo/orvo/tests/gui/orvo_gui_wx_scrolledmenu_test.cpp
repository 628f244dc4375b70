#include "orvo/orvo_gui_wx_scrolledmenu.h"

#include <gtest/gtest.h>

#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <tuple>

#include "orvo/orvo_gui_wx_scrolledwindow.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

constexpr auto kBound = std::chrono::seconds(5);

struct ScrolledFixture
{
    explicit ScrolledFixture(long style)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "f", wxPoint(30, 30), wxSize(320, 240));
        window = new ScrolledWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        window->SetScrollRate(10, 10);
        window->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            ++sizes;
            e.Skip();
        });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(window, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        pumpPending();
    }
    ~ScrolledFixture()
    {
        frame->Destroy();
        pumpPending();
    }
    wxSize client() const
    {
        return window->GetClientSize();
    }
    wxFrame* frame;
    ScrolledWindow* window;
    int sizes = 0;
};

TEST(ScrolledWindow, BarsComeAndGoWithTheRangeAndTakeTheirRoomFromTheClientArea)
{
    ScopedTestApp app;
    ScrolledFixture f(wxHSCROLL | wxVSCROLL | wxBORDER_SIMPLE);
    const wxSize whole = f.window->GetSize();
    f.window->SetVirtualSize(100, 100);
    pumpPending();
    EXPECT_FALSE(f.window->getScrollBar(wxHORIZONTAL));
    EXPECT_FALSE(f.window->getScrollBar(wxVERTICAL));
    EXPECT_FALSE(f.window->corner());
    EXPECT_EQ(whole - wxSize(2, 2), f.client());
    EXPECT_EQ(wxPoint(1, 1), f.window->GetClientAreaOrigin());

    const int before = f.sizes;
    f.window->SetVirtualSize(2000, 100);
    pumpPending();
    WindowScrollBar* horizontal = f.window->getScrollBar(wxHORIZONTAL);
    ASSERT_TRUE(horizontal);
    EXPECT_FALSE(f.window->getScrollBar(wxVERTICAL));
    EXPECT_EQ(whole.y - 2 - ScrollBarThickness(f.window, wxHORIZONTAL), f.client().y);
    EXPECT_EQ(ScrollBarThickness(f.window, wxHORIZONTAL), horizontal->GetSize().y);
    EXPECT_GT(f.sizes, before);
    EXPECT_EQ(wxHT_SCROLLBAR_FIRST, f.window->HitTest(10, whole.y - 3));

    f.window->SetVirtualSize(2000, 2000);
    pumpPending();
    ASSERT_TRUE(f.window->getScrollBar(wxVERTICAL));
    ASSERT_TRUE(f.window->corner());
    EXPECT_EQ(ScrollBarBackgroundColour(), f.window->corner()->GetBackgroundColour());

    // The bar moves the view: a thumb drag reaches the scroll helper.
    wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, 30, wxVERTICAL);
    track.SetEventObject(f.window);
    f.window->GetEventHandler()->ProcessEvent(track);
    pumpPending();
    EXPECT_EQ(30, f.window->GetViewStart().y);
    EXPECT_EQ(30, f.window->getScrollBar(wxVERTICAL)->GetThumbPosition());

    f.window->SetVirtualSize(100, 2000);
    pumpPending();
    EXPECT_FALSE(f.window->getScrollBar(wxHORIZONTAL));
    EXPECT_FALSE(f.window->corner());

    // A bar that is not allowed goes at once and stays away.
    f.window->SetVirtualSize(2000, 2000);
    pumpPending();
    f.window->setHorizontalScrollBarAllowed(false);
    EXPECT_FALSE(f.window->getScrollBar(wxHORIZONTAL));
    f.window->SetVirtualSize(3000, 2000);
    pumpPending();
    EXPECT_FALSE(f.window->getScrollBar(wxHORIZONTAL));
    EXPECT_TRUE(f.window->getScrollBar(wxVERTICAL));
}

TEST(ScrolledWindow, AlwaysShownVerticalBarStaysDisabled)
{
    ScopedTestApp app;
    ScrolledFixture f(wxVSCROLL | wxALWAYS_SHOW_SB);
    f.window->SetVirtualSize(50, 50);
    pumpPending();
    WindowScrollBar* vertical = f.window->getScrollBar(wxVERTICAL);
    ASSERT_TRUE(vertical);
    EXPECT_FALSE(vertical->IsEnabled());
    f.window->SetVirtualSize(50, 5000);
    pumpPending();
    EXPECT_TRUE(vertical->IsEnabled());
    EXPECT_EQ(vertical, f.window->getScrollBar(wxVERTICAL));
}

TEST(ScrolledWindow, TheBarControlMovesTheViewNativeOrOwnerDrawnAndScreenshots)
{
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        ScrolledFixture f(wxHSCROLL | wxVSCROLL | wxBORDER_THEME);
        auto* content = new wxPanel(f.window, wxID_ANY, wxPoint(0, 0), wxSize(2000, 2000));
        content->Bind(wxEVT_PAINT, [content](wxPaintEvent&) {
            wxPaintDC dc(content);
            for (int y = 0; y < 2000; y += 40)
                for (int x = 0; x < 2000; x += 40)
                {
                    dc.SetBrush(wxBrush(((x + y) / 40) % 2 ? wxColour(70, 130, 180) : wxColour(230, 200, 120)));
                    dc.SetPen(*wxTRANSPARENT_PEN);
                    dc.DrawRectangle(x, y, 40, 40);
                }
        });
        f.window->SetVirtualSize(2000, 2000);
        pumpPending();
        WindowScrollBar* vertical = f.window->getScrollBar(wxVERTICAL);
        ASSERT_TRUE(vertical);
        // Owner-drawn exactly while the application draws its own theme.
        EXPECT_EQ(dark, vertical->isSkinned());
        EXPECT_EQ(ScrollBarThickness(f.window, wxVERTICAL), vertical->GetSize().x);
        EXPECT_FALSE(vertical->AcceptsFocus());

        if (vertical->isSkinned())
        {
            vertical->lineStep(1);
            pumpPending();
            EXPECT_EQ(1, f.window->GetViewStart().y);
            vertical->pageStep(1);
            pumpPending();
            EXPECT_EQ(1 + f.window->GetScrollPageSize(wxVERTICAL), f.window->GetViewStart().y);
            vertical->thumbTrack(50);
            pumpPending();
            EXPECT_EQ(50, f.window->GetViewStart().y);
        }
        else
        {
            // The native bar reports as a control; the panel turns that into its own scrolling.
            for (const auto& [type, position, expected] :
                 {std::tuple{wxEVT_SCROLL_THUMBTRACK, 50, 50}, std::tuple{wxEVT_SCROLL_LINEDOWN, 0, 51},
                  std::tuple{wxEVT_SCROLL_THUMBRELEASE, 20, 20}})
            {
                wxScrollEvent event(type, vertical->GetId(), position, wxVERTICAL);
                event.SetEventObject(vertical);
                vertical->GetEventHandler()->ProcessEvent(event);
                pumpPending();
                EXPECT_EQ(expected, f.window->GetViewStart().y);
            }
            f.window->Scroll(-1, 50);
            pumpPending();
        }
        EXPECT_EQ(50, vertical->GetThumbPosition());
        EXPECT_EQ(f.window->GetClientSize().x, vertical->GetPosition().x - 2);

        f.window->Scroll(10, -1);
        pumpPending();
        // A fresh frame takes a few rounds to reach the screen; the content's first square
        // says it has.
        const wxRect rect(f.window->GetScreenPosition(), f.window->GetSize());
        wxBitmap shot;
        for (int round = 0; round < 20; ++round)
        {
            shot = orvo::test::grabScreen(rect);
            const wxImage image = shot.ConvertToImage();
            if (image.GetRed(20, 20) == 70 || image.GetRed(20, 20) == 230)
                break;
        }
        orvo::test::saveScreenshot(shot, "scrolledwindow", dark);
    }
}

struct MenuFixture
{
    explicit MenuFixture(int rows)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(20, 20), wxSize(500, 200));
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        pumpPending();
        menu = new ScrolledMenu(frame);
        const wxBitmap icon = wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_MENU, wxSize(16, 16));
        for (int i = 0; i < rows; ++i)
            menu->addRow(String(L"Channel %0").arg(i), i % 3 ? icon : wxNullBitmap, [this, i] { chosen.push_back(i); });
        anchor = wxRect(frame->ClientToScreen(wxPoint(20, 20)), wxSize(60, 20));
        menu->popup(anchor);
        pumpPending();
    }
    ~MenuFixture()
    {
        frame->Destroy();
        pumpPending();
    }
    void key(int code)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.SetEventObject(frame);
        menu->filterEvent(e);
    }
    ScrolledMenuPanel& panel() const
    {
        return *menu->panel();
    }
    wxFrame* frame;
    ScrolledMenu* menu;
    wxRect anchor;
    std::vector<int> chosen;
};

TEST(ScrolledMenu, ShowsTwelveRowsAndTheKeysMoveAndScroll)
{
    ScopedTestApp app;
    MenuFixture f(30);
    const int row = f.panel().rowHeight();
    EXPECT_EQ(24, row);
    EXPECT_EQ(12 * row + 2, f.menu->GetSize().y);
    EXPECT_EQ(f.anchor.GetBottom(), f.menu->GetPosition().y);
    const int page = f.panel().GetClientSize().y / row;
    struct Step
    {
        const char* name;
        int key;
        int current;
        int firstVisible; // -1: not checked
    };
    const Step steps[] = {
        {"Down from nothing goes to row 0", WXK_DOWN, 0, 0},
        {"Up from row 0 stays", WXK_UP, 0, 0},
        {"Page Down moves by the rows shown", WXK_PAGEDOWN, page, 1},
        {"End jumps to the last row and scrolls", WXK_END, 29, 30 - page},
        {"Down on the last row stays", WXK_DOWN, 29, 30 - page},
        {"Home jumps back", WXK_HOME, 0, 0},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        f.key(s.key);
        EXPECT_EQ(s.current, f.panel().current());
        EXPECT_EQ(s.current, f.panel().highlighted());
        if (s.firstVisible >= 0)
        {
            EXPECT_EQ(s.firstVisible, f.panel().firstVisibleRow());
        }
    }
    f.key(WXK_RETURN);
    EXPECT_EQ(std::vector<int>{0}, f.chosen);
    EXPECT_FALSE(f.menu->IsShown());
}

TEST(ScrolledMenu, MouseChoosesOnReleaseOverThePressedRowOnly)
{
    ScopedTestApp app;
    MenuFixture f(5);
    // Enter with no current row does nothing.
    f.key(WXK_RETURN);
    EXPECT_TRUE(f.chosen.empty());
    EXPECT_TRUE(f.menu->IsShown());
    const int row = f.panel().rowHeight();
    auto rowPoint = [&](int r) { return f.panel().ClientToScreen(wxPoint(60, r * row + row / 2)); };
    wxUIActionSimulator sim;
    sim.MouseMove(rowPoint(1));
    pumpPending();
    EXPECT_EQ(1, f.panel().hover());
    sim.MouseDown();
    pumpPending();
    sim.MouseMove(rowPoint(3));
    pumpPending();
    sim.MouseUp();
    pumpPending();
    EXPECT_TRUE(f.chosen.empty());
    EXPECT_EQ(-1, f.panel().pressed());
    sim.MouseClick();
    ASSERT_TRUE(pumpUntil([&] { return !f.chosen.empty(); }, kBound));
    EXPECT_EQ(std::vector<int>{3}, f.chosen);
    EXPECT_FALSE(f.menu->IsShown());
}

TEST(ScrolledMenu, ShortMenusAreTheirMinimumWidthAndScreenshots)
{
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        MenuFixture one(1);
        EXPECT_EQ(268, one.menu->GetSize().x);
        MenuFixture f(16);
        f.key(WXK_DOWN);
        f.key(WXK_DOWN);
        const wxSize size = f.panel().GetClientSize();
        wxBitmap shot = orvo::test::canvas(f.menu->GetSize(), GetSystemColour(wxSYS_COLOUR_3DDKSHADOW));
        {
            wxBitmap inner(size.x, size.y, 24);
            {
                wxMemoryDC dc(inner);
                f.panel().paint(dc);
            }
            wxMemoryDC dc(shot);
            dc.DrawBitmap(inner, 1, 1);
        }
        orvo::test::saveScreenshot(shot, "scrolledmenu", dark);
    }
}

} // namespace
