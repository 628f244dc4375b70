#include "orvocom/comms/orvocom_comms_portadapterlibusb.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_exception.h"
#include "orvocom/comms/orvocom_comms_libusbportfactory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stands in below libusb's calls: one device whose reads deliver what the test queued.
class FakeDriver : public orvo::LibUsbPort::Driver
{
public:
    usb_dev_handle* open(struct usb_device* device) override
    {
        opened.push_back(device);
        static char cell;
        return openFails ? nullptr : reinterpret_cast<usb_dev_handle*>(&cell);
    }
    int close(usb_dev_handle*) override
    {
        return 0;
    }
    int setConfiguration(usb_dev_handle*, int) override
    {
        return 0;
    }
    int claimInterface(usb_dev_handle*, int) override
    {
        return 0;
    }
    int clearHalt(usb_dev_handle*, unsigned) override
    {
        return unplugged ? -19 : 0;
    }
    int bulkWrite(usb_dev_handle*, int, const char* bytes, int size, int) override
    {
        sent.append(bytes, std::size_t(size));
        return size;
    }
    int bulkRead(usb_dev_handle*, int, char* bytes, int size, int) override
    {
        const int n = std::min<int>(size, int(pending.size()));
        std::copy_n(pending.begin(), n, bytes);
        pending.erase(0, std::size_t(n));
        return n > 0 ? n : -110;
    }
    std::string errorText() override
    {
        return "No such device";
    }

    bool openFails = false;
    bool unplugged = false;
    std::vector<struct usb_device*> opened;
    std::string sent;
    std::string pending;
};

struct usb_device* fakeDevice(int i)
{
    static char cells[4];
    return reinterpret_cast<struct usb_device*>(&cells[i]);
}

class PortAdapterLibUsbTest : public ::testing::Test
{
protected:
    PortAdapterLibUsbTest()
        : adapter("Orvo Dash", [this] { return ++listings, devices; }, driver)
    {
        devices.push_back({fakeDevice(0), "Orvo Logger", "001", "", 0, 0});
        devices.push_back({fakeDevice(1), "Orvo Dash", "002", "", 0, 0});
        devices.push_back({fakeDevice(2), "Orvo Dash", "003", "", 0, 0});
    }

    std::vector<orvo::LibUsbDeviceInfo> devices;
    int listings = 0;
    std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();
    orvocom::comms::PortAdapterLibUsb adapter;
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(PortAdapterLibUsbTest, OpensTheFirstDeviceWithTheNameAndCarriesPackets)
{
    ASSERT_EQ(0u, adapter.open());
    ASSERT_EQ(1u, driver->opened.size());
    EXPECT_EQ(fakeDevice(1), driver->opened[0]);

    EXPECT_EQ(0u, adapter.writeAll({1, 2, 3}));
    EXPECT_EQ(std::string("\x01\x02\x03"), driver->sent);
    driver->pending = "\x05\x06";
    Bytes reply;
    EXPECT_EQ(0u, adapter.readAppend(reply, 2, always));
    EXPECT_EQ((Bytes{5, 6}), reply);

    listings = 0;
    ASSERT_EQ(0u, adapter.reopen());
    EXPECT_EQ(1, listings) << "only the process's first open lists twice";
}

TEST_F(PortAdapterLibUsbTest, MissingDeviceOrUnusableListGivesInvalidPortWithoutOpening)
{
    devices.erase(devices.begin() + 1, devices.end());
    EXPECT_EQ(2u, adapter.open());
    const auto notInstalled = []() -> std::vector<orvo::LibUsbDeviceInfo> {
        throw orvo::Exception("Libusb driver is not installed");
    };
    orvocom::comms::PortAdapterLibUsb failing("Orvo Dash", notInstalled, driver);
    EXPECT_EQ(2u, failing.open());
    EXPECT_TRUE(driver->opened.empty());

    driver->openFails = true;
    orvocom::comms::PortAdapterLibUsb refused("Orvo Logger", [this] { return devices; }, driver);
    EXPECT_EQ(4u, refused.open()) << "a device another program holds";
}

TEST_F(PortAdapterLibUsbTest, PresenceAndTimeOutAreThePortsOwn)
{
    EXPECT_FALSE(adapter.isAvailable());
    ASSERT_EQ(0u, adapter.open());
    EXPECT_TRUE(adapter.isAvailable());
    driver->unplugged = true;
    EXPECT_FALSE(adapter.isAvailable());

    EXPECT_EQ(100u, adapter.timeout());
    adapter.setTimeout(250);
    EXPECT_EQ(250u, adapter.timeout());
    EXPECT_EQ(250u, adapter.libUsbPort().readTimeout());
}

TEST_F(PortAdapterLibUsbTest, PurgeAndDrainIgnoresTheTimeItIsGiven)
{
    ASSERT_EQ(0u, adapter.open());
    const auto start = std::chrono::steady_clock::now();
    adapter.purgeAndDrain(5000, false, always);
    adapter.purgeAndDrain(5000, true, always);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)); // either call taking its time is 5 s
}

TEST_F(PortAdapterLibUsbTest, AnswersTheQueriesOfAPacketLink)
{
    EXPECT_TRUE(adapter.usesSmallBlocks());
    EXPECT_TRUE(adapter.isPacketLink());
    EXPECT_FALSE(adapter.isHidLink());
    EXPECT_EQ(0u, adapter.reportLength());
    adapter.setBaudRate(9600);
    EXPECT_EQ(0u, adapter.baudRate());
    EXPECT_EQ(orvo::String("LIBUSB"), adapter.getNamePrefix());
    EXPECT_EQ(2, adapter.portType());
    EXPECT_EQ(0u, adapter.packetSize());
    EXPECT_EQ(10, adapter.libUsbPort().protocolTag);
    adapter.setProtocolTag(19);
    EXPECT_EQ(19, adapter.libUsbPort().protocolTag);
}

TEST(LibUsbPortFactory, MakesAnAdapterThatFindsNoDeviceHere)
{
    auto factory = std::make_shared<orvocom::comms::LibUsbPortFactory>(orvocom::CommsSettings(), "Orvo Dash");
    std::unique_ptr<orvocom::comms::Port> port = factory->createPort();
    ASSERT_NE(nullptr, dynamic_cast<orvocom::comms::PortAdapterLibUsb*>(port.get()));
    EXPECT_EQ(2u, port->open());
    EXPECT_FALSE(port->isAvailable());
}

} // namespace
