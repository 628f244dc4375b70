#include "orvo/orvo_gui_wx_canidedit.h"

#include <gtest/gtest.h>

#include <vector>

#include "orvo/orvo_canidtext.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_button.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_variant.h"
#include "orvo_test_controlframe.h"
#include "orvo_test_controlshots.h"

namespace {

using namespace orvo::gui::wx;
using orvo::CanId;
using orvo::test::ControlFrame;
using orvo::test::pumpPending;
using orvo::test::pumpUntil;

struct CanIdEditTest : ::testing::Test
{
    ControlFrame ui{wxSize(260, 120), "can id"};
    std::vector<std::uint32_t> changed;
    std::vector<std::uint32_t> entered;

    CanIdEdit* make(CanId id, std::uint8_t options)
    {
        auto* edit = ui.add(new CanIdEdit(ui.panel, id, CanIdEdit::Options(options)));
        edit->idChanged.connect([this](CanId v) { changed.push_back(v.value()); });
        edit->idEntered.connect([this](CanId v) { entered.push_back(v.value()); });
        return edit;
    }
    static std::string text(CanIdEdit* edit)
    {
        return edit->edit()->text().ToStdString();
    }
    static std::string kind(CanIdEdit* edit)
    {
        return edit->kindButton()->GetLabel().ToStdString();
    }
};

TEST_F(CanIdEditTest, TypedIdentifiersInDecimalAndHexStandardAndExtended)
{
    struct Case
    {
        const char* name;
        CanId start;
        std::uint8_t options;
        const char* typed;
        std::uint32_t id;
        const char* shown;
        const char* kind;
        int changes;
    };
    const Case cases[] = {
        {"hex standard", CanId(0x100, false), 0, "123", 0x123, "0x123", " S ", 1},
        {"hex beyond 11 bits becomes extended", CanId(0x100, false), 0, "800", 0x20000800, "0x00000800", " E ", 1},
        {"hex with mark", CanId(0x100, false), 0, "0x7ff", 0x7FF, "0x7FF", " S ", 1},
        {"extended stays extended", CanId(0x1000, true), 0, "12", 0x20000012, "0x00000012", " E ", 1},
        {"extended masked to 29 bits", CanId(0x1000, true), 0, "FFFFFFFF", 0x3FFFFFFF, "0x1FFFFFFF", " E ", 1},
        {"decimal standard", CanId(0x100, false), orvo::CanIdDecimal, "2047", 0x7FF, "2047", " S ", 1},
        {"decimal becomes extended", CanId(0x100, false), orvo::CanIdDecimal, "2048", 0x20000800, "2048", " E ", 1},
        {"decimal with hex mark", CanId(0x100, false), orvo::CanIdDecimal, "0x10", 0x10, "16", " S ", 1},
        {"register aligned standard", CanId(0x100, false), orvo::CanIdRegisterAligned, "2460", 0x123, "0x2460", " S ", 1},
        {"unparsable text is restored", CanId(0x100, false), 0, "xyz", 0x100, "0x100", " S ", 0},
        {"hex letters in decimal mode", CanId(0x100, false), orvo::CanIdDecimal, "7FF", 0x100, "256", " S ", 0},
        {"same identifier typed differently", CanId(0x100, false), 0, "0100", 0x100, "0x100", " S ", 0},
    };
    std::vector<CanIdEdit*> edits;
    for (const Case& c : cases)
        edits.push_back(make(c.start, c.options));
    ui.show();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        changed.clear();
        entered.clear();
        ControlFrame::typeInto(edits[i]->edit(), c.typed);
        EXPECT_EQ(c.id, edits[i]->id().value());
        EXPECT_EQ(c.shown, text(edits[i]));
        EXPECT_EQ(c.kind, kind(edits[i]));
        EXPECT_EQ(std::size_t(c.changes), changed.size());
        ASSERT_EQ(1u, entered.size()) << "Enter is reported once, changed or not";
        EXPECT_EQ(c.id, entered[0]);
    }
}

TEST_F(CanIdEditTest, TheKindButtonTogglesAndRemembersTheExtendedIdentifier)
{
    auto* edit = make(CanId(0x1ABCD123, true), 0);
    ui.show();
    EXPECT_EQ("0x1ABCD123", text(edit));
    ControlFrame::clickAt(ControlFrame::centre(edit->kindButton()));
    EXPECT_EQ(0x123u, edit->id().value());
    EXPECT_EQ("0x123", text(edit));
    EXPECT_EQ(" S ", kind(edit));
    ControlFrame::clickAt(ControlFrame::centre(edit->kindButton()));
    EXPECT_EQ(0x3ABCD123u, edit->id().value()) << "the extended identifier comes back";
    EXPECT_EQ((std::vector<std::uint32_t>{0x123, 0x3ABCD123}), changed);

    // Another standard identifier forgets it: toggling makes the same number extended.
    edit->setExtended(false);
    edit->setId(CanId(0x456, false));
    edit->setExtended(true);
    EXPECT_EQ(0x20000456u, edit->id().value());
    changed.clear();
    edit->setExtended(true);
    EXPECT_TRUE(changed.empty()) << "already extended";

    // Extended identifiers can be refused.
    edit->setExtendedAllowed(false);
    EXPECT_EQ(0x456u, edit->id().value());
    ControlFrame::typeInto(edit->edit(), "800");
    EXPECT_EQ(0x000u, edit->id().value()) << "masked to a standard identifier";
    edit->toggleKind();
    EXPECT_FALSE(edit->id().isExtended());
}

TEST_F(CanIdEditTest, ClearEmptyIdentifiersAndThePreference)
{
    auto* edit = make(CanId(), 0);
    ui.show();
    EXPECT_EQ("", text(edit)) << "no identifier from the constructor";
    EXPECT_EQ(" - ", kind(edit));
    EXPECT_FALSE(edit->clearButton()->IsShown());
    edit->clear();
    EXPECT_EQ(0u, edit->id().value()) << "without empty identifiers clear gives 0";
    EXPECT_EQ("0x000", text(edit));

    edit->setEmptyAllowed(true);
    pumpPending();
    EXPECT_TRUE(edit->clearButton()->IsShown());
    edit->setId(CanId(0x55, false));
    changed.clear();
    ControlFrame::clickAt(ControlFrame::centre(edit->clearButton()));
    EXPECT_FALSE(edit->id().isValid());
    EXPECT_EQ("", text(edit));
    EXPECT_EQ(std::vector<std::uint32_t>{CanId::kNone}, changed);
    ControlFrame::typeInto(edit->edit(), "7");
    EXPECT_EQ(7u, edit->id().value());
    ControlFrame::typeInto(edit->edit(), "");
    EXPECT_FALSE(edit->id().isValid()) << "an empty text clears it";

    // The preference switches the base while the edit is open; the identifier stays.
    edit->setId(CanId(0x123, false));
    changed.clear();
    ui.app->store.values[orvo::String(L"app/hex_can_ids")] = orvo::Variant(false);
    SettingsChangedEvent::broadcastDeferred();
    ASSERT_TRUE(pumpUntil([&] { return text(edit) == "291"; }));
    EXPECT_EQ(0x123u, edit->id().value());
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(orvo::CanIdDecimal, CanIdEdit::Options().bits) << "new edits follow the preference";
    ui.app->store.values[orvo::String(L"app/hex_can_ids")] = orvo::Variant(true);
    SettingsChangedEvent::broadcastDeferred();
    ASSERT_TRUE(pumpUntil([&] { return text(edit) == "0x123"; }));
}

TEST(CanIdEditScreenshots, LightAndDark)
{
    orvo::test::shootLightAndDark("canidedit", wxSize(240, 140), [](wxWindow* panel, wxSizer* sizer) {
        sizer->Add(new CanIdEdit(panel, CanId(0x123, false), CanIdEdit::Options(0)), 0, wxEXPAND | wxALL, 6);
        sizer->Add(new CanIdEdit(panel, CanId(0x18DAF110, true), CanIdEdit::Options(0)), 0, wxEXPAND | wxALL, 6);
        auto* empty = new CanIdEdit(panel, CanId(), CanIdEdit::Options(orvo::CanIdDecimal));
        empty->setEmptyAllowed(true);
        sizer->Add(empty, 0, wxEXPAND | wxALL, 6);
    });
}

} // namespace
