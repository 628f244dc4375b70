#include "orvocom/orvocom_commsapi.h"

#include <gtest/gtest.h>

namespace {

TEST(CommsApi, OptionWordsStartAtTheirDefaults)
{
    EXPECT_TRUE(orvocom::CommsApi::hotplug());
    EXPECT_TRUE(orvocom::CommsApi::highBaud());
    EXPECT_FALSE(orvocom::CommsApi::highBaudOnCom());
    EXPECT_TRUE(orvocom::CommsApi::commsThrottling());
}

} // namespace
