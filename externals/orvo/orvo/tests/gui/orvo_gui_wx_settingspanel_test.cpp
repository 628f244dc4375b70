// Settings pages report every change of a bound control and leave the event to other handlers.

#include "orvo/orvo_gui_wx_settingspanel.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include "orvo_test_gridhelpers.h"

namespace {

TEST(SettingsPanel, AControlsChangeIsAnnouncedAndPassedOn)
{
    orvo::test::TestFrame window;
    auto* page = new orvo::gui::wx::SettingsPanel(window.frame);
    auto* box = new wxCheckBox(page, wxID_ANY, "x");
    box->Bind(wxEVT_CHECKBOX, &orvo::gui::wx::SettingsPanel::onChanged, page);
    int passedOn = 0;
    page->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) { ++passedOn; });
    int changes = 0;
    page->changed.connect([&] { ++changes; });

    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(passedOn, 1) << "a command event goes up to the page once skipped";
    page->notifyChanged();
    EXPECT_EQ(changes, 2);
}

} // namespace
