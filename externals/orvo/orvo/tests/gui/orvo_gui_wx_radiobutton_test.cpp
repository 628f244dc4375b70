// The themed radio button: the order of its signals on a real click, the event reaching the
// parent, and its own drawing in the dark theme (light and dark screenshots).

#include "orvo/orvo_gui_wx_radiobutton.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_renderwindow.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_screenshot.h"

namespace {

using orvo::gui::wx::App;
using orvo::gui::wx::RadioButton;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

struct Window
{
    Window()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "radio", wxPoint(0, 0), wxSize(260, 120));
        panel = new wxPanel(frame);
        first = new RadioButton(panel, "&First choice", wxRB_GROUP);
        second = new RadioButton(panel, "Second choice");
        third = new RadioButton(panel, "Disabled choice");
        third->Enable(false);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (RadioButton* b : {first, second, third})
            sizer->Add(b, 0, wxALL | wxEXPAND, 4);
        panel->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        pumpPending();
    }
    ~Window()
    {
        frame->Destroy();
        pumpPending();
    }
    wxFrame* frame;
    wxPanel* panel;
    RadioButton* first;
    RadioButton* second;
    RadioButton* third;
};

TEST(RadioButton, ClickSignalsInOrderAndTheParentSeesTheEvent)
{
    Window w;
    std::vector<std::string> seen;
    w.second->clicked.connect([&] { seen.push_back("clicked"); });
    w.second->toggled.connect([&](bool value) { seen.push_back(value ? "toggled on" : "toggled off"); });
    int parentEvents = 0;
    w.panel->Bind(wxEVT_RADIOBUTTON, [&](wxCommandEvent& e) {
        parentEvents += e.GetEventObject() == w.second ? 1 : 0;
        seen.push_back("parent");
    });
    wxUIActionSimulator sim;
    sim.MouseMove(w.second->ClientToScreen(wxPoint(10, w.second->GetClientSize().y / 2)));
    pumpPending();
    sim.MouseClick();
    ASSERT_TRUE(pumpUntil([&] { return parentEvents > 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(seen, (std::vector<std::string>{"clicked", "toggled on", "parent"}));
    EXPECT_TRUE(w.second->GetValue());
    EXPECT_FALSE(w.first->GetValue());
}

/// Dark system colours while the theme is on; back to the toolkit's at the end.
struct DarkTheme
{
    DarkTheme()
    {
        App::setThemeMode(1);
        for (auto [index, colour] : colours())
            orvo::gui::wx::SetSystemColourOverride(index, colour);
    }
    ~DarkTheme()
    {
        for (auto [index, colour] : colours())
            orvo::gui::wx::SetSystemColourOverride(index, orvo::ColourRgba{0, 0, 0, 0});
        App::setThemeMode(0);
    }
    static std::vector<std::pair<int, orvo::ColourRgba>> colours()
    {
        return {{wxSYS_COLOUR_BTNFACE, {0x2D, 0x2D, 0x2D, 255}},
                {wxSYS_COLOUR_BTNTEXT, {0xE6, 0xE6, 0xE6, 255}},
                {wxSYS_COLOUR_GRAYTEXT, {0x8C, 0x20, 0x20, 255}}};
    }
};

bool hasColour(const wxImage& image, const wxColour& colour)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue())
                return true;
    return false;
}

wxImage shoot(wxWindow* window, const std::string& name)
{
    wxBitmap bitmap;
    orvo::gui::wx::RenderWindowToBitmap(window, bitmap, 24);
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_TRUE(orvo::test::writeScreenshot(image, std::filesystem::path(name).stem().string())) << name;
    return image;
}

TEST(RadioButton, ThemedButtonsDrawInTheThemesColours)
{
    {
        Window light;
        light.first->SetValue(true);
        EXPECT_FALSE(App::isThemed()) << "GTK draws the unthemed button";
        EXPECT_TRUE(shoot(light.panel, "radiobutton-light.png").IsOk());
    }
    orvo::test::ScopedTestApp app; // the theme needs an application
    DarkTheme theme;
    ASSERT_TRUE(App::isThemed());
    Window dark;
    dark.panel->SetBackgroundColour(wxColour(0x2D, 0x2D, 0x2D));
    dark.first->SetValue(true);
    EXPECT_EQ(dark.first->GetBackgroundColour(), wxColour(0x2D, 0x2D, 0x2D));
    ASSERT_FALSE(dark.third->IsEnabled());
    EXPECT_EQ(orvo::gui::wx::GetSystemColour(wxSYS_COLOUR_GRAYTEXT), wxColour(0x8C, 0x20, 0x20));
    const wxImage shot = shoot(dark.panel, "radiobutton-dark.png");
    struct Case
    {
        const char* name;
        RadioButton* button;
        wxColour label;
    };
    const Case cases[] = {
        {"enabled label in the button text colour", dark.first, wxColour(0xE6, 0xE6, 0xE6)},
        {"disabled label in the grey text colour", dark.third, wxColour(0x8C, 0x20, 0x20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxPoint at = c.button->GetPosition();
        const wxImage part = shot.GetSubImage(wxRect(at, c.button->GetSize()));
        EXPECT_EQ(wxColour(part.GetRed(part.GetWidth() - 1, 0), part.GetGreen(part.GetWidth() - 1, 0),
                           part.GetBlue(part.GetWidth() - 1, 0)),
                  wxColour(0x2D, 0x2D, 0x2D));
        EXPECT_TRUE(hasColour(part, c.label)) << [&] {
            std::map<unsigned, int> counts;
            for (int y = 0; y < part.GetHeight(); ++y)
                for (int x = 24; x < part.GetWidth(); ++x)
                    ++counts[(unsigned(part.GetRed(x, y)) << 16) | (unsigned(part.GetGreen(x, y)) << 8) | part.GetBlue(x, y)];
            std::string out;
            for (auto [rgb, n] : counts)
                if (n > 3)
                    out += std::to_string(rgb >> 16) + "," + std::to_string((rgb >> 8) & 255) + "," + std::to_string(rgb & 255) + ":" + std::to_string(n) + " ";
            return out;
        }();
    }
}

} // namespace
