#include "orvo/orvo_dllhandler.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using ZlibVersion = const char* (*)();

TEST(DllHandler, LoadsReplacesAndUnloads)
{
    orvo::DllHandler dll;
    EXPECT_FALSE(dll.isLoaded());
    EXPECT_EQ(dll.getProc("zlibVersion"), nullptr) << "nothing loaded";

    ASSERT_TRUE(dll.load(orvo::String("z.dll"))) << dll.lastError();
    auto version = reinterpret_cast<ZlibVersion>(dll.getProc("zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), zlibVersion());
    EXPECT_EQ(dll.getProc("CAN_Initialize"), nullptr);

    // A failed load frees what was held: the old exports are gone with it.
    EXPECT_FALSE(dll.load(orvo::String("PCANBasic.dll")));
    EXPECT_FALSE(dll.isLoaded());
    EXPECT_EQ(dll.getProc("zlibVersion"), nullptr);
    EXPECT_FALSE(dll.lastError().empty());

    ASSERT_TRUE(dll.load(orvo::String("libz.so.1")));
    EXPECT_TRUE(dll.lastError().empty());
    dll.unload();
    EXPECT_FALSE(dll.isLoaded());
    dll.unload();
}

} // namespace
