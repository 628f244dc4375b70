#include "orvo/orvo_gui_wx_smartcolour.h"

#include <gtest/gtest.h>

#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_colourgroup.h"
#include "orvo_test_guiapp.h"

namespace {

using orvo::ColourRgba;
using orvo::String;
using namespace orvo::gui::wx;

struct Counter : IColourObserver
{
    void onColourChanged(IColourSource*) override
    {
        ++changes;
    }
    int changes = 0;
};

TEST(SmartColour, TextsResolveAndPrintBack)
{
    struct Case
    {
        const char* name;
        const wchar_t* text;
        bool ok;
        const wchar_t* written;
    };
    const Case cases[] = {
        {"hex", L"#FF8000", true, L"#FF8000"},
        {"lower hex", L"#ff8000", true, L"#FF8000"},
        {"decimal", L"255, 128, 0", true, L"#FF8000"},
        {"decimal alpha", L"255,128,0,255", true, L"#FF8000"},
        {"alpha first", L"#80FF8000", true, L"#80FF8000"},
        {"named", L"red", true, L"Named/Red"},
        {"upper", L"RED", true, L"Named/Red"},
        {"group", L"Named/red", true, L"Named/Red"},
        {"double slash", L"Named//Red", true, L"Named/Red"},
        {"system first", L"Window", true, L"System/Window"},
        {"wrong group", L"Named/Window", false, L""},
        {"older name", L"OrvoCharcoal", true, L"Named/Charcoal"},
        {"older lower", L"orvocharcoal", false, L""},
        {"empty", L"", false, L""},
        {"bad literal", L"#12", false, L""},
        {"tint", L"tint(System/ButtonFace, System/ButtonText, 0.50)", false, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmartColour colour;
        EXPECT_EQ(c.ok, ResolveColourText(c.text, colour));
        EXPECT_EQ(String(c.written), colour.referenceText());
        EXPECT_EQ(c.ok, colour.isValid());
    }
    SmartColour orange(L"255, 128, 0");
    EXPECT_EQ((ColourRgba{255, 128, 0, 255}), orange.colour());
    EXPECT_TRUE(orange.isDefault());
    EXPECT_EQ(146, NamedColourGroup().count());
    EXPECT_EQ(31, SystemColourGroup().count());
    EXPECT_EQ((ColourRgba{0x8F, 0xBC, 0x8B, 255}), NamedColourGroup().colourOf(L"DarkSeaGreen"));
    EXPECT_EQ((ColourRgba{0x9F, 0xAF, 0xDF, 255}), NamedColourGroup().colourOf(L"Navyblue"));
}

TEST(SmartColour, ObserversHearOnlyRealChangesAndFollowersCloseOverAGap)
{
    SmartColour base(ColourRgba{1, 2, 3, 255});
    auto middle = std::make_unique<SmartColour>(&base);
    SmartColour end(middle.get());
    Counter counter;
    end.addObserver(&counter);
    base.setValue(ColourRgba{1, 2, 3, 255});
    EXPECT_EQ(0, counter.changes);
    base.setValue(ColourRgba{9, 9, 9, 255});
    EXPECT_EQ(1, counter.changes);
    EXPECT_EQ((ColourRgba{9, 9, 9, 255}), end.colour());
    middle.reset();
    EXPECT_EQ(&base, end.source());
    base.setValue(ColourRgba{4, 4, 4, 255});
    EXPECT_EQ((ColourRgba{4, 4, 4, 255}), end.colour());
    end.removeObserver(&counter);

    // A fixed colour that goes leaves its followers fixed at its value.
    auto fixed = std::make_unique<SmartColour>(ColourRgba{7, 7, 7, 255});
    SmartColour follower(fixed.get());
    fixed.reset();
    EXPECT_EQ(nullptr, follower.source());
    EXPECT_EQ((ColourRgba{7, 7, 7, 255}), follower.colour());
}

TEST(SmartColour, CyclesAreRefusedAndLeaveBothUnchanged)
{
    SmartColour a(ColourRgba{1, 1, 1, 255});
    SmartColour b(&a);
    EXPECT_THROW(a.setSource(&b), CircularReferenceError);
    EXPECT_EQ(nullptr, a.source());
    EXPECT_EQ(&a, b.source());
    EXPECT_THROW(a.setSource(&a), CircularReferenceError);
}

TEST(SmartColour, TintsLiveWithTheirFollowersAndAreWrittenButNotRead)
{
    SmartColour black(ColourRgba{0, 0, 0, 255});
    SmartColour white(ColourRgba{255, 255, 255, 255});
    auto first = std::make_unique<SmartColour>(TintColour(&black, 0.5, &white));
    EXPECT_EQ((ColourRgba{127, 127, 127, 255}), first->colour());
    SmartColour copy(*first);
    first.reset();
    EXPECT_EQ((ColourRgba{127, 127, 127, 255}), copy.colour());
    white.setValue(ColourRgba{0, 255, 0, 255});
    EXPECT_EQ((ColourRgba{0, 127, 0, 255}), copy.colour());

    SmartColour system = SystemTintColour(15, 0.5, 18);
    EXPECT_EQ(String(L"tint(System/ButtonFace, System/ButtonText, 0.50)"), system.referenceText());
    SmartColour reread;
    EXPECT_FALSE(ResolveColourText(system.referenceText(), reread));
}

TEST(SmartColour, DefaultsAndReset)
{
    SmartColour colour(L"#102030");
    colour.setDefaultSource(&InvalidColourSource::instance());
    colour.setSource(NamedColourGroup().find(L"Red"));
    EXPECT_FALSE(colour.isDefault());
    colour.resetToDefault();
    EXPECT_EQ(nullptr, colour.source());
    EXPECT_EQ((ColourRgba{0, 0, 0, 255}), colour.colour());
    EXPECT_FALSE(colour.isDefault());

    SmartColour named(NamedColourGroup().find(L"Blue"));
    named.setColour(ColourRgba{5, 5, 5, 255});
    named.resetToDefault();
    EXPECT_EQ(NamedColourGroup().find(L"Blue"), named.source());
    EXPECT_TRUE(named.isDefault());
}

TEST(SmartColour, DarkOverridesReachEveryFollowerOfASystemColour)
{
    orvo::test::ScopedTestApp app;
    SmartColour face(wxSYS_COLOUR_BTNFACE);
    SmartColour viaFace(&face);
    Counter counter;
    viaFace.addObserver(&counter);
    const ColourRgba dark{0x20, 0x20, 0x20, 255};
    SetSystemColourOverride(wxSYS_COLOUR_BTNFACE, dark);
    EXPECT_EQ(0, counter.changes); // writing an override announces nothing
    sysColoursChanged().emit();
    EXPECT_EQ(dark, face.colour());
    EXPECT_EQ(dark, viaFace.colour());
    EXPECT_EQ(1, counter.changes);
    EXPECT_EQ(wxColour(0x20, 0x20, 0x20), GetSystemColour(wxSYS_COLOUR_BTNFACE));
    SetSystemColourOverride(wxSYS_COLOUR_BTNFACE, ColourRgba{0, 0, 0, 0});
    sysColoursChanged().emit();
    viaFace.removeObserver(&counter);
}

TEST(SmartColour, ArchivedAsTheValueAttribute)
{
    SmartColour red(NamedColourGroup().find(L"Red"));
    SmartColour literal(ColourRgba{1, 2, 3, 4});
    String text;
    {
        orvo::ArchiveXml out(orvo::Archive::Save);
        orvo::ArchiveElementScope root(out, L"r");
        {
            orvo::ArchiveElementScope a(out, L"a");
            red.serialize(out);
        }
        {
            orvo::ArchiveElementScope b(out, L"b");
            literal.serialize(out);
        }
        {
            orvo::ArchiveElementScope c(out, L"c");
        }
        out.writeToString(text, false);
    }
    orvo::ArchiveXml in(orvo::Archive::Load);
    in.readFromString(text);
    orvo::ArchiveElementScope root(in, L"r");
    SmartColour readA, readB, readC(ColourRgba{9, 9, 9, 255});
    {
        orvo::ArchiveElementScope a(in, L"a");
        readA.serialize(in);
    }
    {
        orvo::ArchiveElementScope b(in, L"b");
        readB.serialize(in);
    }
    {
        orvo::ArchiveElementScope c(in, L"c");
        readC.serialize(in);
    }
    EXPECT_EQ(NamedColourGroup().find(L"Red"), readA.source());
    EXPECT_EQ((ColourRgba{1, 2, 3, 4}), readB.colour());
    EXPECT_FALSE(readC.isValid());
}

} // namespace
