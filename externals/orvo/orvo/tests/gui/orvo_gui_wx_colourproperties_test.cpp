// Colour and gradient properties: descriptions, following a parent (the colour object for
// colours, the source at link time for gradients), the shared and private pickers and the
// update step that links and unlinks, refused text setters, and archives with and without a
// value; the policy of typed properties over a plain colour value.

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
#include "orvo/orvo_property2.h"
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

struct ColourOwner
{
    ColourRgba colour{10, 20, 30, 255};
};
using PlainColourProperty = orvo::Property2<orvo::PropertyAccessor<ColourRgba>, orvo::ColourPropertyPolicy>;

RefCountedGuardedPtr<PlainColourProperty> plainProperty(ColourOwner& owner, bool privatePicker = false)
{
    orvo::ColourPropertyPolicy policy;
    policy.privatePicker = privatePicker;
    return RefCountedGuardedPtr<PlainColourProperty>(new PlainColourProperty(
        policy, String(L"c"), String(L"Colour"), String(), orvo::PropertyAccessor<ColourRgba>(&owner, &ColourOwner::colour)));
}

TEST(ColourPropertyPolicy, TextIsTheHexadecimalLiteralOnly)
{
    ColourOwner owner;
    auto p = plainProperty(owner);
    EXPECT_EQ(String(L"#0A141E"), p->valueText());
    struct Case
    {
        const wchar_t* text;
        ColourRgba expected;
    } cases[] = {
        {L"#FF0000", {255, 0, 0, 255}},
        {L"#80FF0000", {255, 0, 0, 128}},
        {L"Red", {255, 0, 0, 128}},
        {L"255,0,0", {255, 0, 0, 128}},
        {L"#GG0000", {255, 0, 0, 128}},
        {L"", {255, 0, 0, 128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(orvo::ToUtf8(String(c.text)));
        p->setValueText(c.text);
        EXPECT_EQ(c.expected, owner.colour);
    }
    EXPECT_EQ(String(L"#80FF0000"), p->variant().toString());
    p->setVariant(orvo::Variant(String(L"#00FF00")));
    EXPECT_EQ((ColourRgba{0, 255, 0, 255}), owner.colour);
    EXPECT_FALSE(p->isDefault());
    p->setValue(ColourRgba{0, 0, 0, 255});
    EXPECT_TRUE(p->isDefault()) << "opaque black is the default";
}

TEST(ColourPropertyPolicy, ArchivesTheLiteralAsTheValueElementsText)
{
    ColourOwner owner;
    auto p = plainProperty(owner);
    owner.colour = ColourRgba{255, 0, 0, 128};
    ArchiveXml out(Archive::Save);
    {
        ArchiveElementScope e(out, L"p");
        p->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    const size_t element = text.find(L"<value>");
    EXPECT_NE(String::npos, element) << orvo::ToUtf8(text);
    EXPECT_LT(element, text.find(L"#80FF0000")) << "the literal is the element's text";

    struct Case
    {
        const char* name;
        String xml;
        ColourRgba expected;
        int errors;
    } cases[] = {
        {"a literal", L"<p><value>#0000FF</value></p>", {0, 0, 255, 255}, 0},
        {"no element keeps the value", L"<p/>", {0, 0, 255, 255}, 0},
        {"junk keeps the value and is reported", L"<p><value>bright</value></p>", {0, 0, 255, 255}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArchiveXml in(Archive::Load);
        int errors = 0;
        orvo::SignalConnection connection(in.errorSignal().connect([&](const String&) { ++errors; }));
        in.readFromString(c.xml);
        {
            ArchiveElementScope e(in, L"p");
            p->serialize(in);
        }
        EXPECT_EQ(c.expected, owner.colour);
        EXPECT_EQ(c.errors, errors);
    }
}

TEST(ColourPropertyPolicy, EditsThroughTheSharedPickerOrAPrivateOne)
{
    ScopedTestApp app;
    ClearRecentColours();
    TestFrame window;
    window.frame->Show();
    ColourOwner first;
    ColourOwner second;
    auto a = plainProperty(first);
    auto b = plainProperty(second);
    int heard = 0;
    a->valueChanged.connect([&](ColourRgba) { ++heard; });

    auto* shared = dynamic_cast<ColourPicker*>(a->createEditor(window.frame));
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ((ColourRgba{10, 20, 30, 255}), shared->colour().colour());
    auto* busy = dynamic_cast<ColourPicker*>(b->createEditor(window.frame));
    ASSERT_NE(nullptr, busy);
    EXPECT_NE(shared, busy) << "a second editor while the shared one is open is a private one";

    shared->setColour(SmartColour(ColourRgba{0, 0, 255, 255}));
    EXPECT_EQ((ColourRgba{0, 0, 255, 255}), first.colour);
    EXPECT_EQ(1, heard);
    busy->setColour(SmartColour(ColourRgba{1, 1, 1, 255}));
    EXPECT_EQ((ColourRgba{1, 1, 1, 255}), second.colour);

    wxWeakRef<wxWindow> privateRef(busy);
    b->destroyEditor(busy);
    pumpPending();
    EXPECT_FALSE(privateRef) << "the private picker goes";
    a->destroyEditor(shared);
    EXPECT_FALSE(shared->IsShown());
    shared->setColour(SmartColour(ColourRgba{9, 9, 9, 255}));
    EXPECT_EQ((ColourRgba{0, 0, 255, 255}), first.colour) << "a closed editor changes nothing";

    EXPECT_EQ(shared, dynamic_cast<ColourPicker*>(b->createEditor(window.frame))) << "the shared picker again";
    b->destroyEditor(shared);

    auto own = plainProperty(first, true);
    auto* mine = own->createEditor(window.frame);
    EXPECT_NE(static_cast<wxWindow*>(shared), mine) << "a property may ask for a picker of its own";
    own->destroyEditor(mine);
    pumpPending();
    ClearRecentColours();
}

} // namespace
