#include "orvo/orvo_gui_wx_growingbitmap.h"

#include <gtest/gtest.h>

#include <memory>

#include "orvo/orvo_gui_wx_iconsource.h"
#include "orvo_test_guiapp.h"

namespace {

using orvo::gui::wx::GrowingBitmap;

TEST(GrowingBitmap, GrowsToTheMaximaAndTellsChangedRequests)
{
    orvo::test::ScopedTestApp app;
    GrowingBitmap buffer;
    const struct
    {
        int width, height;
        bool differs;
        wxSize kept;
        bool made;
    } steps[] = {
        {40, 0, true, {40, 0}, false}, // a zero area: the null bitmap
        {40, 10, true, {40, 10}, true},
        {40, 10, false, {40, 10}, true},
        {20, 30, true, {40, 30}, true}, // only the height grew
        {-5, 3, true, {40, 30}, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        EXPECT_EQ(s.differs, buffer.request(s.width, s.height));
        EXPECT_EQ(s.kept, buffer.size());
        EXPECT_EQ(s.made, buffer.bitmap().IsOk());
        if (s.made) {
            EXPECT_EQ(s.kept, buffer.bitmap().GetSize());
            EXPECT_TRUE(buffer.bitmap().HasAlpha());
        }
    }
    const wxBitmap kept = buffer.bitmap();
    buffer.request(10, 10);
    EXPECT_TRUE(kept.IsSameAs(buffer.bitmap())) << "not made again while nothing grew";

    buffer.reset();
    EXPECT_EQ(wxSize(0, 0), buffer.size());
    EXPECT_FALSE(buffer.bitmap().IsOk());
    EXPECT_TRUE(buffer.request(8, 8, 24));
    EXPECT_FALSE(buffer.bitmap().HasAlpha());
}

TEST(GrowingBitmap, AnAttachedSourceMakesTheBitmap)
{
    orvo::test::ScopedTestApp app;
    wxImage red(16, 16);
    red.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 0);
    GrowingBitmap buffer;
    buffer.attach(std::make_shared<orvo::gui::wx::IconSourceFixed>(wxBitmap(red)));
    buffer.request(32, 32);
    ASSERT_TRUE(buffer.bitmap().IsOk());
    const wxImage made = buffer.bitmap().ConvertToImage();
    EXPECT_EQ(255, made.GetRed(made.GetWidth() / 2, made.GetHeight() / 2));
    EXPECT_EQ(0, made.GetGreen(made.GetWidth() / 2, made.GetHeight() / 2));
}

} // namespace
