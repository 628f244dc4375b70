#include "orvocom/comms/orvocom_comms_portadapterhid.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_usbids.h"
#include "orvo_test_fakehid.h"
#include "orvocom/comms/orvocom_comms_hidportfactory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using orvo::kOrvoUsbVendorId;

class PortAdapterHIDTest : public ::testing::Test
{
protected:
    orvo::test::FakeHidBackend backend;
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(PortAdapterHIDTest, ConfiguredPathCarriesReportsAndGivesItsLength)
{
    orvo::test::FakeHidDevice& device = backend.add("/dev/hidraw4", kOrvoUsbVendorId, 9, L"", L"Dash");
    orvocom::comms::PortAdapterHID adapter("/dev/hidraw4", backend);
    EXPECT_EQ(0u, adapter.reportLength()) << "nothing recorded before the open";
    ASSERT_EQ(0u, adapter.open());
    EXPECT_EQ(9u, adapter.reportLength());

    EXPECT_EQ(0u, adapter.writeAll({1, 2, 3}));
    ASSERT_EQ(1u, device.output.size());
    EXPECT_EQ((Bytes{0, 1, 2, 3, 0, 0, 0, 0, 0}), device.output[0]);
    device.input.push_back({7, 8});
    Bytes reply;
    EXPECT_EQ(0u, adapter.readAppend(reply, 2, always));
    EXPECT_EQ((Bytes{7, 8}), reply);
    char buf[2];
    unsigned got = 0;
    EXPECT_EQ(0x4002000u, adapter.read(buf, 2, &got, always));

    device.gone = true;
    EXPECT_EQ(0x12000000u, adapter.write("x", 1, &got)) << "written with the write direction";
}

TEST_F(PortAdapterHIDTest, EmptyPathTakesTheFirstOpenableMarkedDeviceOfTheMaker)
{
    backend.add("/dev/hidraw0", 0x1234, 1, L"", L"Other [Tesk]");
    backend.add("/dev/hidraw1", kOrvoUsbVendorId, 2, L"", L"Logger").openable = true;
    backend.add("/dev/hidraw2", kOrvoUsbVendorId, 3, L"", L"Dash [Tesk]").openable = false;
    backend.add("/dev/hidraw3", kOrvoUsbVendorId, 4, L"", L"Dash [Tesk] 2");
    backend.add("/dev/hidraw5", kOrvoUsbVendorId, 5, L"", L"Dash [Tesk] 3");
    EXPECT_EQ(orvo::String("/dev/hidraw3"), orvocom::comms::PortAdapterHID::findMarkedDevice(backend));

    orvocom::comms::PortAdapterHID adapter("", backend);
    ASSERT_EQ(0u, adapter.open());
    EXPECT_EQ(orvo::String("/dev/hidraw3"), adapter.hidPort().devicePath());
}

TEST_F(PortAdapterHIDTest, NoMarkedDeviceGivesInvalidPortAndAMissingPathAFailure)
{
    backend.add("/dev/hidraw1", kOrvoUsbVendorId, 2, L"", L"Logger");
    orvocom::comms::PortAdapterHID search("", backend);
    EXPECT_EQ(2u, search.open());
    orvocom::comms::PortAdapterHID missing("/dev/hidraw9", backend);
    EXPECT_EQ(0x10000000u, missing.open());
    EXPECT_FALSE(missing.hidPort().isOpen());
}

TEST_F(PortAdapterHIDTest, AvailableWhileOpenAndListed)
{
    orvo::test::FakeHidDevice& device = backend.add("/dev/hidraw4", kOrvoUsbVendorId, 9);
    orvocom::comms::PortAdapterHID adapter("/dev/hidraw4", backend);
    EXPECT_FALSE(adapter.isAvailable()) << "closed";
    ASSERT_EQ(0u, adapter.open());
    EXPECT_TRUE(adapter.isAvailable());
    device.gone = true;
    EXPECT_FALSE(adapter.isAvailable());
}

TEST_F(PortAdapterHIDTest, AnswersTheQueriesOfAHidLink)
{
    orvocom::comms::PortAdapterHID adapter("/dev/hidraw4", backend);
    EXPECT_TRUE(adapter.usesSmallBlocks());
    EXPECT_TRUE(adapter.isPacketLink());
    EXPECT_TRUE(adapter.isHidLink());
    adapter.setBaudRate(9600);
    EXPECT_EQ(0u, adapter.baudRate());
    EXPECT_EQ(orvo::String("HID"), adapter.getNamePrefix());
    EXPECT_EQ(5, adapter.portType());
    EXPECT_EQ(0u, adapter.packetSize());
    EXPECT_EQ(100u, adapter.timeout());
    adapter.setTimeout(30);
    EXPECT_EQ(30u, adapter.hidPort().readTimeout());
    EXPECT_EQ(10, adapter.hidPort().protocolTag);
    adapter.setProtocolTag(19);
    EXPECT_EQ(19, adapter.hidPort().protocolTag);
}

TEST(HIDPortFactory, MakesAnAdapterThatFindsNoDeviceHere)
{
    auto factory = std::make_shared<orvocom::comms::HIDPortFactory>(orvocom::CommsSettings(), "");
    std::unique_ptr<orvocom::comms::Port> port = factory->createPort();
    ASSERT_NE(nullptr, dynamic_cast<orvocom::comms::PortAdapterHID*>(port.get()));
    EXPECT_EQ(2u, port->open()) << "no marked device of the maker on this machine";
    EXPECT_FALSE(port->isAvailable());
}

} // namespace
