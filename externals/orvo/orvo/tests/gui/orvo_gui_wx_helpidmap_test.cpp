#include "orvo/orvo_gui_wx_helpidmap.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>

#include "orvo_test_guiapp.h"

namespace {

using orvo::HelpIdData;
using orvo::String;
using orvo::gui::wx::HelpIdMap;

TEST(HelpIdMap, IndexItemsMergeOverExistingEntries)
{
    HelpIdMap& map = HelpIdMap::instance();
    map.load(R"(<?xml version="1.0" encoding="utf-8"?>
<resources translate="false">
  <item id="Test/first"><title>Fi<b>rst</b><br/>line</title><tip>old tip</tip><context>12</context>
    <help>Press <b>here</b></help></item>
  <other id="ignored"/>
</resources>)");
    map.load(R"(<resources><item id="Test/first"><tip>new tip</tip></item>
<item id="Test/second"><title>Two</title><context>0</context></item></resources>)");
    const HelpIdData& first = orvo::gui::wx::GetHelpId("Test/first");
    EXPECT_EQ(String(L"First\nline"), first.title);
    EXPECT_EQ(String(L"new tip"), first.tip);
    EXPECT_EQ(12, first.contextId);
    // Markup stays markup (the writer may spell the blank before it as an entity).
    EXPECT_TRUE(first.help.StartsWith(L"Press")) << first.help;
    EXPECT_TRUE(first.help.EndsWith(L"<b>here</b>")) << first.help;
    EXPECT_EQ(0, orvo::gui::wx::GetHelpId("Test/second").contextId);
    EXPECT_EQ(nullptr, map.find("ignored"));
    EXPECT_EQ(&orvo::gui::wx::RegisterHelpId("Test/first"), &orvo::gui::wx::RegisterHelpId("Test/first"));
    EXPECT_EQ(-1, orvo::gui::wx::RegisterHelpId("Test/new").contextId);
}

TEST(HelpIdMap, MalformedIndexesReportTheirError)
{
    struct Case
    {
        const char* name;
        const char* xml;
        const char* message;
    };
    const Case cases[] = {
        {"no resources", "<root><item id='x'/></root>", "Failed to parse help xml: resources section not found"},
        {"missing id", "<resources><item><title>t</title></item></resources>",
         "Help system parse error: <item> is missing id attibute"},
        {"broken xml", "<resources><item id='a'></resources>", "Failed to parse help xml line"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            HelpIdMap::instance().load(c.xml);
            ADD_FAILURE() << "no error";
        }
        catch (const orvo::Exception& e)
        {
            EXPECT_TRUE(e.message().StartsWith(c.message)) << e.message();
        }
    }
    EXPECT_THROW(orvo::gui::wx::GetHelpId("Test/never-registered"), orvo::HelpIdNotFoundException);
}

TEST(HelpIdMap, WindowsBoundToAKeyShowItsTextsAndAnswerWithIt)
{
    HelpIdData& entry = orvo::gui::wx::RegisterHelpId("Test/button");
    entry.title = L"&Apply";
    entry.tip = L"Apply the change";
    wxFrame frame(nullptr, wxID_ANY, "f");
    auto* bound = new wxButton(&frame, wxID_ANY, "x");
    auto* plain = new wxButton(&frame, wxID_ANY, "y");
    orvo::AssignHelpId("Test/button", bound);
    EXPECT_EQ(wxString("&Apply"), bound->GetLabel());
    EXPECT_EQ(wxString("Apply the change"), bound->GetToolTipText());
    EXPECT_EQ(String(L"Test/button"), orvo::GetWindowHelpId(bound));
    EXPECT_TRUE(orvo::GetWindowHelpId(plain).empty());
    EXPECT_TRUE(orvo::GetWindowHelpId(nullptr).empty());
}

} // namespace
