#include "orvo/platform/ftdi.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace orvo::platform;

// libftdi1 on this machine: the list matches what opens, and what is not there is refused.
TEST(FtdiSystemLibrary, ListAndOpenAgree)
{
    ASSERT_TRUE(FtdiLibrary::systemAvailable());
    FtdiLibrary& library = FtdiLibrary::system();
    std::uint32_t count = 99;
    ASSERT_EQ(FtdiOk, library.createDeviceInfoList(count));
    std::vector<FtdiDeviceNode> nodes(count + 1);
    std::uint32_t copied = count + 1;
    ASSERT_EQ(FtdiOk, library.getDeviceInfoList(nodes.data(), copied));
    EXPECT_EQ(count, copied);

    std::unique_ptr<FtdiHandle> handle;
    EXPECT_EQ(FtdiDeviceNotFound, library.open(static_cast<int>(count), handle));
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(FtdiDeviceNotFound, library.open(-1, handle));
    EXPECT_EQ(FtdiDeviceNotFound, library.openEx("no such serial", kFtdiOpenBySerialNumber, handle));
    EXPECT_EQ(FtdiInvalidParameter, library.openEx("A", 2, handle)) << "only open by serial number is known";
    EXPECT_EQ(FtdiInvalidParameter, library.setVidPid(0x10000, 1));
}

} // namespace
