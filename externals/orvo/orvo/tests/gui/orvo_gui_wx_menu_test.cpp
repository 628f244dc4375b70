#include "orvo/orvo_gui_wx_menupopup.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "orvo/orvo_gui_wx_menubar.h"
#include "orvo/orvo_gui_wx_menudrawdata.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo_test_dialogs.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::ScopedTestApp;

Icon squareIcon(const wxColour& colour)
{
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), colour.Red(), colour.Green(), colour.Blue());
    return Icon::fromBitmap(wxBitmap(image));
}

TEST(MenuPopup, TitleLineComesAndGoes)
{
    ScopedTestApp app;
    MenuPopup menu;
    menu.setTitle(String());
    EXPECT_EQ(0u, menu.GetMenuItemCount()) << "no text, no title";
    menu.setTitle(L"Channel");
    ASSERT_EQ(2u, menu.GetMenuItemCount());
    EXPECT_EQ(menu.titleItem(), menu.FindItemByPosition(0));
    EXPECT_TRUE(menu.FindItemByPosition(1)->IsSeparator());
    EXPECT_FALSE(menu.titleItem()->IsEnabled());
    menu.append(L"Remove", [] {});
    menu.setTitle(L"Channel 2");
    EXPECT_EQ(wxString("Channel 2"), menu.FindItemByPosition(0)->GetItemLabel());
    EXPECT_EQ(3u, menu.GetMenuItemCount());
    menu.setTitle(String());
    ASSERT_EQ(1u, menu.GetMenuItemCount());
    EXPECT_EQ(wxString("Remove"), menu.FindItemByPosition(0)->GetItemLabel());
    EXPECT_EQ(nullptr, menu.titleItem());

    // A title on a menu with items goes above them, with its separator.
    MenuPopup full;
    full.append(L"One", [] {});
    full.setTitle(L"Head");
    EXPECT_EQ(wxString("Head"), full.FindItemByPosition(0)->GetItemLabel());
    EXPECT_TRUE(full.FindItemByPosition(1)->IsSeparator());
}

TEST(MenuPopup, ItemsRunTheirOwnHandlers)
{
    ScopedTestApp app;
    MenuPopup menu;
    int runs = 0;
    MenuItem* item = menu.append(L"&Zoom", squareIcon(*wxRED), [&] { ++runs; });
    MenuItem* subItem = nullptr;
    MenuPopup* sub = menu.appendSubMenu(L"More", Icon(), &subItem);
    int subRuns = 0;
    MenuItem* deep = sub->append(L"Deep", [&] { ++subRuns; });
    EXPECT_EQ(sub, subItem->GetSubMenu());
    EXPECT_TRUE(item->GetBitmap().IsOk()) << "the icon reaches the native item";

    // An item added with the toolkit's own Append still gets the treatment.
    auto* plain = new MenuItem(&menu, wxID_ANY, L"Plain", String());
    plain->setIcon(squareIcon(*wxBLUE));
    menu.Append(plain);
    EXPECT_TRUE(plain->GetBitmap().IsOk());

    menu.SendEvent(item->GetId());
    EXPECT_EQ(1, runs);
    EXPECT_EQ(item->GetId(), menu.lastSelectedId());
    sub->SendEvent(deep->GetId());
    EXPECT_EQ(1, subRuns);

    // An item that is not the library's travels on to the window.
    wxMenuItem* foreign = menu.Append(wxID_ANY, "Foreign");
    int reached = 0;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++reached; });
    menu.SetInvokingWindow(frame);
    menu.SendEvent(foreign->GetId());
    EXPECT_EQ(1, reached);
    EXPECT_EQ(foreign->GetId(), menu.lastSelectedId());
    menu.SetInvokingWindow(nullptr);
    frame->Destroy();
    orvo::test::pumpPending();
}

TEST(MenuItem, IconOfEachState)
{
    ScopedTestApp app;
    MenuPopup menu;
    MenuItem* item = menu.append(L"Lock", squareIcon(*wxRED), [] {});
    EXPECT_TRUE(item->iconForState(MenuItem::Checked).isEmpty()) << "checked without a checked icon shows none";
    item->setCheckedIcon(squareIcon(*wxGREEN));
    EXPECT_EQ(item->icon().source(), item->iconForState(0).source());
    EXPECT_EQ(item->disabledIcon().source(), item->iconForState(MenuItem::Disabled).source());
    EXPECT_EQ(item->checkedIcon().source(), item->iconForState(MenuItem::Checked).source());
    EXPECT_EQ(item->disabledCheckedIcon().source(), item->iconForState(MenuItem::Checked | MenuItem::Disabled).source());
    EXPECT_NE(item->checkedIcon().source(), item->disabledCheckedIcon().source());
}

// Our own drawing in the dark theme: a separator is one shadow line across the middle, and a
// submenu shows the half-tone arrow unless selected.
TEST(MenuItem, DarkSeparatorsAndSubmenuArrows)
{
    ScopedTestApp app;
    orvo::test::DarkTheme dark;
    MenuPopup menu;
    MenuItem* separator = menu.appendSeparator();
    MenuPopup* sub = menu.appendSubMenu(L"Colours", Icon());
    (void)sub;
    MenuItem* subItem = dynamic_cast<MenuItem*>(menu.FindItemByPosition(1));
    ASSERT_NE(nullptr, subItem);

    wxBitmap target(120, 9, 24);
    {
        wxMemoryDC dc(target);
        EXPECT_TRUE(separator->drawItem(dc, wxRect(0, 0, 120, 9), 0));
    }
    const wxImage line = target.ConvertToImage();
    const wxColour shadow = GetSystemColour(wxSYS_COLOUR_BTNSHADOW), face = GetSystemColour(wxSYS_COLOUR_BTNFACE);
    // The ends may be anti-aliased; the line runs the whole width.
    for (int x : {1, 60, 118})
    {
        EXPECT_EQ(shadow.Red(), line.GetRed(x, 4)) << x;
        EXPECT_EQ(face.Red(), line.GetRed(x, 2)) << x;
    }
    EXPECT_NEAR(shadow.Red(), line.GetRed(0, 4), 8);

    auto arrowBrightness = [&](unsigned status) {
        wxBitmap item(200, 24, 24);
        {
            wxMemoryDC dc(item);
            subItem->drawItem(dc, wxRect(0, 0, 200, 24), status);
        }
        const wxImage image = item.ConvertToImage();
        int brightest = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 200 - 25; x < 200; ++x)
                brightest = std::max(brightest, int(image.GetGreen(x, y)));
        return brightest;
    };
    EXPECT_GT(arrowBrightness(MenuItem::Selected), arrowBrightness(0));
    EXPECT_GT(arrowBrightness(0), face.Green()) << "the dim arrow is still drawn";
}

TEST(MenuBar, HandlersAndEntryColours)
{
    ScopedTestApp app;
    auto* bar = new MenuBar;
    auto* menu = new MenuPopup();
    int runs = 0;
    MenuItem* item = menu->append(L"&Quit", [&] { ++runs; });
    bar->Append(menu, "&File");
    EXPECT_TRUE(bar->background().IsOk());
    wxCommandEvent command(wxEVT_MENU, item->GetId());
    bar->onMenu(command);
    EXPECT_EQ(1, runs);

    struct Case
    {
        unsigned state;
        int background;
        int text;
    };
    const Case cases[] = {
        {MenuBar::Disabled | MenuBar::Hot, wxSYS_COLOUR_BTNFACE, wxSYS_COLOUR_GRAYTEXT},
        {MenuBar::Hot | MenuBar::Selected, wxSYS_COLOUR_BTNSHADOW, wxSYS_COLOUR_BTNTEXT},
        {MenuBar::Selected, wxSYS_COLOUR_HIGHLIGHT, wxSYS_COLOUR_HIGHLIGHTTEXT},
        {0, wxSYS_COLOUR_BTNFACE, wxSYS_COLOUR_BTNTEXT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        wxColour background, text;
        MenuBar::itemColours(c.state, background, text);
        EXPECT_EQ(GetSystemColour(c.background), background);
        EXPECT_EQ(GetSystemColour(c.text), text);
    }
    delete bar;
}

TEST(MenuDrawData, ClassicMetricsAreReadOnceForOneDpi)
{
    ScopedTestApp app;
    MenuPopup menu;
    const MenuDrawData& first = MenuDrawData::get(&menu);
    const int reads = MenuDrawData::readCount();
    const MenuDrawData& again = MenuDrawData::get(&menu);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(reads, MenuDrawData::readCount());
    EXPECT_FALSE(first.themed);
    EXPECT_EQ(8, first.acceleratorBorder);
    EXPECT_EQ(1, first.separatorSize.cx);
    EXPECT_EQ(MenuLayoutKind::Classic, MenuLayout());
}

} // namespace
