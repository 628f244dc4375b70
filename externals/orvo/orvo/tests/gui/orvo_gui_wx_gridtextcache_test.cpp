// Cell texts drawn from kept layouts must look and measure exactly as the toolkit's own text
// drawing, in every script, and give way to the toolkit where they cannot.

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "orvo/orvo_gui_wx_gridtextcache.h"

namespace {

using orvo::gui::wx::GridTextCache;

constexpr int kWidth = 420;
constexpr int kHeight = 40;

const wchar_t* const kTexts[] = {
    L"12.50", L"Engine speed [rpm]", L"Ünïcödé ß ø", L"\u00e9\u0301 combining", L"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8",
    L"\u0639\u0631\u0628\u064a RTL", L"tab\there", L" ", L"",
    L"a very long text that runs well past the right edge of the little bitmap it is drawn into",
};

wxImage draw(const wxString& text, const wxFont& font, bool cached)
{
    wxBitmap bitmap(kWidth, kHeight, 32);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(wxColour(20, 40, 160));
        dc.SetDeviceOrigin(-7, -3); // as a scrolled grid's buffer
        if (cached)
            EXPECT_TRUE(GridTextCache::instance().drawText(dc, text, 11, 5));
        else
            dc.DrawText(text, 11, 5);
    }
    return bitmap.ConvertToImage();
}

TEST(GridTextCache, DrawsAndMeasuresAsTheToolkit)
{
    const wxFont normal = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxFont bold = normal.Bold();
    const wxFont big = normal.Scaled(1.7f);
    for (const wxFont& font : {normal, bold, big})
        for (const wchar_t* t : kTexts) {
            const wxString text(t);
            SCOPED_TRACE(text.utf8_string() + " / " + font.GetNativeFontInfoDesc().utf8_string());
            for (int round = 0; round < 2; ++round) { // shaped, then kept
                wxBitmap bitmap(8, 8, 32);
                wxMemoryDC dc(bitmap);
                dc.SetFont(font);
                wxSize cached;
                ASSERT_TRUE(GridTextCache::instance().textExtent(dc, text, cached));
                EXPECT_EQ(cached, dc.GetTextExtent(text));
                const wxImage expected = draw(text, font, false);
                const wxImage got = draw(text, font, true);
                ASSERT_EQ(expected.GetSize(), got.GetSize());
                EXPECT_EQ(0, memcmp(expected.GetData(), got.GetData(), std::size_t(kWidth) * kHeight * 3));
            }
        }
}

TEST(GridTextCache, TheSameTextInAnotherFontIsMeasuredInThatFont)
{
    // A cell's text is measured and drawn back to back; the next cell may repeat it in another font.
    const wxFont normal = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxFont big = normal.Scaled(2.0f);
    wxBitmap bitmap(8, 8, 32);
    wxMemoryDC dc(bitmap);
    for (int round = 0; round < 3; ++round)
        for (const wxFont& font : {normal, big, normal}) {
            dc.SetFont(font);
            wxSize cached;
            ASSERT_TRUE(GridTextCache::instance().textExtent(dc, "12.50", cached));
            EXPECT_EQ(cached, dc.GetTextExtent("12.50"));
        }
}

TEST(GridTextCache, LeavesToTheToolkitWhatItCannotDraw)
{
    wxBitmap bitmap(40, 20, 32);
    wxMemoryDC dc(bitmap);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    dc.SetFont(font);
    wxSize extent;
    EXPECT_FALSE(GridTextCache::instance().drawText(dc, "two\nlines", 0, 0));
    EXPECT_FALSE(GridTextCache::instance().textExtent(dc, "cr\rhere", extent));
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    EXPECT_FALSE(GridTextCache::instance().drawText(dc, "opaque", 0, 0));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    EXPECT_TRUE(GridTextCache::instance().drawText(dc, "plain", 0, 0));
    dc.SetFont(font.Underlined());
    EXPECT_FALSE(GridTextCache::instance().drawText(dc, "underlined", 0, 0));
    dc.SetFont(font.Strikethrough());
    EXPECT_FALSE(GridTextCache::instance().textExtent(dc, "struck", extent));
}

TEST(GridTextCache, StaysBoundedOverEverNewTexts)
{
    GridTextCache& cache = GridTextCache::instance();
    cache.clear();
    wxBitmap bitmap(40, 20, 32);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    wxSize extent;
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(cache.textExtent(dc, wxString::Format("%d", i), extent));
    EXPECT_LE(cache.size(), 4096u);
    EXPECT_GT(cache.size(), 0u);
    // What was let go is shaped again, correctly.
    ASSERT_TRUE(cache.textExtent(dc, "17", extent));
    EXPECT_EQ(extent, dc.GetTextExtent("17"));
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}

} // namespace
