#include "orvo/orvo_canid.h"

#include <gtest/gtest.h>

namespace {

TEST(CanId, ConstructionKeepsTheBitsOfItsKind)
{
    EXPECT_EQ(0x20001B58u, orvo::CanId(7000, true).value());
    EXPECT_EQ(0x3FFFFFFFu, orvo::CanId(0xFFFFFFFF, true).value());
    EXPECT_EQ(0x7FFu, orvo::CanId(0xFFFF, false).value());
    EXPECT_TRUE(orvo::CanId(7000, true).isExtended());
    EXPECT_FALSE(orvo::CanId(0x123, false).isExtended());
    EXPECT_TRUE(orvo::CanId(0x40000123).isRemote());
    EXPECT_EQ(0x123u, orvo::CanId(0x60000123).identifier());
}

TEST(CanId, DefaultIsNoIdentifier)
{
    const orvo::CanId none;
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.isExtended());
    EXPECT_FALSE(none.isRemote());
    EXPECT_EQ(orvo::CanId(orvo::CanId::kNone), none);
}

} // namespace
