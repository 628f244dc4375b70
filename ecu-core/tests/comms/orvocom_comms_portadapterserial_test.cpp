#include "orvocom/comms/orvocom_comms_portadapterserial.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_test_ptydevice.h"
#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/comms/orvocom_comms_serialportfactory.h"

namespace {

namespace fs = std::filesystem;
using S = orvo::SerialPortBase;
using Bytes = std::vector<std::uint8_t>;

// The adapter opens the terminal end of a pseudo-terminal through a link; the test plays the
// device. Pseudo-terminals keep no parity, so transfers use a record without it.
class PortAdapterSerialPty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(link.empty());
        record.baudRate = 115200;
        record.parity = S::ParityNone;
        record.readTimeoutConstantMs = 50;
        record.readTimeoutPerByteMs = 0;
    }
    void send(const std::string& bytes)
    {
        pty.send(bytes);
    }
    std::string receive(std::size_t count)
    {
        return pty.receive(count);
    }

    orvo::test::PtyDevice pty{"ttyECU0"};
    const std::string& link = pty.link();
    const fs::path& dir = pty.dir();
    S::Settings record;
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(PortAdapterSerialPty, CarriesBytesBothWaysAndTranslatesShortReads)
{
    orvocom::comms::PortAdapterSerial adapter(orvo::FromUtf8(link), record);
    ASSERT_EQ(0u, adapter.open());

    EXPECT_EQ(0u, adapter.writeAll({'a', 'b', 'c'}));
    EXPECT_EQ("abc", receive(3));
    unsigned written = 0;
    EXPECT_EQ(0u, adapter.write("de", 2, &written));
    EXPECT_EQ(2u, written);
    EXPECT_EQ("de", receive(2));

    send("xyz");
    ASSERT_TRUE(pty.arrived(3));
    Bytes reply{'>'};
    EXPECT_EQ(0u, adapter.readAppend(reply, 3, always));
    EXPECT_EQ((Bytes{'>', 'x', 'y', 'z'}), reply);

    char buf[4] = {};
    unsigned got = 0;
    send("q");
    ASSERT_TRUE(pty.arrived(1));
    EXPECT_EQ(0x4006000u, adapter.read(buf, 4, &got, always)) << "short read";
    EXPECT_EQ(0x4002000u, adapter.read(buf, 4, &got, always)) << "nothing arrived";
    EXPECT_EQ(0u, adapter.writeAll({})) << "an empty request writes nothing";

    EXPECT_EQ(0u, adapter.close());
    EXPECT_EQ(0u, adapter.close()) << "harmless when closed";
    EXPECT_EQ(2u, adapter.read(buf, 4, &got, always));
    EXPECT_EQ(2u, adapter.write("x", 1, &written));
    EXPECT_EQ(0u, adapter.reopen());
}

TEST_F(PortAdapterSerialPty, OpenFailuresAreTranslated)
{
    S::Settings noBaud = record;
    noBaud.baudRate = 0;
    S::Settings odd = record;
    odd.parity = S::ParityOdd;
    struct Case
    {
        const char* name;
        std::string device;
        S::Settings settings;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"no such device", (dir / "missing").string(), record, 2},
        {"baud rate 0", link, noBaud, 3},
        {"parity the device cannot keep", link, odd, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        orvocom::comms::PortAdapterSerial adapter(orvo::FromUtf8(c.device), c.settings);
        EXPECT_EQ(c.expected, adapter.open());
    }

    orvocom::comms::PortAdapterSerial holder(orvo::FromUtf8(link), record);
    ASSERT_EQ(0u, holder.open());
    orvocom::comms::PortAdapterSerial second(orvo::FromUtf8(link), record);
    EXPECT_EQ(4u, second.open()) << "held by another adapter";
}

TEST_F(PortAdapterSerialPty, AvailableWhileTheSystemListsIt)
{
    std::vector<orvo::SerialEnum::PortEntry> listed{{"/dev/ttyS0", "ttyS0"}, {orvo::FromUtf8(link), "ECU cable"}};
    orvocom::comms::PortAdapterSerial adapter(orvo::FromUtf8(link), record, [&] { return listed; });
    EXPECT_TRUE(adapter.isAvailable());
    listed.pop_back();
    EXPECT_FALSE(adapter.isAvailable());

    const auto unreadable = []() -> std::vector<orvo::SerialEnum::PortEntry> {
        throw orvo::SerialEnumException("Can't get create device information set.");
    };
    orvocom::comms::PortAdapterSerial failing(orvo::FromUtf8(link), record, unreadable);
    EXPECT_FALSE(failing.isAvailable());
    orvocom::comms::PortAdapterSerial missing(orvo::FromUtf8((dir / "missing").string()), record);
    EXPECT_FALSE(missing.isAvailable()) << "not among the system's ports";
}

TEST_F(PortAdapterSerialPty, TimeoutAndBaudRateReachTheRecordAndTheOpenPort)
{
    orvocom::comms::PortAdapterSerial adapter(orvo::FromUtf8(link), record);
    ASSERT_EQ(0u, adapter.open());
    adapter.setTimeout(20);
    EXPECT_EQ(20u, adapter.timeout());
    EXPECT_EQ(20u, adapter.serialPort().settings().readTimeoutConstantMs);

    adapter.setBaudRate(57600);
    EXPECT_EQ(57600u, adapter.baudRate());
    EXPECT_EQ(57600u, adapter.serialPort().settings().baudRate);

    adapter.close();
    EXPECT_EQ(0u, adapter.open()) << "reopening keeps the changed record";
    EXPECT_EQ(57600u, adapter.serialPort().settings().baudRate);
    EXPECT_EQ(20u, adapter.serialPort().settings().readTimeoutConstantMs);
}

TEST(PortAdapterSerial, AnswersTheQueriesOfASerialLine)
{
    S::Settings record;
    record.baudRate = 19200;
    orvocom::comms::PortAdapterSerial adapter("/dev/ttyS99", record);
    EXPECT_FALSE(adapter.usesSmallBlocks());
    EXPECT_FALSE(adapter.isPacketLink());
    EXPECT_FALSE(adapter.isHidLink());
    EXPECT_EQ(0u, adapter.reportLength());
    EXPECT_EQ(19200u, adapter.baudRate());
    EXPECT_EQ(orvo::String("COM"), adapter.getNamePrefix());
    EXPECT_EQ(0, adapter.portType());
    EXPECT_EQ(0u, adapter.packetSize());
    EXPECT_EQ(10, adapter.serialPort().protocolTag);
    adapter.setProtocolTag(19);
    EXPECT_EQ(19, adapter.serialPort().protocolTag);
}

TEST(SerialPortFactory, HoldsTheRecordOfTheLineAndMakesClosedAdapters)
{
    orvocom::CommsSettings settings;
    settings.baudRate = 38400;
    auto factory = std::make_shared<orvocom::comms::SerialPortFactory>(settings, "COM3");
    const S::Settings& r = factory->portSettings();
    EXPECT_EQ(38400u, r.baudRate);
    EXPECT_EQ(S::DataBits8, r.dataBits);
    EXPECT_EQ(S::ParityOdd, r.parity);
    EXPECT_EQ(S::StopBitsOne, r.stopBits);
    EXPECT_EQ(S::FlowNone, r.flowControl);
    EXPECT_EQ(150u, r.readTimeoutConstantMs);
    EXPECT_EQ(10u, r.readTimeoutPerByteMs);
    EXPECT_EQ(40u, r.writeTimeoutConstantMs);
    EXPECT_EQ(3u, r.writeTimeoutPerByteMs);
    EXPECT_TRUE(r.pulseRtsAfterWrite);
    factory->setPulseRts(false);
    EXPECT_FALSE(factory->portSettings().pulseRtsAfterWrite);

    std::unique_ptr<orvocom::comms::Port> port = factory->createPort();
    auto* serial = dynamic_cast<orvocom::comms::PortAdapterSerial*>(port.get());
    ASSERT_NE(nullptr, serial);
    EXPECT_EQ(factory->portSettings(), serial->settings());
    EXPECT_FALSE(serial->serialPort().isOpen());
    EXPECT_NE(port.get(), factory->createPort().get()) << "a fresh adapter at every connect";
}

TEST(SerialPortFactory, EngineKeepsTheFactoryAlive)
{
    orvocom::CommsSettings settings;
    settings.baudRate = 9600;
    auto factory = std::make_shared<orvocom::comms::SerialPortFactory>(settings, "COM1");
    std::unique_ptr<orvocom::Comms> engine = factory->createComms(orvocom::CommsParameters{});
    auto* native = dynamic_cast<orvocom::comms::OrvoComms*>(engine.get());
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(factory.get(), native->factory().get());

    std::weak_ptr<orvocom::comms::SerialPortFactory> watch = factory;
    factory.reset();
    EXPECT_FALSE(watch.expired());
    engine.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
