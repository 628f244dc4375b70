#include "orvo/platform/resources.h"

#include <gtest/gtest.h>

namespace {

const std::uint8_t kBytes[] = {1, 2, 3};

TEST(PlatformResources, RegisteredBytesAreFoundByExactName)
{
    orvo::platform::registerRawResource("IDR_PLATFORM_TEST", kBytes, sizeof kBytes);
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(orvo::platform::findRawResource("IDR_PLATFORM_TEST", data, size));
    EXPECT_EQ(kBytes, data);
    EXPECT_EQ(3u, size);
    EXPECT_FALSE(orvo::platform::findRawResource("IDR_PLATFORM_TES", data, size));
    EXPECT_EQ(kBytes, data);
}

} // namespace
