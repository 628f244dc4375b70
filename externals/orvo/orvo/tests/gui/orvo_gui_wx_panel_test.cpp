#include "orvo/orvo_gui_wx_panel.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>

#include "orvo/orvo_embeddedresourcestore.h"
#include "orvo/orvo_gui_wx_buttonspec.h"
#include "orvo/orvo_gui_wx_colourgroup.h"
#include "orvo/orvo_gui_wx_drawbitmapwithopacity.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo/orvo_gui_wx_svgdocument.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_icofile.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

TEST(Panel, DeferredLayoutRunsOnceAndTransparentPanelsTakeTheParentColour)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "f");
    frame->SetBackgroundColour(wxColour(10, 200, 30));
    struct Counting : Panel
    {
        using Panel::Panel;
        bool Layout() override
        {
            ++layouts;
            return Panel::Layout();
        }
        int layouts = 0;
    };
    auto* panel = new Counting(frame);
    panel->layoutLater();
    panel->layoutLater();
    panel->layoutLater();
    EXPECT_TRUE(panel->layoutPending());
    EXPECT_TRUE(pumpUntil([&] { return !panel->layoutPending(); }));
    EXPECT_EQ(1, panel->layouts);
    EXPECT_EQ(wxColour(10, 200, 30), (panel->setTransparent(), panel->backgroundColour()));
    EXPECT_TRUE(panel->HasTransparentBackground());

    // A panel that follows a colour source repaints in its new value.
    SmartColour source(orvo::ColourRgba{1, 2, 3, 255});
    auto* follower = new Panel(frame);
    follower->setBackground(SmartColour(&source));
    source.setValue(orvo::ColourRgba{40, 50, 60, 255});
    EXPECT_EQ(wxColour(40, 50, 60), follower->GetBackgroundColour());
    follower->setFocusPolicy(1);
    EXPECT_FALSE(follower->AcceptsFocus());
    frame->Destroy();
    pumpPending();
}

TEST(ButtonSpec, StockLabelsAndFlags)
{
    const ButtonSpec yes(wxID_YES);
    EXPECT_EQ(orvo::String(L"&Yes"), yes.displayLabel());
    const ButtonSpec own(wxID_OK, L"&Go", ButtonSpec::kKeepOpen);
    EXPECT_EQ(orvo::String(L"&Go"), own.displayLabel());
    EXPECT_TRUE(own.keepsDialogOpen());
    EXPECT_FALSE(own.isDefault());
    ButtonSpecList list = ButtonSpecListOf(yes);
    AppendButtonSpec(list, own);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(wxID_OK, list[1].id);

    // Ids the toolkit has no stock label for must not trip its assertion.
    EXPECT_EQ(orvo::String(L"&Retry"), ButtonSpec(wxID_RETRY).displayLabel());
    EXPECT_EQ(orvo::String(L"Setup"), StockButtonLabel(wxID_SETUP, false));
    EXPECT_EQ(orvo::String(), ButtonSpec(wxID_HIGHEST + 7).displayLabel());
}

TEST(DrawBitmapWithOpacity, MixesOnlyTheOverlapAndKeepsTheRest)
{
    wxImage underImage(8, 8);
    underImage.SetRGB(wxRect(0, 0, 8, 8), 0, 0, 200);
    wxBitmap target(underImage, 24);
    wxImage pic(4, 4);
    pic.SetRGB(wxRect(0, 0, 4, 4), 200, 0, 0);
    const wxBitmap picture(pic, 24);
    struct Case
    {
        double opacity;
        int red;
        int blue;
    };
    for (const Case c : {Case{0.0, 0, 200}, Case{1.0, 200, 0}, Case{0.5, 99, 100}})
    {
        SCOPED_TRACE(c.opacity);
        wxBitmap canvas(target.ConvertToImage(), 24);
        {
            wxMemoryDC dc(canvas);
            drawBitmapWithOpacity(picture, dc, c.opacity, wxRect(0, 0, 8, 8));
        }
        const wxImage out = canvas.ConvertToImage();
        EXPECT_EQ(c.red, out.GetRed(1, 1));
        EXPECT_EQ(c.blue, out.GetBlue(1, 1));
        EXPECT_EQ(0, out.GetRed(6, 6)); // outside the picture: written back unchanged
        EXPECT_EQ(200, out.GetBlue(6, 6));
    }
}

// The screenshots: a themed panel showing embedded PNG, SVG and ICO icons at 100 % and 200 %.
struct Art
{
    std::list<std::vector<std::uint8_t>> bytes;
    orvo::EmbeddedResourceStore store;
    std::vector<Icon> icons;
};

void addPng(Art& art, const char* name, int scale, const wxImage& image)
{
    art.bytes.push_back(orvo::test::pngOf(image));
    art.store.add(orvo::EmbeddedResource{"png", name, scale, art.bytes.back().data(), art.bytes.back().size()});
}

wxImage disc(int size, wxColour colour)
{
    wxImage image(size, size);
    image.InitAlpha();
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const double d = std::hypot(x - c, y - c) - size * 0.42;
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, static_cast<unsigned char>(std::clamp(0.5 - d, 0.0, 1.0) * 255));
        }
    return image;
}

void paintIcons(void* data, wxDC& dc)
{
    auto* art = static_cast<Art*>(data);
    dc.Clear();
    dc.SetTextForeground(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
    dc.DrawText("100 %", 10, 8);
    dc.DrawText("200 %", 10, 48);
    int x = 70;
    for (const Icon& icon : art->icons)
    {
        const wxBitmap small = icon.bitmap(100);
        const wxBitmap large = icon.bitmap(200);
        wxBitmap plain1(small.ConvertToImage()), plain2(large.ConvertToImage());
        dc.DrawBitmap(plain1, x, 8, true);
        dc.DrawBitmap(plain2, x, 40, true);
        x += 44;
    }
}

void shoot(bool dark)
{
    ScopedTestApp app;
    App::setThemeMode(dark ? 1 : 0);
    if (dark)
        for (auto [index, colour] : {std::pair{wxSYS_COLOUR_BTNFACE, orvo::ColourRgba{0x2B, 0x2B, 0x2B, 255}},
                                     std::pair{wxSYS_COLOUR_BTNTEXT, orvo::ColourRgba{0xE8, 0xE8, 0xE8, 255}}})
            SetSystemColourOverride(index, colour);
    sysColoursChanged().emit();
    wxInitAllImageHandlers();

    Art art;
    addPng(art, "dot.png", 100, disc(16, wxColour(30, 120, 220)));
    addPng(art, "dot.png", 200, disc(32, wxColour(30, 120, 220)));
    addPng(art, "shade.png", 100, disc(16, wxColour(20, 20, 20)));
    addPng(art, "shade.png", 200, disc(32, wxColour(20, 20, 20)));
    app->setResources(art.store);
    art.icons.push_back(FindThemedPng(std::string("dot.png")));
    art.icons.push_back(FindThemedPng(std::string("shade.png"))); // inverted in the dark theme
    auto svg = std::make_unique<SvgDocument>();
    svg->load("<svg viewBox='0 0 24 24'><defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='2' y1='0' "
              "x2='22' y2='0'><stop offset='0' stop-color='#ff6000'/><stop offset='1' stop-color='#ffd000'/>"
              "</linearGradient></defs><path d='M12 2 L22 21 H2 Z' fill='url(#g)' stroke='#803000' "
              "stroke-width='1.5' stroke-linejoin='round'/><rect x='11' y='8' width='2' height='7' fill='#402000'/>"
              "<circle cx='12' cy='18' r='1.2' fill='#402000'/></svg>");
    art.icons.emplace_back(std::make_shared<IconSourceSvg>(std::move(svg), 16));
    const std::vector<orvo::test::IcoEntry> entries = {{disc(16, wxColour(0, 160, 60)), 32},
                                                       {disc(32, wxColour(0, 160, 60)), 0}};
    art.icons.emplace_back(std::make_shared<IconSourceIco>(orvo::test::WriteIco(entries), 16));
    art.icons.push_back(IconFromSvgPath("M 6,12 10,8 6,4 Z"));
    art.icons.push_back(art.icons[0].withHighlightBackground());

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Themed panel", wxDefaultPosition, wxSize(360, 110));
    auto* panel = new Panel(frame);
    panel->setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    panel->setForeground(SmartColour(wxSYS_COLOUR_BTNTEXT));
    panel->setPaintHandler(&paintIcons, &art);
    frame->Show();
    pumpPending();

    // The panel's own painting, into a bitmap of its size.
    const wxSize size = panel->GetClientSize();
    wxBitmap shot(size.GetWidth(), size.GetHeight(), 24);
    {
        wxMemoryDC dc(shot);
        dc.SetBackground(wxBrush(panel->backgroundColour()));
        paintIcons(&art, dc);
    }
    std::filesystem::create_directories(ORVO_SCREENSHOT_DIR);
    const std::string path = std::string(ORVO_SCREENSHOT_DIR) + (dark ? "/themed_panel_dark.png" : "/themed_panel_light.png");
    EXPECT_TRUE(shot.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG));
    const wxImage saved(path, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(saved.IsOk());
    const wxColour face = GetSystemColour(wxSYS_COLOUR_BTNFACE);
    EXPECT_EQ(face.Red(), saved.GetRed(2, size.GetHeight() - 3));

    frame->Destroy();
    pumpPending();
    if (dark)
        for (int index : {int(wxSYS_COLOUR_BTNFACE), int(wxSYS_COLOUR_BTNTEXT)})
            SetSystemColourOverride(index, orvo::ColourRgba{0, 0, 0, 0});
    App::setThemeMode(0);
}

TEST(PanelScreenshot, LightAndDarkWithIconsAtTwoScales)
{
    shoot(false);
    shoot(true);
}

} // namespace
