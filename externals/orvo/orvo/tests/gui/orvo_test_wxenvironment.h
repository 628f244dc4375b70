#pragma once
// Fonts, bitmaps and windows need the toolkit running: the GUI test binary starts it once before
// the first test and cleans it up after the last. An application set up elsewhere is kept.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

namespace orvo::test {

class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (wxTheApp)
            return;
        static int argc = 1;
        static char name[] = "orvo_gui_tests";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxTheApp->CallOnInit();
        m_started = true;
    }
    void TearDown() override
    {
        if (m_started)
            wxEntryCleanup();
    }

private:
    bool m_started = false;
};

// One registration for the whole binary, whichever test files include this.
inline ::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace orvo::test
