#include "teskv4/usersettings.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "orvocom/orvocom_commsapi.h"
#include "teskv4/automationfileoptions.h"

namespace {

TEST(UserSettings, CommsOptionsReachTheEcuCore)
{
    UserSettings empty;
    orvocom::CommsApi::setHotplug(false);
    orvocom::CommsApi::setHighBaudOnCom(true);
    empty.applyCommsOptions();
    EXPECT_TRUE(orvocom::CommsApi::hotplug());
    EXPECT_TRUE(orvocom::CommsApi::highBaud());
    EXPECT_FALSE(orvocom::CommsApi::highBaudOnCom());
    EXPECT_TRUE(orvocom::CommsApi::commsThrottling());

    UserSettings stored;
    stored.setValueForKey(orvo::String("port/high_baud_on_com"), orvo::Variant(true));
    stored.setValueForKey(orvo::String("port/comms_throttling"), orvo::Variant(false));
    stored.applyCommsOptions();
    EXPECT_TRUE(orvocom::CommsApi::highBaudOnCom());
    EXPECT_FALSE(orvocom::CommsApi::commsThrottling());
    empty.applyCommsOptions();
}

TEST(UserSettings, SettingTextAndBooleans)
{
    auto& s = appSettings().settings;
    s.setValueForKey(orvo::String("folders/count"), orvo::Variant(std::int32_t(42)));
    EXPECT_EQ(appSettingText(orvo::String("folders/count")), orvo::String("42"));
    EXPECT_TRUE(appSettingText(orvo::String("folders/absent")).empty());
    // Only the low byte counts.
    s.setValueForKey(orvo::String("flag"), orvo::Variant(std::int32_t(0x100)));
    EXPECT_FALSE(UserSettings::boolSetting(orvo::String("flag"), true, s));
    EXPECT_TRUE(UserSettings::boolSetting(orvo::String("missing"), true, s));
    s.clearValueForKey(orvo::String("flag"));
    s.clearValueForKey(orvo::String("folders/count"));
}

TEST(AutomationFileOptions, RestoredOnEveryWayOut)
{
    ASSERT_EQ(automationFileOptions, 0u);
    try {
        AutomationFileOptionsScope call(DefaultAutomationFileOptions);
        EXPECT_EQ(automationFileOptions, 6u);
        {
            AutomationFileOptionsScope nested(OverwriteAllow);
            EXPECT_EQ(automationFileOptions, 1u);
        }
        EXPECT_EQ(automationFileOptions, 6u);
        throw std::runtime_error("call failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(automationFileOptions, 0u);
}

// Prompts consult the word only while a call runs: a word left set outside any call is ignored.
TEST(AutomationFileOptions, InForceOnlyWhileACallRuns)
{
    ASSERT_EQ(automationCallCount, 0u);
    AutomationFileOptionsScope stale(OverwriteAllow);
    EXPECT_EQ(automationFileOptionsInForce(), 0u);
    try {
        AutomationCallScope outer;
        AutomationFileOptionsScope options(DefaultAutomationFileOptions);
        EXPECT_EQ(automationFileOptionsInForce(), 6u);
        {
            AutomationCallScope nested;
            EXPECT_EQ(automationCallCount, 2u);
        }
        EXPECT_EQ(automationCallCount, 1u);
        throw std::runtime_error("call failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(automationCallCount, 0u);
    EXPECT_EQ(automationFileOptionsInForce(), 0u);
}

} // namespace
