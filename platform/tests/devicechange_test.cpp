#include "orvo/platform/devicechange.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "orvo/platform/winerror.h"

namespace {

using orvo::platform::DeviceChange;
using orvo::platform::DeviceChangeMonitor;

TEST(DeviceChange, UsbInterfaceNamesTakeTheWindowsForm)
{
    EXPECT_EQ("\\\\?\\USB#VID_04D8&PID_0006#AB12#{a5dcbf10-6530-11d2-901f-00c04fb951ed}",
              orvo::platform::usbDeviceInterfaceName(0x4d8, 6, "AB12"));
    // Separators inside the instance would split the name in the wrong places.
    EXPECT_EQ("\\\\?\\USB#VID_FFFF&PID_ABCD#a_b_c#{a5dcbf10-6530-11d2-901f-00c04fb951ed}",
              orvo::platform::usbDeviceInterfaceName(0xffff, 0xabcd, "a#b\\c"));
}

TEST(DeviceChange, UsbProductValuesGiveTheIdsOrNothing)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool ok;
        std::uint16_t vendor;
        std::uint16_t product;
    };
    const Case cases[] = {
        {"full value", "3a5c/1/100", true, 0x3a5c, 0x0001},
        {"largest ids", "ffff/ffff/ffff", true, 0xffff, 0xffff},
        {"no release", "403/6001", true, 0x0403, 0x6001},
        {"vendor too large", "10000/1/1", false, 0, 0},
        {"product too large", "1/10000/1", false, 0, 0},
        {"no vendor", "/1/2", false, 0, 0},
        {"no product", "12/", false, 0, 0},
        {"no separator", "12", false, 0, 0},
        {"empty", "", false, 0, 0},
        {"absent", nullptr, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t vendor = 0, product = 0;
        EXPECT_EQ(c.ok, orvo::platform::parseUsbProduct(c.text, vendor, product));
        EXPECT_EQ(c.vendor, vendor);
        EXPECT_EQ(c.product, product);
    }
}

// The monitor listens to the real udev broadcasts; machines without device changes give none.
TEST(DeviceChange, MonitorStartsRegistersAndStopsWithoutEvents)
{
    DeviceChangeMonitor monitor;
    EXPECT_EQ(0, monitor.registerAllInterfaces());
    EXPECT_EQ(-1, monitor.fd());
    ASSERT_TRUE(monitor.open());
    EXPECT_GE(monitor.fd(), 0);

    const int node = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(node, 0);
    const int handle = monitor.registerHandle(node);
    EXPECT_NE(0, handle);
    const int interfaces = monitor.registerAllInterfaces();
    EXPECT_NE(0, interfaces);
    EXPECT_NE(handle, interfaces);

    const int file = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    orvo::platform::setLastError(0);
    EXPECT_EQ(0, monitor.registerHandle(file)); // no device node
    EXPECT_EQ(orvo::platform::ERROR_INVALID_HANDLE, orvo::platform::lastError());
    EXPECT_EQ(0, monitor.registerHandle(-1));

    DeviceChange change;
    EXPECT_FALSE(monitor.take(change));
    EXPECT_TRUE(monitor.unregister(handle));
    EXPECT_FALSE(monitor.unregister(handle));
    EXPECT_TRUE(monitor.unregister(interfaces));
    monitor.close();
    EXPECT_FALSE(monitor.isOpen());
    EXPECT_FALSE(monitor.take(change));
    ::close(file);
    ::close(node);
}

} // namespace
