#include "orvo/orvo_gui_wx_splash.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/rawbmp.h>

#include "orvo_test_guiapp.h"
#include "orvo_test_theme.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;
using orvo::test::ScopedTestApp;

wxBitmap transparentPicture(int w, int h)
{
    wxBitmap bitmap(w, h, 32);
    bitmap.UseAlpha();
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator p(data);
    for (int i = 0; i < w * h; ++i, ++p)
        p.Red() = p.Green() = p.Blue() = p.Alpha() = 0;
    return bitmap;
}

TEST(SplashBitmap, TextStaysOpaqueWhereThePictureIsTransparent)
{
    ScopedTestApp app;
    SplashBitmap splash(transparentPicture(200, 80));
    splash.drawText(wxRect(0, 0, 200, 40), L"Workbench");
    splash.drawVersion(wxRect(0, 40, 200, 40));
    ASSERT_EQ(size_t(2), splash.textRects().size());
    const wxRect text = splash.textRects()[0];
    EXPECT_NEAR(100, text.x + text.width / 2, 1);
    const wxImage image = splash.bitmap().ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(255, image.GetAlpha(text.x + 1, text.y + 1));
    EXPECT_EQ(0, image.GetAlpha(2, 2));
}

TEST(SplashFrame, StaysForItsMinimumTimeUnlessClosedNow)
{
    ScopedTestApp app;
    const wxRect display = wxDisplay(0u).GetGeometry();
    struct Case
    {
        const char* name;
        bool closeNow;
    };
    for (const Case c : {Case{"destroy before the minimum waits for it", false}, Case{"close now at once", true}})
    {
        SCOPED_TRACE(c.name);
        auto* splash = new SplashFrame(transparentPicture(120, 60), display);
        splash->setMinimumTime(0.4);
        EXPECT_EQ(display.x + (display.width - 120) / 2, splash->GetPosition().x);
        splash->fadeIn();
        EXPECT_EQ(1.0, splash->opacity());
        EXPECT_GT(splash->opacitySteps(), 3);
        int closed = 0;
        splash->closed.connect([&] { ++closed; });
        orvo::GuardedPtr<SplashFrame> guard(splash);
        if (c.closeNow)
            splash->closeNow();
        else
        {
            EXPECT_FALSE(splash->Destroy());
            EXPECT_TRUE(splash->closeRequested());
            EXPECT_EQ(0, closed);
        }
        ASSERT_TRUE(pumpUntil([&] { return !guard.get(); }, std::chrono::seconds(10)));
        EXPECT_EQ(1, closed);
    }
    // After the minimum a destroy closes at once.
    auto* splash = new SplashFrame(transparentPicture(120, 60), display);
    splash->setMinimumTime(0.1);
    ASSERT_TRUE(pumpUntil([&] { return splash->minimumElapsed(); }, std::chrono::seconds(10)));
    orvo::GuardedPtr<SplashFrame> guard(splash);
    EXPECT_TRUE(splash->Destroy());
    pumpPending();
    EXPECT_FALSE(guard.get());
}

TEST(SplashFrame, Screenshots)
{
    // The picture is the program's own: the splash looks the same in both themes.
    for (bool dark : {false, true})
    {
        SCOPED_TRACE(orvo::test::themeName(dark));
        ScopedTestApp app;
        orvo::test::ScopedTheme theme(dark);
        wxImage image(360, 200);
        image.InitAlpha();
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 360; ++x)
            {
                image.SetRGB(x, y, 30 + x / 12, 60 + y / 5, 110 + y / 3);
                image.SetAlpha(x, y, 255);
            }
        SplashBitmap picture{wxBitmap(image, 32)};
        const wxFont normal = picture.dc().GetFont();
        picture.dc().SetFont(normal.Scaled(2.0f).Bold());
        picture.drawText(wxRect(0, 50, 360, 60), L"Workbench");
        picture.dc().SetFont(normal);
        picture.drawVersion(wxRect(0, 150, 360, 30));
        auto* splash = new SplashFrame(picture.bitmap(), wxDisplay(0u).GetGeometry());
        splash->fadeIn();
        ASSERT_TRUE(pumpUntil([&] { return splash->IsShownOnScreen(); }));
        pumpUntil([] { return false; }, std::chrono::milliseconds(200));
        orvo::test::saveScreenshot(orvo::test::grabScreen(splash->GetScreenRect()), "splash", dark);
        orvo::GuardedPtr<SplashFrame> guard(splash);
        splash->closeNow();
        pumpPending();
        EXPECT_FALSE(guard.get());
    }
}

} // namespace
