// Colour and gradient properties: descriptions, following a parent (the colour object for
// colours, the source at link time for gradients), the shared and private pickers and the
// update step that links and unlinks, refused text setters, and archives with and without a
// value.

#include "orvo/orvo_gui_wx_colourproperties.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <wx/frame.h>
#include <wx/weakref.h>

#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_colourmodel.h"
#include "orvo/orvo_gui_wx_colourpicker.h"
#include "orvo/orvo_gui_wx_gradientgroup.h"
#include "orvo/orvo_gui_wx_gradientmodel.h"
#include "orvo/orvo_gui_wx_themedeclarations.h"
#include "orvo_test_gridhelpers.h"
#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::Archive;
using orvo::ArchiveElementScope;
using orvo::ArchiveXml;
using orvo::ColourRgba;
using orvo::RefCountedGuardedPtr;
using orvo::SmartColourProperty;
using orvo::SmartGradientProperty;
using orvo::String;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;
using orvo::test::TestFrame;

IColourSource* named(ColourRgba c)
{
    return NamedSourceForColour(c);
}

IGradientSource* predefined(const wchar_t* name)
{
    RegisterPredefinedGradients();
    GradientGroup* group = GradientGroups::instance().at(GradientGroups::instance().indexOf(L"Predefined"));
    return group->at(group->indexOf(name));
}

TEST(SmartColourProperty, FollowsItsParentsColourUntilChangedInThePicker)
{
    ScopedTestApp app;
    ClearRecentColours();
    TestFrame window;
    window.frame->Show();
    SmartColour parentColour(named(ColourRgba{255, 0, 0, 255}));
    SmartColour childColour(ColourRgba{1, 2, 3, 255});
    RefCountedGuardedPtr<SmartColourProperty> parent(new SmartColourProperty(L"line", L"Line colour", &parentColour));
    RefCountedGuardedPtr<SmartColourProperty> child(new SmartColourProperty(L"line", L"Line colour", &childColour));
    EXPECT_EQ(String(L"Line colour"), child->description()) << "an empty description takes the label";
    EXPECT_THROW(child->setValueText(L"Red"), orvo::InternalException);
    EXPECT_THROW(child->setVariant(orvo::Variant(String(L"Red"))), orvo::InternalException);

    child->setParent(parent.get());
    EXPECT_EQ(&parentColour, childColour.source()) << "reset to the parent's colour object";
    EXPECT_EQ(parentColour.colour(), childColour.colour());
    parentColour.setSource(named(ColourRgba{0, 0, 255, 255}));
    EXPECT_EQ((ColourRgba{0, 0, 255, 255}), childColour.colour()) << "follows the parent's colour object";
    child->setLinked(true);
    EXPECT_EQ(String(L"Blue"), child->valueText());

    // Editing: another colour unlinks, the default links again; each time listeners hear.
    int announced = 0;
    child->valueChanged.connect([&](SmartColour) { ++announced; });
    auto* picker = dynamic_cast<ColourPicker*>(child->createEditor(window.frame));
    ASSERT_NE(nullptr, picker);
    EXPECT_EQ(window.frame, picker->GetParent());
    picker->setColour(SmartColour(named(ColourRgba{0, 128, 0, 255})));
    EXPECT_FALSE(child->isLinked());
    EXPECT_EQ((ColourRgba{0, 128, 0, 255}), childColour.colour());
    EXPECT_EQ(1, announced);
    SmartColour back(parentColour.colour());
    back.setSource(&parentColour);
    picker->setColour(back);
    EXPECT_TRUE(child->isLinked()) << "the default again";
    EXPECT_EQ(2, announced);

    // A second editor while the first is open is a private picker; closing it leaves the
    // shared one usable.
    auto* second = child->createEditor(window.frame);
    EXPECT_NE(picker, second);
    wxWeakRef<wxWindow> secondAlive(second);
    child->destroyEditor(second);
    pumpPending();
    EXPECT_FALSE(secondAlive.get());
    child->destroyEditor(picker);
    EXPECT_FALSE(picker->IsShown());
    EXPECT_EQ(picker, child->createEditor(window.frame)) << "the shared picker again";
    child->destroyEditor(picker);
    ClearRecentColours();
}

TEST(SmartGradientProperty, KeepsTheSourceItsParentHadWhenLinked)
{
    ScopedTestApp app;
    SmartGradient parentGradient(predefined(L"Sunset"));
    SmartGradient childGradient;
    RefCountedGuardedPtr<SmartGradientProperty> parent(new SmartGradientProperty(L"fill", L"Fill", &parentGradient));
    RefCountedGuardedPtr<SmartGradientProperty> child(new SmartGradientProperty(L"fill", L"Fill", &childGradient));
    EXPECT_EQ(String(), child->description());
    EXPECT_THROW(child->setValueText(L"Sunset"), orvo::InternalException);
    child->setParent(parent.get());
    EXPECT_EQ(predefined(L"Sunset"), childGradient.source());
    EXPECT_TRUE(child->isDefault());
    parentGradient.setSource(predefined(L"Temperature"));
    EXPECT_EQ(predefined(L"Sunset"), childGradient.source()) << "the source, not the parent";
}

TEST(SmartColourProperty, ArchivesLinkWithoutAValueAndUnlinkWithOne)
{
    ScopedTestApp app;
    SmartColour colour(ColourRgba{10, 20, 30, 255});
    RefCountedGuardedPtr<SmartColourProperty> p(new SmartColourProperty(L"c", L"C", &colour));

    ArchiveXml out(Archive::Save);
    {
        ArchiveElementScope e(out, L"p");
        p->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_NE(String::npos, text.find(L"value")) << orvo::ToUtf8(text);

    struct Case
    {
        const char* name;
        String xml;
        bool linkedBefore;
        bool linkedAfter;
        bool announced;
    } cases[] = {
        {"no value links", L"<p/>", false, true, false},
        {"a value unlinks", L"<p><value value=\"Named/Red\"/></p>", true, false, true},
        {"a value on an unlinked property is announced", L"<p><value value=\"Named/Red\"/></p>", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        p->setLinked(c.linkedBefore);
        int announced = 0;
        orvo::SignalConnection connection(p->valueChanged.connect([&](SmartColour) { ++announced; }));
        ArchiveXml in(Archive::Load);
        in.readFromString(c.xml);
        {
            ArchiveElementScope e(in, L"p");
            p->serialize(in);
        }
        EXPECT_EQ(c.linkedAfter, p->isLinked());
        EXPECT_EQ(c.announced, announced > 0);
        if (c.announced)
        {
            EXPECT_EQ(named(ColourRgba{255, 0, 0, 255}), colour.source());
        }
    }
}

} // namespace
