#include "orvo/platform/hid.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using orvo::platform::HidReportLengths;

TEST(HidReportLengths, FromDescriptor)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> descriptor;
        HidReportLengths expected;
    } cases[] = {
        {"vendor page, 64 bytes each way, no report ids",
         {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01,
          0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0},
         {65, 65, 0, false}},
        {"numbered reports: the longest counts",
         {0x85, 0x01, 0x75, 0x08, 0x95, 0x03, 0x81, 0x02, 0x85, 0x02, 0x95, 0x07, 0x81, 0x02, 0x95, 0x02, 0xB1, 0x02},
         {8, 0, 3, true}},
        {"bits of one report add up and round to bytes",
         {0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x05, 0x95, 0x01, 0x81, 0x03, 0x75, 0x01, 0x95, 0x01, 0x91, 0x02},
         {2, 2, 0, false}},
        {"push and pop restore the report size",
         {0x75, 0x08, 0x95, 0x02, 0xA4, 0x75, 0x10, 0x81, 0x02, 0xB4, 0x91, 0x02},
         {5, 3, 0, false}},
        {"a 4-byte item and a long item are skipped over",
         {0xFE, 0x02, 0x00, 0xAA, 0xBB, 0x77, 0x01, 0x00, 0x00, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02},
         {2, 0, 0, false}},
        {"a cut item ends the descriptor", {0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0x96, 0x01}, {5, 0, 0, false}},
        {"empty", {}, {0, 0, 0, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const HidReportLengths got = orvo::platform::hidReportLengths(c.descriptor.data(), c.descriptor.size());
        EXPECT_EQ(c.expected.input, got.input);
        EXPECT_EQ(c.expected.output, got.output);
        EXPECT_EQ(c.expected.feature, got.feature);
        EXPECT_EQ(c.expected.numbered, got.numbered);
    }
}

TEST(HidUsbPortPath, FromSysfsFolder)
{
    EXPECT_EQ("1-1.2", orvo::platform::usbPortPath(
                           "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.0/0003:046D:C52B.0001"));
    EXPECT_EQ("3-4", orvo::platform::usbPortPath("/sys/devices/usb3/3-4/3-4:1.1/0003:1234:0006.0007/hidraw/hidraw2"));
    EXPECT_EQ("", orvo::platform::usbPortPath("/sys/devices/virtual/misc/uhid/0005:046D:B00D.0003"));
    EXPECT_EQ("", orvo::platform::usbPortPath(""));
}

// hidapi on this machine: listing works whatever is attached; a missing node does not open.
TEST(HidSystemBackend, ListsAndRefusesMissingDevices)
{
    auto& backend = orvo::platform::HidBackend::system();
    for (const auto& r : backend.enumerate())
        EXPECT_FALSE(r.path.empty());
    EXPECT_EQ(nullptr, backend.open("/dev/hidraw-none"));
    EXPECT_EQ(nullptr, backend.open(""));
    EXPECT_EQ(nullptr, backend.open("/dev/null")) << "not a HID device";
}

} // namespace
