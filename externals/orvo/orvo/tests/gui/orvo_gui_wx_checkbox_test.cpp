#include "orvo/orvo_gui_wx_checkbox.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <vector>

#include "orvo_test_guiapp.h"

namespace {

using namespace orvo::gui::wx;
using orvo::test::pumpPending;
using orvo::test::ScopedTestApp;

TEST(CheckBox, FlagsOfASelectionGiveTheThreeStateValue)
{
    ScopedTestApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "check");
    auto* box = new CheckBox(frame, "x", wxCHK_3STATE);
    std::vector<bool> changes;
    box->valueChanged.connect([&](bool checked) { changes.push_back(checked); });
    struct Case
    {
        const char* name;
        unsigned char flags;
        int value;
    };
    // Bit 0: some object has the property set; bit 1: some has it clear.
    const Case cases[] = {
        {"no object", 0, 0}, {"all set", 1, 1}, {"all clear", 2, 0}, {"some of each", 3, 2}, {"all set again", 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, triStateFromFlags(c.flags));
        box->setFromFlags(c.flags);
        EXPECT_EQ(c.value, int(box->Get3StateValue()));
    }
    // Each change once (none for the first case), undetermined as not checked.
    EXPECT_EQ((std::vector<bool>{true, false, false, true}), changes);
    frame->Destroy();
    pumpPending();
}

} // namespace
