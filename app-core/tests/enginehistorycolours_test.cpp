#include "teskcore/enginehistorycolours.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineHistoryColours, Values)
{
    const teskcore::EngineHistoryColours& c = teskcore::engineHistoryColours();
    EXPECT_EQ(c.background, wxColour(255, 255, 255));
    EXPECT_EQ(c.foreground, wxColour(0, 0, 0));
    EXPECT_EQ(c.pageBackground, wxColour(255, 255, 255));
    EXPECT_EQ(c.barOutline.GetColour(), wxColour(30, 144, 255));
    EXPECT_EQ(c.barOutline.GetWidth(), 1);
    EXPECT_EQ(c.barOutline.GetStyle(), wxPENSTYLE_SOLID);
    EXPECT_EQ(c.barFill.GetColour(), wxColour(109, 184, 255));
    EXPECT_EQ(c.barFill.GetStyle(), wxBRUSHSTYLE_SOLID);
    EXPECT_EQ(c.background.Alpha(), wxALPHA_OPAQUE);
    EXPECT_EQ(&c, &teskcore::engineHistoryColours()) << "made once";
}

} // namespace
