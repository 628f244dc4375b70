#include "orvo/orvo_messageboxstyle.h"
#include "orvo/orvo_noninteractivescope.h"
#include "orvo/orvo_uniquecopypath.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <fstream>
#include <thread>

#include "orvo_test_tempfolder.h"

namespace {

using namespace orvo::gui::wx::msgbox;
using orvo::String;

TEST(MessageBoxStyle, ButtonsIconsAndLogLines)
{
    struct Case
    {
        const char* name;
        unsigned style;
        std::vector<StyleButton> buttons;
        std::string icon;
        orvo::logging::Level level;
    };
    using L = orvo::logging::Level;
    const Case cases[] = {
        {"yes/no, no is default", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, {{wxID_YES, false}, {wxID_NO, true}},
         "question.48x48.png", L::Info},
        {"yes/no without icon asks", wxYES_NO, {{wxID_YES, false}, {wxID_NO, false}}, "question.48x48.png", L::Info},
        {"ok alone informs", wxOK, {{wxID_OK, false}}, "info.48x48.png", L::Info},
        {"no icon", wxOK | wxICON_NONE, {{wxID_OK, false}}, "", L::Info},
        {"warning and error: logged as error, warning icon", wxOK | wxICON_WARNING | wxICON_ERROR, {{wxID_OK, false}},
         "warning.48x48.png", L::Error},
        {"warning", wxOK | wxICON_WARNING, {{wxID_OK, false}}, "warning.48x48.png", L::Warning},
        {"lock", wxOK | wxICON_AUTH_NEEDED, {{wxID_OK, false}}, "lock.48x48.png", L::Info},
        {"cancel default", wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_ERROR, {{wxID_OK, false}, {wxID_CANCEL, true}},
         "error.48x48.png", L::Error},
        {"every button in table order",
         wxYES | wxOK | wxNO | wxCANCEL | wxAPPLY | wxCLOSE | wxHELP | wxFORWARD | wxBACKWARD | wxRESET | wxMORE | wxSETUP,
         {{wxID_YES, false}, {wxID_OK, false}, {wxID_NO, false}, {wxID_CANCEL, false}, {wxID_APPLY, false},
          {wxID_CLOSE, false}, {wxID_HELP, false}, {wxID_FORWARD, false}, {wxID_BACKWARD, false}, {wxID_RESET, false},
          {wxID_MORE, false}, {wxID_SETUP, false}},
         "question.48x48.png", L::Info},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.buttons, StyleButtons(c.style));
        EXPECT_EQ(c.icon, StyleIconName(c.style));
        EXPECT_EQ(c.level, StyleLog(c.style).level);
    }
    EXPECT_EQ(String(L"AppMessageBox: Warning: "), String(StyleLog(wxICON_WARNING).prefix));
}

TEST(MessageBoxStyle, CaptionsAndHeadings)
{
    EXPECT_EQ(String(L"Workbench"), BoxCaption(L"", L"Workbench"));
    EXPECT_EQ(String(L"Export - Workbench"), BoxCaption(L"Export", L"Workbench"));
    EXPECT_EQ(String(L"My Workbench export"), BoxCaption(L"My Workbench export", L"Workbench"));
    EXPECT_EQ(String(L"workbench - Workbench"), BoxCaption(L"workbench", L"Workbench")) << "case-sensitive";

    struct Case
    {
        const wchar_t* message;
        bool hasHeading;
        const wchar_t* heading;
        const wchar_t* body;
    };
    const Case cases[] = {
        {L"Title\n\nBody text", true, L"Title", L"Body text"},
        {L"Line one\nline two\n\nlater", false, L"", L"Line one\nline two\n\nlater"},
        {L"No breaks", false, L"", L"No breaks"},
        {L"\n\nonly body", true, L"", L"only body"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(String(c.message).ToStdString());
        String heading, body;
        EXPECT_EQ(c.hasHeading, SplitHeading(c.message, heading, body));
        EXPECT_EQ(String(c.heading), heading);
        EXPECT_EQ(String(c.body), body);
    }
}

TEST(NonInteractiveScope, NestsPerThreadAndOnlyTheOutermostClears)
{
    EXPECT_EQ(0, NonInteractiveDepth());
    SetLastNonInteractiveMessage(L"old");
    {
        NonInteractiveScope outer;
        EXPECT_EQ(String(), LastNonInteractiveMessage());
        SetLastNonInteractiveMessage(L"kept");
        {
            NonInteractiveScope inner;
            EXPECT_EQ(2, NonInteractiveDepth());
            EXPECT_EQ(String(L"kept"), LastNonInteractiveMessage());
            int otherDepth = -1;
            std::thread([&] { otherDepth = NonInteractiveDepth(); }).join();
            EXPECT_EQ(0, otherDepth);
        }
        EXPECT_EQ(1, NonInteractiveDepth());
    }
    EXPECT_EQ(0, NonInteractiveDepth());
    EXPECT_EQ(String(L"kept"), LastNonInteractiveMessage());
}

class OverwriteCheck : public orvo::test::TempFolderTest
{
protected:
    OverwriteCheck() : TempFolderTest("overwrite-") {}
};

TEST_F(OverwriteCheck, OptionsDecideInsideAScope)
{
    const String existing = path("a.cal");
    std::ofstream(existing.ToStdString()) << "x";
    const String absent = path("b.cal");
    int questions = 0;
    auto answer = [&](bool yes) {
        return [&questions, yes](const String& q) {
            ++questions;
            EXPECT_NE(String::npos, q.find(L"Save Project: Overwrite file?\n"));
            return yes;
        };
    };

    EXPECT_TRUE(CheckOverwriteAllowed(existing, 0, answer(false))) << "interactive threads decide themselves";
    NonInteractiveScope scope;
    EXPECT_TRUE(CheckOverwriteAllowed(absent, 0, answer(false)));
    EXPECT_FALSE(CheckOverwriteAllowed(existing, OverwriteSilent, answer(true)));
    EXPECT_EQ(String(L"File already exists and overwrites are not allowed by the file options (OverwriteAllow == false).\n") +
                  existing,
              LastNonInteractiveMessage());
    EXPECT_TRUE(CheckOverwriteAllowed(existing, OverwriteAllow | OverwriteSilent, answer(false)));
    EXPECT_EQ(0, questions);
    EXPECT_TRUE(CheckOverwriteAllowed(existing, OverwriteAllow, answer(true)));
    SetLastNonInteractiveMessage(String());
    EXPECT_FALSE(CheckOverwriteAllowed(existing, OverwriteAllow, answer(false)));
    EXPECT_EQ(String(L"User did not allow file overwrite."), LastNonInteractiveMessage());
    EXPECT_EQ(2, questions);
}

TEST_F(OverwriteCheck, UniqueCopyPathsCountOn)
{
    for (const char* name : {"report.tar.gz", "report (1).tar.gz", "log (4).txt", "noext"})
        std::ofstream(path(name).ToStdString()) << "x";
    struct Case
    {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"report.tar.gz", "report (2).tar.gz"},
        {"log (4).txt", "log (5).txt"},
        {"noext", "noext (1)"},
        {"new.cal", "new (1).cal"},
        {".hidden", ".hidden (1)"},
        {"big (99999999999).txt", "big (99999999999) (1).txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(path(c.expected), orvo::UniqueCopyPath(path(c.source)));
    }
}

} // namespace
