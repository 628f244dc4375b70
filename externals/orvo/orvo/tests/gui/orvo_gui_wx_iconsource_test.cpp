#include "orvo/orvo_gui_wx_iconsource.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>

#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_embeddedresourcestore.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_icoreader.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_iconlookup.h"
#include "orvo/orvo_gui_wx_svgdocument.h"
#include "orvo/orvo_tstream.h"
#include "orvo_test_guiapp.h"
#include "orvo_test_icofile.h"

namespace {

using namespace orvo::gui::wx;
using orvo::String;
using orvo::test::IcoEntry;
using orvo::test::ScopedTestApp;
using orvo::test::TestPicture;
using orvo::test::WriteIco;

wxBitmap solid(int w, int h, unsigned char r, unsigned char g, unsigned char b, bool alpha)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    if (alpha)
    {
        image.InitAlpha();
        std::fill_n(image.GetAlpha(), std::size_t(w) * h, 255);
        return wxBitmap(image, 32);
    }
    return wxBitmap(image, 24);
}

wxImage imageOf(const wxBitmap& b)
{
    return b.ConvertToImage();
}

TEST(IcoReader, EntriesOfSeveralSizesAndDepthsReadAsWritten)
{
    wxInitAllImageHandlers();
    const std::vector<IcoEntry> entries = {{TestPicture(32, false), 24},
                                           {TestPicture(16, true), 32},
                                           {TestPicture(48, false), 8},
                                           {TestPicture(256, true), 0}};
    std::vector<std::uint8_t> bytes = WriteIco(entries);
    orvo::TMemRefStream stream(bytes.data(), std::uint32_t(bytes.size()));
    std::vector<wxImage> images;
    ReadIcoImages(stream, images);
    ASSERT_EQ(4u, images.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        const wxImage& want = entries[i].image;
        const wxImage& got = images[i];
        ASSERT_EQ(want.GetSize(), got.GetSize());
        for (const wxPoint p : {wxPoint(0, 0), wxPoint(want.GetWidth() - 1, 1), wxPoint(3, want.GetHeight() - 1)})
        {
            if (entries[i].bits == 8)
                EXPECT_EQ(want.GetRed(p.x, p.y), got.GetGreen(p.x, p.y)); // grey palette
            else
            {
                EXPECT_EQ(want.GetRed(p.x, p.y), got.GetRed(p.x, p.y));
                EXPECT_EQ(want.GetGreen(p.x, p.y), got.GetGreen(p.x, p.y));
            }
            if (want.HasAlpha() && got.HasAlpha())
                EXPECT_EQ(want.GetAlpha(p.x, p.y), got.GetAlpha(p.x, p.y));
        }
        EXPECT_EQ(want.HasAlpha(), got.HasAlpha());
    }

    IconSourceIco ico(bytes, 16);
    std::vector<int> scales;
    for (const auto& e : ico.entries())
        scales.push_back(e.scale);
    EXPECT_EQ((std::vector<int>{100, 200, 300, 1600}), scales);
    EXPECT_EQ(32, ico.bitmap(200).GetWidth());
}

TEST(IcoReader, BadFilesAreRefusedWithTheirMessage)
{
    wxInitAllImageHandlers();
    const std::vector<IcoEntry> three = {{TestPicture(16, true), 32}, {TestPicture(32, true), 32}, {TestPicture(48, true), 0}};
    std::vector<std::uint8_t> cursor = WriteIco(three, 2);
    std::vector<std::uint8_t> corrupt = WriteIco(three);
    // The PNG of the third entry loses its body.
    const std::size_t third = std::size_t(corrupt[6 + 32 + 12]) | (std::size_t(corrupt[6 + 32 + 13]) << 8) |
                              (std::size_t(corrupt[6 + 32 + 14]) << 16);
    std::fill(corrupt.begin() + std::ptrdiff_t(third) + 8, corrupt.end(), 0xEE);
    std::vector<std::uint8_t> truncated(corrupt.begin(), corrupt.begin() + 10);
    std::vector<std::uint8_t> huge = WriteIco(three);
    huge[6 + 8] = 0xFF;
    huge[6 + 9] = 0xFF;
    huge[6 + 10] = 0xFF;
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t>* bytes;
        const wchar_t* message;
    };
    const Case cases[] = {{"cursor", &cursor, L"File is not a recognised ICO format"},
                          {"corrupt third", &corrupt, L"Could not load Icon entry 3"},
                          {"size beyond the file", &huge, L"Could not load Icon entry 1"},
                          {"truncated", &truncated, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        orvo::TMemRefStream stream(c.bytes->data(), std::uint32_t(c.bytes->size()));
        std::vector<wxBitmap> bitmaps{wxBitmap(1, 1)};
        try
        {
            ReadIcoFile(stream, bitmaps);
            ADD_FAILURE() << "accepted";
        }
        catch (const orvo::Exception& e)
        {
            if (c.message)
                EXPECT_EQ(String(c.message), e.message());
        }
        EXPECT_TRUE(bitmaps.empty());
    }
}

TEST(IconSource, ScaledAndMultiDensitySourcesPickAndCache)
{
    const wxBitmap b = solid(16, 16, 10, 20, 30, true);
    IconSourceScaled scaled(b, 100);
    EXPECT_TRUE(scaled.bitmap(100).IsSameAs(b));
    const wxBitmap at150 = scaled.bitmap(150);
    EXPECT_EQ(24, at150.GetWidth());
    EXPECT_DOUBLE_EQ(1.5, at150.GetScaleFactor());
    EXPECT_TRUE(scaled.bitmap(150).IsSameAs(at150));

    IconSourceBitmaps set;
    EXPECT_FALSE(set.bitmap(100).IsOk());
    set.addBitmap(200, solid(32, 32, 1, 1, 1, true));
    set.addBitmap(100, solid(16, 16, 2, 2, 2, true));
    EXPECT_EQ(32, set.bitmap(200).GetWidth());
    EXPECT_EQ(20, set.bitmap(125).GetWidth());
    EXPECT_EQ(200, set.baseScale());
    IconSourceBitmaps small;
    small.addBitmap(50, solid(8, 8, 0, 0, 0, true));
    EXPECT_EQ(100, small.baseScale());
    EXPECT_THROW(set.scaledInside(wxSize(8, 8)), orvo::Exception);
}

TEST(IconSource, ThemeInversionTintsAndBackgrounds)
{
    struct Case
    {
        std::uint8_t in[3];
        std::uint8_t out[3];
    };
    const Case cases[] = {{{0, 0, 0}, {255, 255, 255}},
                          {{255, 255, 255}, {0, 0, 0}},
                          {{128, 128, 128}, {126, 126, 126}},
                          {{255, 0, 0}, {255, 0, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.in[0]));
        std::uint8_t r = c.in[0], g = c.in[1], b = c.in[2];
        InvertPixelLightness(r, g, b);
        EXPECT_EQ(c.out[0], r);
        EXPECT_EQ(c.out[1], g);
        EXPECT_EQ(c.out[2], b);
    }

    ScopedTestApp app;
    auto black = std::make_shared<IconSourceFixed>(solid(4, 4, 0, 0, 0, true));
    IconSourceAutoTheme themed(black);
    EXPECT_EQ(0, imageOf(themed.bitmap(100)).GetRed(1, 1));
    App::setThemeMode(1);
    EXPECT_EQ(255, imageOf(themed.bitmap(100)).GetRed(1, 1));
    App::setThemeMode(0);
    EXPECT_EQ(0, imageOf(themed.bitmap(100)).GetRed(1, 1));

    const wxBitmap opaque = solid(4, 4, 9, 9, 9, false);
    EXPECT_TRUE(TintBitmap(opaque, *wxRED).IsSameAs(opaque));
    EXPECT_EQ(255, imageOf(TintBitmap(solid(4, 4, 9, 9, 9, true), *wxRED)).GetRed(2, 2));

    wxImage clear(6, 6);
    clear.InitAlpha();
    std::fill_n(clear.GetAlpha(), 36, 0);
    auto transparent = std::make_shared<IconSourceFixed>(wxBitmap(clear, 32));
    IconSourceBackground framed(transparent, SmartColour(*wxBLUE), SmartColour(*wxGREEN), 1);
    const wxImage tile = imageOf(framed.bitmap(150));
    EXPECT_EQ(255, tile.GetGreen(0, 0)); // border on the very edge: 1 / 2 leaves no inset
    EXPECT_EQ(255, tile.GetGreen(5, 5));
    EXPECT_EQ(255, tile.GetBlue(3, 3));
    EXPECT_EQ(0, tile.GetGreen(3, 3));
}

TEST(IconSource, IdentityComparesPixelsNotObjects)
{
    const IconSourceFixed a(solid(8, 8, 5, 6, 7, true));
    const IconSourceFixed b(solid(8, 8, 5, 6, 7, true));
    const IconSourceFixed c(solid(8, 8, 5, 6, 8, true));
    EXPECT_TRUE(a.equals(b));
    EXPECT_FALSE(a.equals(c));
    EXPECT_FALSE(a.equals(IconSourceScaled(solid(8, 8, 5, 6, 7, true), 100)));

    const Icon empty;
    EXPECT_EQ(wxSize(0, 0), empty.getBitmapSize(nullptr));
    const wxBitmap sixteen = solid(16, 16, 1, 2, 3, true);
    const Icon first(sixteen), second(sixteen);
    wxFrame frame(nullptr, wxID_ANY, "f");
    EXPECT_EQ(wxSize(16, 16), first.getBitmapSize(&frame));
    EXPECT_NE(first.source(), second.source());
    EXPECT_TRUE(first.name().empty());
    EXPECT_TRUE(Icon(wxNullBitmap).getBitmapSize(nullptr) == wxSize(0, 0));
}

// A store with a light and a dark icon, a single-density one and a three-density one.
class IconLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxInitAllImageHandlers();
        add("calculate.png", 100, 16, 200);
        add("calculate.png", 200, 32, 200);
        add("dark-calculate.png", 100, 16, 40);
        add("history.png", 100, 16, 90);
        add("history.png", 150, 24, 90);
        add("history.png", 200, 32, 90);
        add("__app_exit.png", 100, 16, 10);
        app->setResources(store);
    }
    void add(const char* name, int scale, int size, unsigned char grey)
    {
        wxImage image(size, size);
        image.SetRGB(wxRect(0, 0, size, size), grey, grey, grey);
        pngs.push_back(orvo::test::pngOf(image));
        store.add(orvo::EmbeddedResource{"png", name, scale, pngs.back().data(), pngs.back().size()});
    }
    std::list<std::vector<std::uint8_t>> pngs;
    orvo::EmbeddedResourceStore store;
    ScopedTestApp app;
};

TEST_F(IconLookupTest, ThemedLookupPrefersDarkArtAndInvertsTheRest)
{
    EXPECT_EQ(200, imageOf(FindThemedPng(std::string("calculate.png")).bitmap(100)).GetRed(0, 0));
    App::setThemeMode(1);
    const Icon dark = FindThemedPng(std::string("calculate.png"));
    EXPECT_EQ(40, imageOf(dark.bitmap(100)).GetRed(0, 0));
    EXPECT_EQ(String(L"calculate.png"), dark.name());
    const Icon inverted = FindThemedPng(std::string("history.png"));
    std::uint8_t r = 90, g = 90, b = 90;
    InvertPixelLightness(r, g, b);
    EXPECT_EQ(r, imageOf(inverted.bitmap(100)).GetRed(0, 0));
    EXPECT_NE(90, r);
    const Icon single = FindThemedPng(std::string("app_exit.png"));
    EXPECT_NE(10, imageOf(single.bitmap(100)).GetRed(0, 0)); // found under "__", still inverted
    const Icon asked = FindThemedPng(std::string("__app_exit.png"));
    EXPECT_EQ(10, imageOf(asked.bitmap(100)).GetRed(0, 0));
    App::setThemeMode(0);

    EXPECT_EQ(28, FindPng(std::string("history.png")).bitmap(175).GetWidth()); // 200 % pixels reduced
    EXPECT_EQ(16, PngBitmap("history_png").GetWidth());
    EXPECT_EQ(200, FindResourceEntry("png", "history.png", 175)->scale);
    EXPECT_EQ(200, FindResourceEntry("png", "history.png", 500)->scale);
    EXPECT_EQ(nullptr, FindResourceEntry("png", "nothing.png", 100));

    const int before = FindPngWarningCount();
    EXPECT_TRUE(FindPng(std::string("nothing.png")).isEmpty());
    EXPECT_TRUE(FindPng(std::string("nothing.png")).isEmpty());
    EXPECT_EQ(before + 2, FindPngWarningCount());
}

String archived(Icon& icon)
{
    String text;
    orvo::ArchiveXml out(orvo::Archive::Save);
    {
        orvo::ArchiveElementScope root(out, L"icon");
        icon.serialize(out);
    }
    out.writeToString(text, false);
    return text;
}

Icon readBack(const String& text)
{
    orvo::ArchiveXml in(orvo::Archive::Load);
    in.readFromString(text);
    orvo::ArchiveElementScope root(in, L"icon");
    Icon icon;
    icon.serialize(in);
    return icon;
}

TEST_F(IconLookupTest, IconsSurviveTheirArchiveForm)
{
    App::setThemeMode(1);
    Icon dark = FindThemedPng(std::string("calculate.png"));
    const String darkText = archived(dark);
    EXPECT_NE(String::npos, darkText.find(L"name=\"calculate.png\"")) << darkText;
    App::setThemeMode(0);
    EXPECT_EQ(200, imageOf(readBack(darkText).bitmap(100)).GetRed(0, 0));
    EXPECT_EQ(90, imageOf(readBack(L"<icon name=\"history_png\"/>").bitmap(100)).GetRed(0, 0));
    EXPECT_TRUE(readBack(L"<icon name=\"missing.png\"/>").isEmpty());

    Icon data = Icon::fromBitmap(solid(8, 8, 50, 60, 70, true));
    const Icon fromData = readBack(archived(data));
    EXPECT_EQ(60, imageOf(fromData.bitmap(100)).GetGreen(4, 4));

    auto document = std::make_unique<SvgDocument>();
    document->load("<svg viewBox='0 0 16 16'><path d='M 6,12 10,8 6,4 Z' fill='red'/></svg>");
    Icon svg(std::make_shared<IconSourceSvg>(std::move(document), 16));
    const Icon fromSvg = readBack(archived(svg));
    ASSERT_FALSE(fromSvg.isEmpty());
    EXPECT_TRUE(fromSvg.source()->equals(*svg.source()));
    EXPECT_EQ(16, fromSvg.bitmap(100).GetWidth());

    const std::vector<IcoEntry> entries = {{TestPicture(16, true), 32}, {TestPicture(32, true), 32}};
    Icon ico(std::make_shared<IconSourceIco>(WriteIco(entries), 16));
    const Icon fromIco = readBack(archived(ico));
    EXPECT_TRUE(fromIco.source()->equals(*ico.source()));

    Icon tinted = FindPng(std::string("history.png")).colourized(wxColour(0, 0, 255));
    Icon auto_ = Icon(std::make_shared<IconSourceAutoTheme>(tinted.source()));
    const Icon fromAuto = readBack(archived(auto_));
    EXPECT_NE(nullptr, dynamic_cast<const IconSourceAutoTheme*>(fromAuto.source().get()));
    EXPECT_EQ(255, imageOf(fromAuto.bitmap(100)).GetBlue(0, 0));
}

TEST(SvgIcon, DrawsTheDocumentAtEveryScaleAndFitsInsideSizes)
{
    auto doc = std::make_unique<SvgDocument>();
    doc->load("<svg viewBox='0 0 24 24'><rect x='0' y='0' width='24' height='24' fill='#ff0000'/></svg>");
    IconSourceSvg source(std::move(doc), 16);
    const wxBitmap at100 = source.bitmap(100);
    EXPECT_EQ(16, at100.GetWidth());
    EXPECT_EQ(32, source.bitmap(200).GetWidth());
    EXPECT_EQ(255, imageOf(source.bitmap(200)).GetRed(10, 10));
    EXPECT_EQ(40, source.scaledInside(wxSize(40, 20)).GetWidth());

    auto empty = std::make_unique<SvgDocument>();
    empty->load("<svg/>");
    IconSourceSvg nothing(std::move(empty), -1);
    EXPECT_FALSE(nothing.bitmap(100).IsOk());
}

} // namespace
