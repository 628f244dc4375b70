#include "teskv4/settingsvalue.h"

#include <gtest/gtest.h>

#include "orvo/orvo_settings.h"

namespace {

TEST(SettingsValue, ReadsDefaultsAndStoredValues)
{
    const auto none = makeSettingsValue("port/fastest_measurement_rate", 10.0, nullptr);
    EXPECT_EQ(none.getDouble(), 10.0);
    none.setDouble(3.0); // nothing to write to
    EXPECT_EQ(none.getUIntText(), "10");

    orvo::Settings settings;
    const auto rate = makeSettingsValue("port/fastest_measurement_rate", 10.0, &settings);
    EXPECT_EQ(rate.getDouble(), 10.0);
    rate.setDouble(25.5);
    EXPECT_EQ(rate.getDouble(), 25.5);
    settings.setValueForKey("port/can/bitrate", orvo::Variant(std::uint32_t(250000)));
    EXPECT_EQ(makeSettingsValue("port/can/bitrate", 500000u, &settings).getUIntText(), "250000");
    EXPECT_EQ(makeSettingsValue("port/can/missing", 500000u, &settings).getUIntText(), "500000");
}

} // namespace
