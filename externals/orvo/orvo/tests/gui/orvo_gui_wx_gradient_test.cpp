#include "orvo/orvo_gui_wx_gradient.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cmath>
#include <limits>

#include "orvo/orvo_archivexmldoc.h"
#include "orvo/orvo_gui_wx_colourgroup.h"
#include "orvo/orvo_gui_wx_gradientgroup.h"
#include "orvo/orvo_gui_wx_smartgradient.h"
#include "orvo/orvo_gui_wx_themedeclarations.h"

namespace {

using orvo::ColourRgba;
using orvo::String;
using namespace orvo::gui::wx;

constexpr ColourRgba kBlack{0, 0, 0, 255};
constexpr ColourRgba kWhite{255, 255, 255, 255};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Gradient twoColours(ColourRgba a, ColourRgba b, double midpoint = 0.5)
{
    Gradient g;
    g.setTwoColours(SmartColour(a), midpoint, SmartColour(b));
    return g;
}

// Reads the gradient form from the element "g" of an XML text.
bool readGradient(const char* xml, Gradient& out)
{
    orvo::ArchiveXmlDoc in(orvo::Archive::Load | orvo::Archive::Text);
    in.load(std::string(xml));
    orvo::ArchiveElementScope e(in, L"g");
    return out.serialize(in);
}

TEST(Gradient, SamplesBlendWithTheLowerStopsBias)
{
    struct Case
    {
        const char* name;
        double midpoint;
        double at;
        std::uint8_t channel;
    };
    const Case cases[] = {
        {"below the start", 0.5, -0.5, 0},
        {"start", 0.5, 0.0, 0},
        {"linear middle truncates", 0.5, 0.5, 127},
        {"end", 0.5, 1.0, 255},
        {"beyond the end", 0.5, 2.0, 255},
        {"midpoint 0.2 is 20 % at the middle", 0.2, 0.5, 51},
        {"midpoint 0.8 is 80 % at the middle", 0.8, 0.5, 204},
        {"midpoint 0 jumps at the next stop", 0.0, 0.999, 0},
        {"midpoint 0 reaches the next stop", 0.0, 1.0, 255},
        {"midpoint 1 starts at the lower stop", 1.0, 0.0, 0},
        {"midpoint 1 jumps at once", 1.0, 0.001, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColourRgba s = twoColours(kBlack, kWhite, c.midpoint).sample(c.at);
        EXPECT_EQ((ColourRgba{c.channel, c.channel, c.channel, 255}), s);
    }

    Gradient g = twoColours(kBlack, kWhite);
    g.setInvalidColour(SmartColour(ColourRgba{1, 2, 3, 4}));
    EXPECT_EQ((ColourRgba{1, 2, 3, 4}), g.sample(kNaN));
    // Alpha blends like the colour channels.
    EXPECT_EQ((ColourRgba{0, 0, 0, 127}), twoColours(ColourRgba{0, 0, 0, 0}, kBlack).sample(0.5));
    // Two stops at one position: the first gives the colour there, the second starts above it.
    g.addStop(0.5, GradientStop(SmartColour(ColourRgba{255, 0, 0, 255})));
    g.addStop(0.5, GradientStop(SmartColour(ColourRgba{0, 0, 255, 255})));
    EXPECT_EQ((ColourRgba{255, 0, 0, 255}), g.sample(0.5));
    EXPECT_EQ(0, g.sample(0.5001).red);
    EXPECT_EQ(255, g.sample(0.5001).blue);
}

TEST(Gradient, StopsStaySortedAndTheEndsStay)
{
    Gradient g = twoColours(kBlack, kWhite);
    EXPECT_EQ(1, g.addStop(0.7, GradientStop(SmartColour(ColourRgba{70, 0, 0, 255}))));
    EXPECT_EQ(1, g.addStop(0.3, GradientStop(SmartColour(ColourRgba{30, 0, 0, 255}))));
    // Clamped to 1, and placed after the stop already there: it becomes the last one.
    EXPECT_EQ(4, g.addStop(1.5, GradientStop(SmartColour(ColourRgba{99, 0, 0, 255}))));
    ASSERT_EQ(5, g.count());
    EXPECT_EQ(1.0, g.position(3));
    EXPECT_EQ(kWhite, g.sample(1.0)); // of two stops at one position, the first gives the colour
    EXPECT_EQ(30, g.stop(1).colour.colour().red);
    // Moving the stop at 0.3 past the one at 0.7 gives its new index.
    EXPECT_EQ(2, g.setStopPosition(1, 0.9));
    EXPECT_EQ(70, g.stop(1).colour.colour().red);

    const Gradient before = g;
    g.removeStop(0);
    g.removeStop(g.count() - 1);
    g.removeStop(99);
    EXPECT_EQ(before, g);
    g.removeStop(1);
    EXPECT_EQ(4, g.count());

    struct Case
    {
        const char* name;
        int records;
        std::vector<double> positions;
    };
    const Case cases[] = {
        {"none gives the default stops", 0, {0.0, 1.0}},
        {"one fills both ends", 1, {0.0, 1.0}},
        {"three", 3, {0.0, 0.5, 1.0}},
        {"five", 5, {0.0, 0.25, 0.5, 0.75, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GradientStop> records;
        for (int i = 0; i < c.records; ++i)
            records.emplace_back(SmartColour(ColourRgba{std::uint8_t(10 * i), 0, 0, 255}));
        Gradient even;
        even.setEvenStops(records);
        ASSERT_EQ(int(c.positions.size()), even.count());
        for (int i = 0; i < even.count(); ++i)
            EXPECT_DOUBLE_EQ(c.positions[std::size_t(i)], even.position(i));
        if (c.records == 1)
            EXPECT_EQ(even.sample(0.0), even.sample(1.0));
    }
}

TEST(Gradient, CopiesShareUntilOneChanges)
{
    Gradient a = twoColours(kBlack, kWhite);
    a.setInvalidColour(SmartColour(ColourRgba{9, 9, 9, 255}));
    Gradient b = a;
    EXPECT_EQ(a, b);
    b.addStop(0.5, GradientStop(SmartColour(ColourRgba{255, 0, 0, 255})));
    EXPECT_EQ(2, a.count());
    EXPECT_EQ(3, b.count());
    // The copy made for the change keeps what NaN shows.
    EXPECT_EQ((ColourRgba{9, 9, 9, 255}), b.sample(kNaN));

    // A changeable stop handed out: later copies are copies, not shares.
    Gradient c = twoColours(kBlack, kWhite);
    GradientStop& stop = c.stopAt(0);
    const Gradient d = c;
    stop.colour.setColour(ColourRgba{200, 0, 0, 255});
    EXPECT_EQ(200, c.sample(0.0).red);
    EXPECT_EQ(0, d.sample(0.0).red);
    EXPECT_NE(c, d);

    // Equality looks at positions, colours and midpoints, not at the invalid colour.
    Gradient e = twoColours(kBlack, kWhite);
    e.setInvalidColour(SmartColour(ColourRgba{1, 1, 1, 255}));
    EXPECT_EQ(twoColours(kBlack, kWhite), e);
    EXPECT_NE(twoColours(kBlack, kWhite), twoColours(kBlack, kWhite, 0.3));
}

TEST(Gradient, ArchiveFormReadsAndWritesBack)
{
    struct Case
    {
        const char* name;
        const char* xml;
        bool resolved;
        std::vector<double> positions;
        std::uint8_t firstRed;
    };
    const Case cases[] = {
        {"no nodes", "<g/>", true, {0.0, 1.0}, 0},
        {"lone node moves to 0", "<g><node x='0.3' colour='#FF0000' t='0.5'/></g>", true, {0.0, 1.0}, 255},
        {"out of order", "<g><node x='1' colour='#0000FF' t='0.5'/><node x='0' colour='#FF0000' t='0.5'/>"
                         "<node x='0.4' colour='#00FF00' t='0.5'/></g>", true, {0.0, 0.4, 1.0}, 255},
        {"unresolved colour still adds the stop", "<g><node x='0' colour='Named/NoSuch' t='0.5'/>"
                                                  "<node x='1' colour='#FFFFFF' t='0.5'/></g>", false, {0.0, 1.0}, 0},
        {"no x keeps the previous position", "<g><node x='0' colour='#FF0000'/><node colour='#00FF00'/>"
                                             "<node x='1' colour='#0000FF'/></g>", true, {0.0, 0.0, 1.0}, 255},
        {"not a number", "<g><node x='nan' colour='#FF0000' t='nan'/><node x='inf' colour='#00FF00' t='-inf'/>"
                         "<node x='0.5' colour='#0000FF' t='7'/></g>", true, {0.0, 0.5, 1.0}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gradient g;
        EXPECT_EQ(c.resolved, readGradient(c.xml, g));
        ASSERT_EQ(int(c.positions.size()), g.count());
        for (int i = 0; i < g.count(); ++i) {
            EXPECT_DOUBLE_EQ(c.positions[std::size_t(i)], g.position(i));
            EXPECT_GE(g.stop(i).midpoint, 0.0);
            EXPECT_LE(g.stop(i).midpoint, 1.0);
        }
        EXPECT_EQ(c.firstRed, g.sample(0.0).red);
    }

    // The invalid colour comes from "value" on the element, then from "invalid".
    Gradient withValue;
    readGradient("<g value='#102030'><node x='0' colour='Black'/></g>", withValue);
    EXPECT_EQ((ColourRgba{0x10, 0x20, 0x30, 255}), withValue.sample(kNaN));

    Gradient g = twoColours(ColourRgba{255, 0, 0, 255}, kWhite, 0.25);
    g.addStop(0.6, GradientStop(SmartColour(wxSYS_COLOUR_WINDOW), 0.7));
    g.setInvalidColour(SmartColour(ColourRgba{1, 2, 3, 255}));
    orvo::ArchiveXmlDoc out(orvo::Archive::Save | orvo::Archive::Text);
    {
        orvo::ArchiveElementScope e(out, L"g");
        g.serialize(out);
    }
    std::string xml;
    out.save(xml);
    EXPECT_NE(std::string::npos, xml.find("colour=\"System/Window\"")) << xml;
    Gradient back;
    EXPECT_TRUE(readGradient(xml.c_str(), back));
    EXPECT_EQ(g, back);
    EXPECT_EQ((ColourRgba{1, 2, 3, 255}), back.sample(kNaN));
}

TEST(Gradient, DrawsOneLinePerPixelInEachDirection)
{
    const Gradient g = twoColours(kBlack, kWhite);
    struct Case
    {
        const char* name;
        int direction;
        int lines;
        wxPoint dark;  // where position 0 lands
        wxPoint light; // the last line, sampled at (n - 1) / n
    };
    const Case cases[] = {
        {"bottom to top", 0, 8, {4, 7}, {4, 0}},
        {"left to right", 1, 16, {0, 4}, {15, 4}},
        {"top to bottom", 2, 8, {4, 0}, {4, 7}},
        {"right to left", 3, 16, {15, 4}, {0, 4}},
        {"unknown direction draws nothing", 7, 7, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxBitmap bitmap(16, 8, 24);
        int lines = 0;
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxGREEN_BRUSH);
            dc.Clear();
            lines = g.draw(dc, wxRect(0, 0, 16, 8), c.direction);
        }
        EXPECT_EQ(c.lines, lines);
        const wxImage image = bitmap.ConvertToImage();
        if (c.direction > 3) {
            EXPECT_EQ(255, image.GetGreen(0, 0));
            EXPECT_EQ(0, image.GetRed(0, 0));
            continue;
        }
        const int n = c.lines;
        EXPECT_EQ(0, image.GetRed(c.dark.x, c.dark.y));
        EXPECT_EQ(int(255.0 * (n - 1) / n), image.GetRed(c.light.x, c.light.y));
    }
}

struct Counter : IGradientObserver
{
    void onGradientChanged(IGradientSource*) override
    {
        ++changes;
    }
    int changes = 0;
};

TEST(SmartGradient, FollowsItsSourceAndMovesOnWhenItGoes)
{
    auto a = std::make_unique<SmartGradient>(twoColours(kBlack, kWhite));
    SmartGradient b(a.get());
    Counter counter;
    b.addObserver(&counter);
    a->setGradient(twoColours(kWhite, kBlack));
    EXPECT_EQ(kWhite, b.gradient().sample(0.0));
    EXPECT_EQ(1, counter.changes);
    a->setGradient(twoColours(kWhite, kBlack)); // equal: nobody is told
    EXPECT_EQ(1, counter.changes);

    // A loop is refused and leaves the follower as it was.
    EXPECT_THROW(a->setSource(&b), CircularReferenceError);
    EXPECT_EQ(nullptr, a->source());
    try {
        a->setSource(&b);
    } catch (const CircularReferenceError& e) {
        EXPECT_EQ(String(L"SmartGradient: Circular reference detected."), String(e.what()));
    }

    // B follows what A followed once A goes: here A was fixed, so B keeps its value.
    SmartGradient root(twoColours(kBlack, kBlack));
    a->setSource(&root);
    EXPECT_EQ(&root, a->source());
    a.reset();
    EXPECT_EQ(&root, b.source());
    root.setGradient(twoColours(kWhite, kWhite));
    EXPECT_EQ(kWhite, b.gradient().sample(0.5));
    b.removeObserver(&counter);
}

TEST(SmartGradient, DefaultsNamesAndReferences)
{
    RegisterPredefinedGradients();
    SmartGradient fresh;
    EXPECT_TRUE(fresh.isDefault());
    EXPECT_EQ(String(), fresh.name());
    EXPECT_EQ(String(), fresh.referenceText());
    fresh.setGradient(twoColours(kBlack, kWhite));
    EXPECT_FALSE(fresh.isDefault());
    EXPECT_EQ(String(L"{Gradient}"), fresh.name());
    EXPECT_EQ(String(), fresh.referenceText());
    fresh.makeDefault();
    EXPECT_TRUE(fresh.isDefault());
    fresh.setGradient(twoColours(kWhite, kWhite));
    fresh.resetToDefault();
    EXPECT_EQ(twoColours(kBlack, kWhite), fresh.gradient());

    struct Case
    {
        const char* name;
        const wchar_t* text;
        bool ok;
        const wchar_t* reference;
    };
    const Case cases[] = {
        {"exact", L"Predefined/Sunset", true, L"Predefined/Sunset"},
        {"lower case", L"predefined/sunset", true, L"Predefined/Sunset"},
        {"lower case hue shift", L"predefined/hueshift", true, L"Predefined/HueShift"},
        {"parts after the second ignored", L"Predefined/Sunset/x", true, L"Predefined/Sunset"},
        {"group alone", L"Predefined", false, L""},
        {"no such group", L"Nothing/Sunset", false, L""},
        {"no such member", L"Predefined/Nothing", false, L""},
        {"empty", L"", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartGradient g(twoColours(kBlack, kWhite));
        EXPECT_EQ(c.ok, ResolveGradientText(c.text, g));
        EXPECT_EQ(String(c.reference), g.referenceText());
        if (!c.ok)
            EXPECT_EQ(&InvalidGradientSource::instance(), g.source());
    }

    // A follower is written as its reference and read back following the same member; an
    // unresolved reference leaves the target unchanged; a fixed value round-trips as nodes.
    SmartGradient sunset;
    ASSERT_TRUE(ResolveGradientText(L"Predefined/Sunset", sunset));
    SmartGradient fixed(twoColours(ColourRgba{255, 0, 0, 255}, kWhite, 0.3));
    for (SmartGradient* original : {&sunset, &fixed}) {
        orvo::ArchiveXmlDoc out(orvo::Archive::Save | orvo::Archive::Text);
        {
            orvo::ArchiveElementScope e(out, L"g");
            original->serialize(out);
        }
        std::string xml;
        out.save(xml);
        orvo::ArchiveXmlDoc in(orvo::Archive::Load | orvo::Archive::Text);
        in.load(xml);
        orvo::ArchiveElementScope e(in, L"g");
        SmartGradient back;
        back.serialize(in);
        EXPECT_EQ(*original, back) << xml;
    }
    orvo::ArchiveXmlDoc in(orvo::Archive::Load | orvo::Archive::Text);
    in.load(std::string("<g value='Predefined/NoSuch'/>"));
    orvo::ArchiveElementScope e(in, L"g");
    fixed.serialize(in);
    EXPECT_EQ(nullptr, fixed.source());
    EXPECT_EQ(twoColours(ColourRgba{255, 0, 0, 255}, kWhite, 0.3), fixed.gradient());
}

TEST(GradientGroups, NamesAreTakenOnceAndMembersTellTheirFollowers)
{
    GradientGroups& groups = GradientGroups::instance();
    EXPECT_EQ(0, groups.indexOf(L"preferences"));
    EXPECT_EQ(-1, groups.addCustom(L"PREFERENCES"));
    const int before = groups.count();
    const int added = groups.addCustom(L"Test group");
    ASSERT_GE(added, 0);
    EXPECT_EQ(before + 1, groups.count());
    EXPECT_EQ(added + 1, groups.indexOf(L"test GROUP"));
    EXPECT_EQ(-1, groups.addCustom(L"test group"));
    EXPECT_EQ(before + 1, groups.count());

    auto* group = static_cast<GradientGroupCustomBase*>(groups.at(added + 1));
    EXPECT_THROW(group->add(nullptr), orvo::Exception);
    group->add(new GradientSourceCustom(SmartGradient(twoColours(kBlack, kWhite)), L"Grey", group));
    EXPECT_EQ(0, group->indexOfGradient(twoColours(kBlack, kWhite)));
    EXPECT_EQ(-1, group->indexOfGradient(twoColours(kWhite, kWhite)));

    // A preference member passes a change of its setting on to whoever follows its reference.
    SmartGradient setting(twoColours(kBlack, kWhite));
    AddPreferenceGradient(setting, L"Test heat");
    SmartGradient follower;
    ASSERT_TRUE(ResolveGradientText(L"preferences/test heat", follower));
    EXPECT_EQ(String(L"Preferences/Test heat"), follower.referenceText());
    setting.setGradient(twoColours(kWhite, kBlack));
    EXPECT_EQ(kWhite, follower.gradient().sample(0.0));

    // A member that goes leaves its followers fixed at their last value; a smart gradient
    // that goes hands its followers what it followed.
    auto scratch = std::make_unique<GradientGroupCustom>(L"Scratch");
    scratch->add(new GradientSourceCustom(SmartGradient(twoColours(kWhite, kWhite)), L"Only", scratch.get()));
    SmartGradient b(scratch->at(0));
    SmartGradient c(&b);
    scratch.reset();
    EXPECT_EQ(nullptr, b.source());
    EXPECT_EQ(&b, c.source());
    EXPECT_EQ(twoColours(kWhite, kWhite), c.gradient());
}

TEST(PredefinedGradients, TableSamplesAndThemeFollowing)
{
    RegisterPredefinedGradients();
    GradientGroups& groups = GradientGroups::instance();
    const int index = groups.indexOf(L"Predefined");
    ASSERT_GT(index, 0);
    const int count = groups.count();
    GradientGroup* predefined = groups.at(index);
    EXPECT_EQ(35, predefined->count());
    RegisterPredefinedGradients();
    EXPECT_EQ(count, groups.count());
    EXPECT_EQ(35, predefined->count());

    const Gradient& sunset = predefined->at(predefined->indexOf(L"Sunset"))->gradient();
    EXPECT_EQ((ColourRgba{0x36, 0x4B, 0x9A, 255}), sunset.sample(0.0));
    EXPECT_EQ((ColourRgba{0xA5, 0x00, 0x26, 255}), sunset.sample(1.0));
    EXPECT_EQ((ColourRgba{0xFE, 0xDA, 0x8B, 255}), sunset.sample(0.6));
    EXPECT_EQ(kWhite, sunset.sample(kNaN));
    EXPECT_EQ(String(L"Predefined/Iridescent"), predefined->referenceText(predefined->at(33)));
    EXPECT_EQ(23, predefined->at(33)->gradient().count());
    // Yellow to red bends at its first stop's midpoint of 0.2.
    const Gradient& yellowToRed = predefined->at(predefined->indexOf(L"YellowToRed"))->gradient();
    EXPECT_EQ(0.2, yellowToRed.stop(0).midpoint);

    for (const wchar_t* name : {L"Black", L"White", L"CharcoalDark", L"ButtonFace", L"AppWorkspace", L"ControlLight"}) {
        SCOPED_TRACE(String(name).ToStdString());
        const Gradient& g = predefined->at(predefined->indexOf(name))->gradient();
        for (double p : {0.0, 0.3, 0.5, 1.0})
            EXPECT_EQ(g.sample(0.0), g.sample(p));
    }

    // The system-colour members follow the theme's system colours.
    SmartGradient face;
    ASSERT_TRUE(ResolveGradientText(L"Predefined/ButtonFace", face));
    SmartGradient margin;
    ASSERT_TRUE(ResolveGradientText(L"Predefined/Margin", margin));
    SetSystemColourOverride(wxSYS_COLOUR_BTNFACE, ColourRgba{0x20, 0x40, 0x60, 255});
    SystemColourGroup().onSystemColoursChanged();
    EXPECT_EQ((ColourRgba{0x20, 0x40, 0x60, 255}), face.gradient().sample(0.5));
    EXPECT_EQ(MixColours(ColourRgba{0x20, 0x40, 0x60, 255}, kWhite, 0.5), margin.gradient().sample(0.0));
    SetSystemColourOverride(wxSYS_COLOUR_BTNFACE, ColourRgba{0, 0, 0, 0});
    SystemColourGroup().onSystemColoursChanged();
    EXPECT_EQ(ToRgba(GetSystemColour(wxSYS_COLOUR_BTNFACE)), face.gradient().sample(0.5));
}

TEST(ThemeDeclarations, ColoursBecomeTheirOwnDefaults)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        ColourRgba colour;
        const wchar_t* reference;
    };
    const Case cases[] = {
        {"rgb", L"#102030", {0x10, 0x20, 0x30, 255}, L"#102030"},
        {"argb", L"#80102030", {0x10, 0x20, 0x30, 0x80}, L"#80102030"},
        {"five digits is black", L"#12345", {0, 0, 0, 255}, L"#000000"},
        {"not hex is black", L"#12345G", {0, 0, 0, 255}, L"#000000"},
        {"named", L"tomato", {0xFF, 0x63, 0x47, 255}, L"Named/Tomato"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartColour colour(ColourRgba{1, 1, 1, 255});
        DeclareColour(colour, c.text);
        EXPECT_EQ(c.colour, colour.colour());
        EXPECT_EQ(String(c.reference), colour.referenceText());
        colour.setColour(ColourRgba{9, 9, 9, 255});
        colour.resetToDefault();
        EXPECT_EQ(c.colour, colour.colour());
    }

    SmartColour window;
    DeclareSystemColour(window, L"Window");
    EXPECT_EQ(String(L"System/Window"), window.referenceText());
    EXPECT_TRUE(window.isDefault());
    SmartColour rgb;
    DeclareRgbColour(rgb, 1, 2, 3);
    EXPECT_EQ((ColourRgba{1, 2, 3, 255}), rgb.colour());
    EXPECT_TRUE(rgb.isDefault());
    SmartColour text;
    DeclareColourText(L"Named/Red", text);
    EXPECT_EQ(String(L"Named/Red"), text.referenceText());
    EXPECT_TRUE(text.isDefault());

    SmartColour accent(ColourRgba{5, 6, 7, 255});
    AddPreferenceColour(accent, L"Test accent");
    SmartColour follower = PreferenceColour(L"Test accent");
    accent.setColour(ColourRgba{50, 60, 70, 255});
    EXPECT_EQ((ColourRgba{50, 60, 70, 255}), follower.colour());
}

} // namespace
