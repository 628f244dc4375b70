#include "orvo/orvo_gui_wx_varedit.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <cfloat>
#include <vector>

#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_dragvaluecontroller.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo_test_controlframe.h"
#include "orvo_test_controlshots.h"

namespace {

using orvo::test::ControlFrame;
using orvo::test::pumpPending;
using orvocom::Var;
using orvocom::VarEdit;
using orvocom::VarEditSettings;

std::string shown(const VarEditSettings& s, const Var& v)
{
    return s.textOf(v).ToStdString();
}

TEST(VarEditSettings, TextsOfValuesByTheFlags)
{
    VarEditSettings plain;
    plain.undefinedText = L"n/a";
    VarEditSettings typed = plain;
    typed.typedText = true;
    typed.hexText = true;
    VarEditSettings hex = plain;
    hex.hexText = true;
    EXPECT_EQ("n/a", shown(plain, Var()));
    EXPECT_EQ("n/a", shown(typed, Var())) << "undefined before the flags";
    EXPECT_EQ("-5", shown(plain, Var::fromInt32(-5)));
    EXPECT_EQ("2.5", shown(plain, Var::fromDouble(2.5)));
    EXPECT_EQ("@4i:-5", shown(typed, Var::fromInt32(-5))) << "typed text wins over hex";
    EXPECT_EQ("@8f:2.5", shown(typed, Var::fromDouble(2.5)));
    EXPECT_EQ("00FF", shown(hex, Var(0xFF, Var::UInt16)));
    EXPECT_EQ("FFFFFFFB", shown(hex, Var::fromInt32(-5)));
}

TEST(VarEditSettings, ValuesOfTexts)
{
    struct Case
    {
        const char* name;
        bool defaultOffered;
        std::uint32_t target;
        const wchar_t* text;
        Var expected;
    };
    const Var current = Var::fromInt32(5);
    const Var fallback = Var::fromInt32(9);
    const Case cases[] = {
        {"number", false, 0, L"7", Var::fromString(orvo::String(L"7"))},
        {"converted to the target", false, Var::Double, L"3", Var::fromDouble(3.0)},
        {"typed literal", false, 0, L"@2u:300", Var(300, Var::UInt16)},
        {"typed literal converted", false, Var::Int32, L"@8f:2.75", Var::fromInt32(2)},
        {"unparsable keeps", false, 0, L"abc", current},
        {"empty keeps without a default", false, 0, L"", current},
        {"empty is the default", true, 0, L"", fallback},
        {"undefined text", true, Var::Int32, L"n/a", Var()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VarEditSettings s;
        s.defaultOffered = c.defaultOffered;
        s.defaultValue = fallback;
        s.targetType = c.target;
        s.undefinedText = L"n/a";
        const Var v = s.valueOf(orvo::String(c.text), current);
        EXPECT_EQ(c.expected.type, v.type);
        EXPECT_EQ(c.expected.payload, v.payload);
    }
}

struct VarEditTest : ::testing::Test
{
    ControlFrame ui{wxSize(260, 160), "var edit"};
    std::vector<Var> emitted;

    VarEdit* make(const VarEditSettings& settings)
    {
        auto* edit = ui.add(new VarEdit(ui.panel, settings));
        edit->valueChanged.connect([this](const Var& v) { emitted.push_back(v); });
        return edit;
    }
    static std::string text(VarEdit* edit)
    {
        return edit->edit()->text().ToStdString();
    }
};

TEST_F(VarEditTest, TypingConvertsStoresAndReportsOnlyChanges)
{
    VarEditSettings s;
    s.value = Var::fromDouble(1.5);
    s.targetType = Var::Double;
    auto* edit = make(s);
    VarEditSettings noDefault;
    noDefault.value = Var::fromInt32(5);
    auto* plain = make(noDefault);
    ui.show();
    EXPECT_FALSE(plain->resetButton()->IsShown());
    EXPECT_FALSE(plain->adjuster()->IsShown());

    ControlFrame::typeInto(edit->edit(), "3");
    ASSERT_EQ(1u, emitted.size());
    EXPECT_EQ(Var::Double, edit->value().type);
    EXPECT_DOUBLE_EQ(3.0, edit->value().toDouble());
    EXPECT_EQ("3", text(edit));

    emitted.clear();
    ControlFrame::typeInto(edit->edit(), "3.000");
    EXPECT_TRUE(emitted.empty()) << "the same value typed differently";
    EXPECT_EQ("3.000", text(edit)) << "the text stays as typed";
    ControlFrame::typeInto(edit->edit(), "junk");
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ("junk", text(edit));

    ControlFrame::typeInto(plain->edit(), "");
    EXPECT_TRUE(emitted.empty()) << "no default: deleting keeps the value";
    EXPECT_EQ(5, plain->value().toInt());
    EXPECT_EQ("", text(plain));
    plain->setValue(Var::fromInt32(6));
    EXPECT_EQ("6", text(plain));
    plain->clear();
    EXPECT_EQ("", text(plain));
    EXPECT_EQ(6, plain->value().toInt()) << "clear only empties the text";
}

TEST_F(VarEditTest, ResetPutsTheDefaultBackOnce)
{
    VarEditSettings s;
    s.value = Var::fromInt32(4);
    s.defaultValue = Var::fromInt32(10);
    s.defaultOffered = true;
    auto* edit = make(s);
    ui.show();
    ASSERT_TRUE(edit->resetButton()->IsShown());
    ControlFrame::clickAt(ControlFrame::centre(edit->resetButton()));
    ASSERT_EQ(1u, emitted.size());
    EXPECT_EQ(10, emitted[0].toInt());
    EXPECT_EQ("10", text(edit));
    ControlFrame::clickAt(ControlFrame::centre(edit->resetButton()));
    EXPECT_EQ(1u, emitted.size()) << "already at the default";

    ControlFrame::typeInto(edit->edit(), "12");
    ControlFrame::typeInto(edit->edit(), "");
    ASSERT_EQ(3u, emitted.size());
    EXPECT_EQ(10, edit->value().toInt()) << "an empty text is the default";
}

TEST_F(VarEditTest, TheAdjusterStepsAndClampsAnIntegerValue)
{
    VarEditSettings s;
    s.value = Var::fromInt32(100);
    s.targetType = Var::Int32;
    s.adjusterShown = true;
    auto* edit = make(s);
    VarEditSettings real;
    real.value = Var::fromFloat(1.0f);
    auto* floating = make(real);
    ui.show();
    ASSERT_TRUE(edit->adjuster()->IsShown());
    EXPECT_EQ(1.0, edit->buddyRange().step);
    EXPECT_EQ(2147483647.0, edit->buddyRange().maximum);
    EXPECT_EQ(0.1, floating->buddyRange().step);
    EXPECT_EQ(DBL_MAX, floating->buddyRange().maximum);

    struct Case
    {
        const char* name;
        int start;
        int up;
        int modifier;
        int expected;
    };
    const Case cases[] = {
        {"one per pixel", 100, 3, 0, 103},
        {"down", 100, -4, 0, 96},
        {"ten with shift", 100, 3, WXK_SHIFT, 130},
        {"clamped at the top", 2147483640, 5, WXK_SHIFT, 2147483647},
        {"clamped at the bottom", -2147483640, -5, WXK_SHIFT, -2147483647 - 1},
    };
    const wxPoint centre = ControlFrame::centre(edit->adjuster());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setValue(Var::fromInt32(c.start));
        emitted.clear();
        wxUIActionSimulator sim;
        sim.MouseMove(centre);
        pumpPending();
        if (c.modifier)
            sim.KeyDown(c.modifier);
        sim.MouseDown();
        pumpPending();
        sim.MouseMove(centre.x, centre.y - c.up);
        pumpPending();
        sim.MouseUp();
        if (c.modifier)
            sim.KeyUp(c.modifier);
        pumpPending();
        EXPECT_EQ(Var::Int32, edit->value().type);
        EXPECT_EQ(c.expected, edit->value().toInt());
        EXPECT_EQ(1u, emitted.size());
        EXPECT_EQ(std::to_string(c.expected), text(edit));
    }
}

TEST(VarEditScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("varedit", wxSize(240, 120), [](wxWindow* panel, wxSizer* sizer) {
        VarEditSettings s;
        s.value = Var::fromDouble(12.5);
        s.defaultValue = Var::fromDouble(10);
        s.defaultOffered = true;
        s.adjusterShown = true;
        sizer->Add(new VarEdit(panel, s), 0, wxEXPAND | wxALL, 6);
        VarEditSettings hex;
        hex.value = Var(0xBEEF, Var::UInt16);
        hex.hexText = true;
        sizer->Add(new VarEdit(panel, hex), 0, wxEXPAND | wxALL, 6);
        VarEditSettings undefined;
        undefined.undefinedText = L"(not set)";
        undefined.adjusterShown = true;
        sizer->Add(new VarEdit(panel, undefined), 0, wxEXPAND | wxALL, 6);
    });
}

} // namespace
