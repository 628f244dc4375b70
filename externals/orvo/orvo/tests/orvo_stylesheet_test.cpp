#include "orvo/orvo_stylesheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "orvo/orvo_archivexmldoc.h"
#include "orvo/orvo_styleproperty.h"

namespace {

using orvo::String;
using orvo::gui::wx::StyleKey;
using orvo::gui::wx::StyleProperty;
using orvo::gui::wx::StyleRegistry;
using orvo::gui::wx::StyleSheet;
using orvo::gui::wx::StyleUnit;

const StyleKey* key(const char* name)
{
    return StyleRegistry::find(name);
}

TEST(StyleSheet, ParsesLengthsAndFactors)
{
    struct Case
    {
        const char* text;
        StyleUnit before;
        bool ok;
        double number;
        StyleUnit unit;
    } cases[] = {
        {"12.5px", StyleUnit::None, true, 12.5, StyleUnit::Px},
        {"  2 em ", StyleUnit::None, true, 2, StyleUnit::Em},
        {"1e2dp", StyleUnit::None, true, 100, StyleUnit::Dp},
        {"50%", StyleUnit::None, true, 50, StyleUnit::Percent},
        {"+3vmax", StyleUnit::None, true, 3, StyleUnit::Vmax},
        {"-4rem", StyleUnit::None, true, -4, StyleUnit::Rem},
        {"12", StyleUnit::Px, true, 12, StyleUnit::Px},   // no unit keeps the one it had
        {"12", StyleUnit::None, true, 12, StyleUnit::None},
        {"px", StyleUnit::Vw, false, 7, StyleUnit::Vw},
        {"abc", StyleUnit::Vw, false, 7, StyleUnit::Vw},
        {"12pt", StyleUnit::Vw, false, 7, StyleUnit::Vw},
        {"12PX", StyleUnit::Vw, false, 7, StyleUnit::Vw}, // units are exact
        {"", StyleUnit::Vw, false, 7, StyleUnit::Vw},
        {"x5", StyleUnit::Vw, false, 7, StyleUnit::Vw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double number = 7;
        StyleUnit unit = c.before;
        EXPECT_EQ(c.ok, orvo::gui::wx::ParseStyleValue(c.text, number, unit));
        EXPECT_EQ(c.number, number);
        EXPECT_EQ(c.unit, unit);
    }
}

TEST(StyleSheet, InheritsUnsetValuesAndAnnouncesRealChanges)
{
    StyleSheet parent, child;
    child.setParent(&parent);
    int changes = 0;
    child.changed.connect([&] { ++changes; });

    EXPECT_TRUE(orvo::gui::wx::setProperty(parent, "padding", "4px"));
    EXPECT_EQ("4px", orvo::gui::wx::findProperty(child, "padding")->text);
    EXPECT_TRUE(child.isUnsetHere(key("padding")));

    EXPECT_TRUE(child.set(key("padding"), "10px"));
    EXPECT_FALSE(child.set(key("padding"), "10px"));
    EXPECT_FALSE(child.set(nullptr, "1px"));
    EXPECT_TRUE(child.set(key("padding"), "12"));
    EXPECT_EQ(12, child.findOwn(key("padding"))->number);
    EXPECT_EQ(StyleUnit::Px, child.findOwn(key("padding"))->unit);
    EXPECT_TRUE(child.set(key("padding"), "bad"));
    EXPECT_EQ("bad", child.findOwn(key("padding"))->text);
    EXPECT_EQ(12, child.findOwn(key("padding"))->number); // a text that does not parse keeps the old value
    EXPECT_EQ(3, changes);

    EXPECT_TRUE(child.reset(key("padding")));
    EXPECT_FALSE(child.reset(key("padding")));
    EXPECT_EQ("4px", child.find(key("padding"))->text);
    EXPECT_TRUE(orvo::gui::wx::setPixels(child, 7.5, "padding"));
    EXPECT_EQ("7.5px", child.findOwn(key("padding"))->text);
    EXPECT_TRUE(orvo::gui::wx::setPixels(child, 1234567, "min_width"));
    EXPECT_EQ("1.23457e+06px", child.findOwn(key("min_width"))->text);
    EXPECT_TRUE(orvo::gui::wx::setPixels(child, -1, "padding"));
    EXPECT_EQ(0u, child.values().count(key("padding")));
    EXPECT_EQ("4px", child.find(key("padding"))->text);
    EXPECT_FALSE(orvo::gui::wx::setProperty(child, "not_a_style", "1px"));
    EXPECT_EQ(nullptr, orvo::gui::wx::findProperty(child, "not_a_style"));
    EXPECT_EQ(7, changes);

    // A parent chain that loops ends the search instead of spinning.
    parent.setParent(&child);
    EXPECT_EQ(nullptr, child.find(key("max_width")));
}

TEST(StyleSheet, TextAndArchiveFormsRoundTrip)
{
    StyleSheet sheet;
    sheet.set(key("best_width"), "120px");
    sheet.set(key("layout_grow_x"), "2");
    sheet.set(key("padding"), "1em");
    sheet.reset(key("padding"));
    StyleSheet back;
    ASSERT_TRUE(back.fromText(sheet.toText()));
    EXPECT_EQ(3u, back.values().size());
    EXPECT_EQ(120, back.findOwn(key("best_width"))->number);
    EXPECT_EQ(2, back.findOwn(key("layout_grow_x"))->number);
    EXPECT_TRUE(back.isUnsetHere(key("padding")));

    // Names not registered yet are added as text properties.
    ASSERT_TRUE(back.fromText("{ 'fresh_style_name': '12px', best_height: 30 }"));
    const StyleKey* fresh = key("fresh_style_name");
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(StyleKey::Text, fresh->kind);
    EXPECT_EQ(0, back.findOwn(fresh)->number);
    EXPECT_EQ(30, back.findOwn(key("best_height"))->number);

    struct Bad
    {
        const char* text;
        std::uint32_t column;
        const char* message;
    } bad[] = {
        {"{\"padding\": {\"x\": 1}}", 2, "Expected a value"},
        {"{\"padding\": [1]}", 2, "Expected a value"},
        {"{\"padding\": ", 0, ""},
        {"{\"padding\": \"\\uDDDD\"}", 0, ""}, // a lone surrogate: an error, never an escape
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        orvo::parsers::ErrorRecord error;
        EXPECT_FALSE(back.fromText(b.text, &error));
        EXPECT_NE(0, error.code);
        if (b.column) {
            EXPECT_EQ(b.message, error.message);
            EXPECT_EQ(1u, error.location.line);
            EXPECT_EQ(b.column, error.location.column);
        }
    }
    EXPECT_TRUE(back.fromText("[1, 2]")); // another root adds nothing
    EXPECT_TRUE(back.values().empty());

    orvo::ArchiveXmlDoc out(orvo::Archive::Save | orvo::Archive::Text);
    out.setVersion(7);
    {
        orvo::ArchiveElementScope root(out, L"layout");
        {
            orvo::ArchiveElementScope e(out, L"style");
            sheet.serialize(out);
        }
        EXPECT_EQ(7u, out.version());
        StyleSheet empty;
        orvo::ArchiveElementScope e(out, L"empty");
        empty.serialize(out);
    }
    std::string xml;
    out.save(xml);
    EXPECT_NE(std::string::npos, xml.find("best_width"));
    orvo::ArchiveXmlDoc in(orvo::Archive::Load | orvo::Archive::Text);
    in.load(xml);
    orvo::ArchiveElementScope root(in, L"layout");
    StyleSheet loaded;
    {
        orvo::ArchiveElementScope e(in, L"style");
        loaded.serialize(in);
    }
    EXPECT_EQ("120px", loaded.findOwn(key("best_width"))->text);
    StyleSheet loadedEmpty;
    {
        orvo::ArchiveElementScope e(in, L"empty");
        loadedEmpty.serialize(in);
    }
    EXPECT_TRUE(loadedEmpty.values().empty());
}

TEST(StyleProperty, EditsOneSheetOrAllOfASelection)
{
    EXPECT_THROW(StyleProperty("no_such_style", nullptr, L"", L""), orvo::Exception);
    StyleSheet parent, a, b;
    a.setParent(&parent);
    parent.set(key("padding"), "3px");
    orvo::RefCountedGuardedPtr<orvo::Property> pa(new StyleProperty("padding", &a, L"Padding", L"Space around"));
    orvo::RefCountedGuardedPtr<orvo::Property> pb(new StyleProperty("padding", &b, L"Padding", L"Space around"));
    EXPECT_EQ(L"padding", pa->id());
    EXPECT_EQ(L"Padding", pa->name());
    EXPECT_EQ(L"3px", pa->valueText());
    EXPECT_TRUE(pa->isDefault()); // inherited
    pa->setVariant(orvo::Variant(String(L"5px")));
    EXPECT_EQ("5px", a.findOwn(key("padding"))->text);
    EXPECT_FALSE(pa->isDefault());

    orvo::Property* both[] = {pa.get(), pb.get()};
    auto multi = pa->createMultiProperty(both, 2);
    ASSERT_TRUE(multi);
    EXPECT_TRUE(multi->isMulti());
    EXPECT_FALSE(multi->isUniform());
    multi->setValueText(L"9px");
    EXPECT_EQ("9px", a.findOwn(key("padding"))->text);
    EXPECT_EQ("9px", b.findOwn(key("padding"))->text);
    EXPECT_TRUE(multi->isUniform());
    orvo::Property* nested[] = {multi.get(), pa.get()};
    auto flat = pa->createMultiProperty(nested, 2);
    ASSERT_TRUE(flat);
    EXPECT_EQ(3u, static_cast<orvo::MultiProperty<StyleProperty>*>(flat.get())->memberCount());
    EXPECT_TRUE(static_cast<StyleProperty*>(flat.get())->resetToDefault());
    EXPECT_EQ(L"3px", pa->valueText());

    struct Other : orvo::Property
    {
        String id() const override { return L"o"; }
        String name() const override { return L"o"; }
        String description() const override { return L""; }
        String valueText() const override { return L""; }
        void setValueText(const String&) override {}
        orvo::Variant variant() const override { return {}; }
        void setVariant(const orvo::Variant&) override {}
        bool isDefault() const override { return true; }
    };
    orvo::RefCountedGuardedPtr<orvo::Property> other(new Other);
    orvo::Property* mixed[] = {pa.get(), other.get()};
    EXPECT_FALSE(pa->createMultiProperty(mixed, 2));

    orvo::RefCountedGuardedPtr<orvo::Property> orphan;
    {
        StyleSheet gone;
        orphan = new StyleProperty("padding", &gone, L"", L"");
        gone.set(key("padding"), "1px");
        EXPECT_EQ(L"1px", orphan->valueText());
    }
    EXPECT_TRUE(orphan->isExpired());
    EXPECT_EQ(L"", orphan->valueText());
    orphan->setValueText(L"2px"); // nothing to change, nothing to crash
    EXPECT_FALSE(static_cast<StyleProperty*>(orphan.get())->resetToDefault());
}

} // namespace
