#include "orvocom/orvocom_calibrationaspect.h"

#include <gtest/gtest.h>

namespace {

TEST(CalibrationAspect, ItemsStartEmptyAndAreShared)
{
    const auto item = orvocom::CalibrationAspect::createItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->name.empty());
    EXPECT_TRUE(item->attributes.empty());
    EXPECT_TRUE(item->values.empty());
    EXPECT_TRUE(item->texts.empty());
    EXPECT_EQ(item.use_count(), 1);
    EXPECT_NE(orvocom::CalibrationAspect::createItem(), item) << "a new item each time";
}

} // namespace
