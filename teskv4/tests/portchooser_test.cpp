#include "teskv4/portchooser.h"

#include <gtest/gtest.h>

#include "orvo/orvo_settings.h"
#include "orvocom/comms/orvocom_comms_ftdiportfactory.h"
#include "orvocom/comms/orvocom_comms_hidportfactory.h"
#include "orvocom/comms/orvocom_comms_libusbportfactory.h"
#include "orvocom/comms/orvocom_comms_orvsbportfactory.h"
#include "orvocom/comms/orvocom_comms_serialportfactory.h"
#include "orvocom/comms/orvocom_orvethernetportfactory.h"

namespace {

using S = orvo::SerialPortBase;

class PortChooserTest : public ::testing::Test
{
protected:
    void set(const char* key, const orvo::Variant& value)
    {
        settings.setValueForKey(key, value);
    }
    template <class F>
    std::shared_ptr<F> build()
    {
        std::shared_ptr<orvocom::CommsFactory> factory = PortChooser(settings).createFactory();
        auto typed = std::dynamic_pointer_cast<F>(factory);
        EXPECT_NE(nullptr, typed);
        return typed;
    }

    orvo::Settings settings;
};

TEST_F(PortChooserTest, TypeIsReadAsCaseSensitiveText)
{
    for (int type = 0; type < 15; ++type)
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(type, PortChooser::portTypeFromText(PortChooser::portTypeText(type)));
    }
    EXPECT_EQ(orvo::String(), PortChooser::portTypeText(15));
    EXPECT_EQ(orvo::String(), PortChooser::portTypeText(-1));

    struct Case
    {
        const char* name;
        orvo::Variant stored;
        int expected;
    };
    const Case cases[] = {
        {"missing", orvo::Variant(), -1},
        {"empty", orvo::Variant(""), -1},
        {"lower case", orvo::Variant("com"), -1},
        {"unknown", orvo::Variant("Bluetooth"), -1},
        {"a number is not a text of the table", orvo::Variant(std::int32_t(0)), -1},
        {"COM", orvo::Variant("COM"), 0},
        {"orvCAN_UDP", orvo::Variant("orvCAN_UDP"), 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        set("port/selected_type", c.stored);
        EXPECT_EQ(c.expected, PortChooser(settings).selectedType());
    }
}

TEST_F(PortChooserTest, NoFactoryForTypesWithoutANativePort)
{
    EXPECT_EQ(nullptr, PortChooser(settings).createFactory()) << "empty store";
    for (const char* type : {"Simulator", "DebugCAN", "XcpCAN", "XcpTCP", "XcpUDP", "com"})
    {
        SCOPED_TRACE(type);
        set("port/selected_type", type);
        EXPECT_EQ(nullptr, PortChooser(settings).createFactory());
    }
}

TEST_F(PortChooserTest, SerialDefaults)
{
    set("port/selected_type", "COM");
    auto factory = build<orvocom::comms::SerialPortFactory>();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(orvo::String("COM1"), factory->portName());
    EXPECT_EQ(0u, factory->portSettings().baudRate);
    EXPECT_TRUE(factory->portSettings().pulseRtsAfterWrite);
    EXPECT_EQ(0.0, factory->settings().timeoutMultiplier);
    EXPECT_EQ(0, factory->settings().portType);

    set("port/com/name", "/dev/ttyUSB1");
    set("port/com/baud", std::int32_t(57600));
    set("port/pulse_rts", false);
    set("port/selected_name", "Cable");
    factory = build<orvocom::comms::SerialPortFactory>();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(orvo::String("/dev/ttyUSB1"), factory->portName());
    EXPECT_EQ(57600u, factory->portSettings().baudRate);
    EXPECT_FALSE(factory->portSettings().pulseRtsAfterWrite);
    EXPECT_EQ(orvo::String("Cable"), factory->settings().selectedName);
}

TEST_F(PortChooserTest, MultiplierOnlyWhileEnabled)
{
    set("port/selected_type", "COM");
    EXPECT_EQ(0.0, PortChooser(settings).commsSettings().timeoutMultiplier);
    set("port/timeout_multiplier_enable", true);
    EXPECT_EQ(1.0, PortChooser(settings).commsSettings().timeoutMultiplier) << "enabled and unset";
    set("port/timeout_multiplier", 2.5);
    EXPECT_EQ(2.5, PortChooser(settings).commsSettings().timeoutMultiplier);
    set("port/timeout_multiplier_enable", false);
    EXPECT_EQ(0.0, PortChooser(settings).commsSettings().timeoutMultiplier);
}

TEST_F(PortChooserTest, UnreadableValuesFallBackToTheirDefaults)
{
    set("port/selected_type", "COM");
    set("port/com/baud", "fast");
    set("port/pulse_rts", "maybe");
    auto factory = build<orvocom::comms::SerialPortFactory>();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(0u, factory->portSettings().baudRate);
    EXPECT_TRUE(factory->portSettings().pulseRtsAfterWrite);
}

TEST_F(PortChooserTest, UsbAndPotBoxKindsTakeTheirOwnKeys)
{
    set("port/selected_type", "ORVSB");
    auto orvsb = build<orvocom::comms::OrvSBPortFactory>();
    ASSERT_NE(nullptr, orvsb);
    EXPECT_EQ(orvo::String("99999"), orvsb->deviceSerial());
    set("port/orvsb/serial", "12345");
    set("port/orvsb/baud", std::int32_t(38400));
    orvsb = build<orvocom::comms::OrvSBPortFactory>();
    EXPECT_EQ(orvo::String("12345"), orvsb->deviceSerial());
    const S::Settings& r = orvsb->portSettings();
    EXPECT_EQ(38400u, r.baudRate);
    EXPECT_EQ(S::ParityOdd, r.parity);
    EXPECT_EQ(40u, r.readTimeoutConstantMs);
    EXPECT_EQ(3u, r.readTimeoutPerByteMs);
    EXPECT_EQ(40u, r.writeTimeoutConstantMs);
    EXPECT_EQ(3u, r.writeTimeoutPerByteMs);
    EXPECT_FALSE(r.pulseRtsAfterWrite);

    set("port/selected_type", "FTDI");
    set("port/ftdi/serial", "FT1234");
    set("port/ftdi/baud", std::int32_t(1000000));
    auto ftdi = build<orvocom::comms::FtdiPortFactory>();
    ASSERT_NE(nullptr, ftdi);
    EXPECT_EQ(orvo::String("FT1234"), ftdi->deviceSerial());
    EXPECT_EQ(1000000u, ftdi->portSettings().baudRate);
    EXPECT_EQ(150u, ftdi->portSettings().readTimeoutConstantMs);
    EXPECT_EQ(3u, ftdi->portSettings().readTimeoutPerByteMs);
    EXPECT_EQ(2000u, ftdi->portSettings().writeTimeoutConstantMs);
    EXPECT_EQ(3u, ftdi->portSettings().writeTimeoutPerByteMs);
    EXPECT_FALSE(ftdi->portSettings().pulseRtsAfterWrite);

    set("port/selected_type", "HID");
    set("port/hidusb/path", "/dev/hidraw3");
    auto hid = build<orvocom::comms::HIDPortFactory>();
    ASSERT_NE(nullptr, hid);
    EXPECT_EQ(orvo::String("/dev/hidraw3"), hid->devicePath());
    EXPECT_EQ(1000000u, hid->settings().baudRate) << "the HID link takes the FTDI key";

    set("port/selected_type", "USB");
    auto usb = build<orvocom::comms::LibUsbPortFactory>();
    ASSERT_NE(nullptr, usb);
    EXPECT_EQ(orvo::String(), usb->deviceName());
    EXPECT_EQ(0u, usb->settings().baudRate) << "a USB link has no baud rate";
}

TEST_F(PortChooserTest, EthernetStartsFromTheSharedDefaultEndpoint)
{
    set("port/selected_type", "Ethernet");
    auto factory = build<orvocom::OrvEthernetPortFactory>();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ("127.0.0.1", factory->ethernetSettings().host);
    EXPECT_EQ(37373, factory->ethernetSettings().port);
    EXPECT_EQ(0u, factory->ethernetSettings().serial);
    EXPECT_EQ(0, factory->ethernetSettings().timeoutAdjust);
    EXPECT_EQ(0, factory->settings().serialNumber);

    set("port/orvethernet/host", "ecu.local");
    set("port/orvethernet/port", std::int32_t(40000));
    set("port/orvethernet/serial", std::int32_t(1234));
    set("port/orvethernet/timeout_adjust", std::int32_t(-20));
    set("port/com/baud", std::int32_t(9600));
    factory = build<orvocom::OrvEthernetPortFactory>();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ("ecu.local", factory->ethernetSettings().host);
    EXPECT_EQ(40000, factory->ethernetSettings().port);
    EXPECT_EQ(1234u, factory->ethernetSettings().serial);
    EXPECT_EQ(-20, factory->ethernetSettings().timeoutAdjust);
    EXPECT_EQ(1234, factory->settings().serialNumber);
    EXPECT_EQ(0u, factory->settings().baudRate) << "only the serial kinds carry a baud rate";

    set("port/orvethernet/port", std::int32_t(70000));
    EXPECT_EQ(37373, PortChooser(settings).ethernetSettings().port) << "out of range";
}

TEST_F(PortChooserTest, CanKindsShareOneFactoryAndTheInterfaceComesFromTheCanType)
{
    orvo::CanPortID made;
    int calls = 0;
    PortChooser::CanPortMaker maker = [&](const orvo::CanPortID& id) {
        made = id;
        ++calls;
        return orvo::RefCountedGuardedPtr<orvo::CanPort>();
    };

    set("port/selected_type", "PCAN");
    const orvocom::comms::CanPortSettings defaults = PortChooser(settings).canSettings();
    EXPECT_EQ(500000u, defaults.bitRate);
    EXPECT_EQ(0x20001B58u, defaults.rxId.value());
    EXPECT_EQ(0x20001B59u, defaults.txId.value());

    set("port/can/bitrate", std::uint32_t(250000));
    set("port/can/rxid", std::uint32_t(0x7E8));
    set("port/can/txid", std::uint32_t(0x7E0));
    set("port/can/type", "KvaserCAN");
    set("port/can/kvaser_id", std::int32_t(3));
    set("port/can/pcan_id", std::int32_t(5));
    for (const char* type : {"PCAN", "TandrixCAN", "KvaserCAN", "orvCAN_UDP"})
    {
        SCOPED_TRACE(type);
        set("port/selected_type", type);
        auto factory = std::dynamic_pointer_cast<orvocom::comms::CanPortFactory>(
            PortChooser(settings, maker).createFactory());
        ASSERT_NE(nullptr, factory);
        EXPECT_EQ(250000u, factory->canSettings().bitRate);
        EXPECT_EQ(0x7E8u, factory->canSettings().rxId.value());
        EXPECT_EQ(0x7E0u, factory->canSettings().txId.value());
        EXPECT_EQ(nullptr, factory->createPort()) << "the maker yields no port";
        EXPECT_EQ(orvo::CanPortType::Kvaser, made.type);
        EXPECT_EQ(3, made.dev);
    }
    EXPECT_EQ(4, calls);

    set("port/can/type", "Ethernet");
    EXPECT_EQ(0, PortChooser(settings).canPortId().dev) << "not a CAN interface";
    set("port/selected_type", "PCAN");
    auto unmade = PortChooser(settings).createFactory();
    ASSERT_NE(nullptr, unmade);
    EXPECT_EQ(nullptr, std::static_pointer_cast<orvocom::OrvoCommsFactory>(unmade)->createPort())
        << "no CAN interface can be made";
}

} // namespace

namespace {

TEST_F(PortChooserTest, WithoutAMakerTheClassLibraryPortsAreMade)
{
    const orvocom::comms::CanUdpEndpoint defaults = PortChooser(settings).canUdpEndpoint();
    EXPECT_EQ("localhost", defaults.remoteHost);
    EXPECT_EQ(26384, defaults.remotePort);
    EXPECT_EQ(0, defaults.localPort);
    set("port/orvcanudp/remote_host", "127.0.0.1");
    set("port/orvcanudp/remote_port", orvo::Variant(std::uint32_t(40000)));
    set("port/orvcanudp/local_port", orvo::Variant(std::uint32_t(70000)));
    const orvocom::comms::CanUdpEndpoint udp = PortChooser(settings).canUdpEndpoint();
    EXPECT_EQ("127.0.0.1", udp.remoteHost);
    EXPECT_EQ(40000, udp.remotePort);
    EXPECT_EQ(0, udp.localPort) << "out of range";

    set("port/selected_type", "PCAN");
    for (const char* kind : {"PCAN", "KvaserCAN", "TandrixCAN", "orvCAN_UDP"}) {
        SCOPED_TRACE(kind);
        set("port/can/type", kind);
        auto factory = std::dynamic_pointer_cast<orvocom::OrvoCommsFactory>(PortChooser(settings).createFactory());
        ASSERT_NE(nullptr, factory);
        EXPECT_NE(nullptr, factory->createPort());
    }
}

} // namespace
