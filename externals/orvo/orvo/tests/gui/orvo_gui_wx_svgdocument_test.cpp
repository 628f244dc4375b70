#include "orvo/orvo_gui_wx_svgdocument.h"

#include <gtest/gtest.h>

#include <wx/image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_svgparser.h"
#include "orvo/orvo_gui_wx_svgpathrenderer.h"
#include "orvo/platform/spawn.h"
#include "orvo_test_wxenvironment.h"

namespace {

using orvo::gui::wx::RawSurface;
using orvo::gui::wx::SvgDocument;

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Pixels
{
    int size = 0;
    std::vector<std::uint8_t> rgba;
    RawSurface surface()
    {
        return RawSurface{rgba.data(), size, size, size * 4, RawSurface::Format::Rgba32};
    }
};

Pixels render(const SvgDocument& doc, int size)
{
    Pixels p;
    p.size = size;
    p.rgba.assign(std::size_t(size) * size * 4, 0);
    doc.render(1.0, p.surface(), 0, 0, size, size);
    return p;
}

Pixels renderText(const std::string& svg, int size)
{
    SvgDocument doc;
    doc.load(svg);
    return render(doc, size);
}

const std::uint8_t* at(const Pixels& p, int x, int y)
{
    return &p.rgba[(std::size_t(y) * p.size + x) * 4];
}

// Our rasterisation against rsvg-convert's, pixel by pixel with colours premultiplied by their
// alpha. Tolerance: a mean difference of at most 4 levels per channel, and at most 3 % of the
// pixels (edge pixels where the two anti-aliasings differ) more than 48 levels apart.
TEST(SvgDocument, RendersLikeTheIndependentRasteriser)
{
    const std::string rsvg = orvo::platform::findProgramOnPath("rsvg-convert");
    if (rsvg.empty())
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    wxInitAllImageHandlers();
    char pattern[] = "/tmp/orvo-svg-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::filesystem::path scratch = pattern;
    const std::filesystem::path data = std::filesystem::path(ORVO_GUI_TEST_DATA) / "svg";
    int documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data))
    {
        if (entry.path().extension() != ".svg")
            continue;
        ++documents;
        SvgDocument doc;
        doc.load(readText(entry.path()));
        for (int size : {16, 32, 256})
        {
            SCOPED_TRACE(entry.path().filename().string() + " at " + std::to_string(size));
            const std::string out = (scratch / (entry.path().stem().string() + std::to_string(size) + ".png")).string();
            const std::string command = rsvg + " -w " + std::to_string(size) + " -h " + std::to_string(size) +
                                        " -o '" + out + "' '" + entry.path().string() + "'";
            ASSERT_EQ(0, std::system(command.c_str()));
            wxImage reference(out, wxBITMAP_TYPE_PNG);
            ASSERT_TRUE(reference.IsOk());
            ASSERT_EQ(size, reference.GetWidth());
            const Pixels ours = render(doc, size);
            double sum = 0;
            int far = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const std::uint8_t* o = at(ours, x, y);
                    const unsigned char* r = reference.GetData() + 3 * (std::size_t(y) * size + x);
                    const int ra = reference.HasAlpha() ? reference.GetAlpha()[std::size_t(y) * size + x] : 255;
                    int worst = std::abs(int(o[3]) - ra);
                    sum += worst;
                    for (int k = 0; k < 3; ++k)
                    {
                        const int d = std::abs(int(o[k]) * o[3] / 255 - int(r[k]) * ra / 255);
                        sum += d;
                        worst = std::max(worst, d);
                    }
                    far += worst > 48;
                }
            EXPECT_LE(sum / (size * size * 4.0), 4.0);
            EXPECT_LE(far, std::max(2, size * size * 3 / 100));
        }
    }
    EXPECT_GE(documents, 8);
    std::filesystem::remove_all(scratch);
}

TEST(SvgDocument, ColoursInEveryFormAndTheirErrors)
{
    using agg::svg::parser;
    struct Case
    {
        const char* text;
        agg::rgba8 colour;
    };
    const Case cases[] = {
        {"#f00", {255, 0, 0, 255}},           {"#ff0000", {255, 0, 0, 255}},    {"rgb(255,0,0)", {255, 0, 0, 255}},
        {"rgb(100%,0%,0%)", {255, 0, 0, 255}}, {"red", {255, 0, 0, 255}},        {"rgba(255,0,0,0.5)", {255, 0, 0, 128}},
        {"none", {0, 0, 0, 0}},               {"  navy", {0, 0, 128, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const agg::rgba8 got = parser::parse_color(c.text);
        EXPECT_EQ(c.colour.r, got.r);
        EXPECT_EQ(c.colour.g, got.g);
        EXPECT_EQ(c.colour.b, got.b);
        EXPECT_EQ(c.colour.a, got.a);
    }
    for (const char* bad : {"Red", "notacolour", "averyveryverylongcolourname"})
    {
        SCOPED_TRACE(bad);
        try
        {
            parser::parse_color(bad);
            ADD_FAILURE() << "accepted";
        }
        catch (const agg::svg::exception& e)
        {
            EXPECT_EQ(0, std::string(e.what()).rfind("parse_color: Invalid color name '", 0));
        }
    }
}

TEST(SvgDocument, TransformListsApplyRightToLeft)
{
    using agg::svg::parser;
    double x = 12, y = 0;
    parser::parse_transform("rotate(90 12 12)").transform(&x, &y);
    EXPECT_NEAR(24.0, x, 1e-9);
    EXPECT_NEAR(12.0, y, 1e-9);
    x = 1;
    y = 1;
    parser::parse_transform("translate(10) scale(2)").transform(&x, &y);
    EXPECT_NEAR(12.0, x, 1e-9);
    EXPECT_NEAR(2.0, y, 1e-9);
    EXPECT_THROW(parser::parse_transform("rotate(90 12)"), agg::svg::exception);
    EXPECT_THROW(parser::parse_transform("matrix(1 2 3)"), agg::svg::exception);
    EXPECT_THROW(parser::parse_transform("translate(1 2 3)"), agg::svg::exception);
    EXPECT_THROW(parser::parse_transform("scale(2"), agg::svg::exception);
}

TEST(SvgDocument, MalformedDocumentsGiveAnErrorOrStopQuietly)
{
    struct Case
    {
        const char* name;
        const char* svg;
        const char* error; // null: loads
    };
    const Case cases[] = {
        {"nested path", "<svg><path d='M0 0 L1 1'><path d='M0 0'/></path></svg>", "start_element: Nested path"},
        {"negative height", "<svg><rect width='10' height='-1'/></svg>", "parse_rect: Invalid height: -1.000000"},
        {"negative width", "<svg><rect width='-2' height='3'/></svg>", "parse_rect: Invalid width: -2.000000"},
        {"zero width", "<svg><rect width='0' height='-1'/></svg>", nullptr},
        {"ellipse radius", "<svg><ellipse rx='-1' ry='2'/></svg>", "parse_ellipse: Invalid x-radius: -1.000000"},
        {"poly short", "<svg><polygon points='1'/></svg>", "parse_poly: Too few coordinates"},
        {"poly odd", "<svg><polyline points='1 2 3'/></svg>", "parse_poly: Odd number of coordinates"},
        {"bad command", "<svg><path d='M0 0 X 3'/></svg>", "parse_path: Invalid Command X"},
        {"number after close", "<svg><path d='M0 0 L2 2 Z1'/></svg>", "parse_path: Invalid Command 1"},
        {"stop outside", "<svg><stop offset='0'/></svg>", "parse_gradient_stop() outside of gradient tag!\n"},
        {"unbalanced group", "<svg></g></svg>", "pop_attr : Attribute stack is empty"},
        {"stray less-than", "<svg><rect width='2' height='2'/><rect x='<' width='5'/></svg>", nullptr},
        {"truncated", "<svg><rect width='2' hei", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SvgDocument doc;
        try
        {
            doc.load(c.svg);
            EXPECT_EQ(nullptr, c.error);
        }
        catch (const orvo::Exception& e)
        {
            ASSERT_NE(nullptr, c.error);
            EXPECT_EQ(orvo::String(orvo::FromUtf8(c.error)), e.message());
        }
    }
    // Everything after the stray less-than sign is not drawn.
    SvgDocument doc;
    doc.load("<svg viewBox='0 0 10 10'><rect width='2' height='2'/><rect x='<' width='5'/><rect width='9' height='9'/></svg>");
    EXPECT_EQ(1u, doc.pathCount());
}

TEST(SvgDocument, BoundsClipPathsAndZeroSizedShapes)
{
    SvgDocument withBox;
    withBox.load("<svg viewBox='0 0 24 24'><rect x='5' y='5' width='2' height='2'/></svg>");
    const auto b = withBox.bounds();
    EXPECT_EQ(24.0, b.width);
    SvgDocument without;
    without.load("<svg><rect x='5' y='6' width='2' height='3' transform='translate(1 1)'/></svg>");
    const auto c = without.bounds();
    EXPECT_DOUBLE_EQ(6.0, c.x);
    EXPECT_DOUBLE_EQ(7.0, c.y);
    EXPECT_DOUBLE_EQ(2.0, c.width);
    EXPECT_DOUBLE_EQ(3.0, c.height);
    SvgDocument empty;
    empty.load("<svg/>");
    const auto e = empty.bounds();
    EXPECT_EQ(1.0, e.x);
    EXPECT_EQ(-1.0, e.width);

    // The clip path's shape is neither drawn nor used; the zero-sized rect draws nothing.
    const Pixels p = renderText("<svg viewBox='0 0 10 10'><clipPath><rect width='10' height='10' fill='red'/></clipPath>"
                                "<rect x='0' y='0' width='0' height='10' fill='blue'/></svg>",
                                10);
    for (std::uint8_t v : p.rgba)
        ASSERT_EQ(0, v);
}

TEST(SvgDocument, GradientTablesStopsAndLending)
{
    using agg::svg::path_renderer;
    auto table = [](const char* stops) {
        SvgDocument doc;
        doc.load(std::string("<svg><linearGradient id='g'>") + stops + "</linearGradient></svg>");
        return doc.renderer().find_gradient("g")->colours();
    };
    const auto up = table("<stop offset='0' stop-color='black'/><stop offset='1' stop-color='white'/>");
    EXPECT_EQ(0, up[0].r);
    EXPECT_EQ(127, up[128].r);
    EXPECT_EQ(253, up[255].r);
    const auto down = table("<stop offset='0' stop-color='white'/><stop offset='1' stop-color='black'/>");
    EXPECT_EQ(1, down[255].g);

    SvgDocument single;
    single.load("<svg><linearGradient id='g'><stop offset='0.5' stop-color='red'/></linearGradient></svg>");
    EXPECT_FALSE(single.renderer().find_gradient("g")->table_built());

    // A gradient without stops paints with the colours of the one it names, in its own geometry.
    const Pixels lent = renderText(
        "<svg viewBox='0 0 10 10'><linearGradient id='a'><stop offset='0' stop-color='#00ff00'/>"
        "<stop offset='1' stop-color='#00ff00'/></linearGradient>"
        "<linearGradient id='b' xlink:href='#a' x1='0' y1='0' x2='10' y2='0'/>"
        "<rect width='10' height='10' fill='url(#b)'/></svg>",
        10);
    EXPECT_EQ(255, at(lent, 5, 5)[1]);
    EXPECT_EQ(255, at(lent, 5, 5)[3]);
    // An unknown gradient paints nothing.
    const Pixels missing = renderText("<svg viewBox='0 0 10 10'><rect width='10' height='10' fill='url(#nope)'/></svg>", 10);
    EXPECT_EQ(0, at(missing, 5, 5)[3]);
    // A style without a fill rule fills even-odd: the inner square of a doubled outline is empty.
    const Pixels holes = renderText(
        "<svg viewBox='0 0 10 10'><path d='M0 0 H10 V10 H0 Z M2 2 H8 V8 H2 Z'/></svg>", 10);
    EXPECT_EQ(0, at(holes, 5, 5)[3]);
    EXPECT_EQ(255, at(holes, 1, 1)[3]);
}

} // namespace
