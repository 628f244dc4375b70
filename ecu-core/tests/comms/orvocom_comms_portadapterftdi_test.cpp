#include "orvocom/comms/orvocom_comms_portadapterftdi.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvocom/comms/orvocom_comms_ftdiportfactory.h"
#include "orvocom_test_fakeftdi.h"

namespace {

using S = orvo::SerialPortBase;
using Bytes = std::vector<std::uint8_t>;

S::Settings lineRecord()
{
    S::Settings s;
    s.baudRate = 115200;
    s.parity = S::ParityOdd;
    s.readTimeoutConstantMs = 150;
    s.writeTimeoutConstantMs = 2000;
    return s;
}

class PortAdapterFtdiTest : public ::testing::Test
{
protected:
    PortAdapterFtdiTest() : adapter("FT42", lineRecord(), library)
    {
        library.addDevice("FT17");
        library.addDevice("FT42");
    }

    orvocom::test::FakeFtdiLibrary library;
    orvocom::comms::PortAdapterFtdi adapter;
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(PortAdapterFtdiTest, OpensTheDeviceWithItsSerialNumberByIndex)
{
    EXPECT_EQ(0u, adapter.open());
    EXPECT_EQ((std::vector<int>{1}), library.opened);
    EXPECT_TRUE(library.adapter.open);
    EXPECT_EQ(115200u, library.adapter.baudRate);

    library.adapter.rx = {1, 2, 3};
    Bytes reply;
    EXPECT_EQ(0u, adapter.readAppend(reply, 3, always));
    EXPECT_EQ((Bytes{1, 2, 3}), reply);
    char buf[2];
    unsigned got = 0;
    EXPECT_EQ(0x4002000u, adapter.read(buf, 2, &got, always));
    EXPECT_EQ(0u, adapter.close());
    EXPECT_FALSE(library.adapter.open);
}

TEST_F(PortAdapterFtdiTest, NoDeviceWithTheSerialNumberGivesInvalidPortWithoutOpening)
{
    orvocom::comms::PortAdapterFtdi other("FT99", lineRecord(), library);
    EXPECT_EQ(2u, other.open());
    EXPECT_TRUE(library.opened.empty());

    library.listStatus = orvo::platform::FtdiIoError;
    EXPECT_EQ(2u, adapter.open()) << "a list that cannot be read finds nothing";
    EXPECT_TRUE(library.opened.empty());

    library.listStatus = 0;
    S::Settings noBaud = lineRecord();
    noBaud.baudRate = 0;
    orvocom::comms::PortAdapterFtdi unset("FT42", noBaud, library);
    EXPECT_EQ(3u, unset.open());
}

TEST_F(PortAdapterFtdiTest, StaleInputIsDiscardedBeforeEveryWrite)
{
    ASSERT_EQ(0u, adapter.open());
    const int purgesAfterOpen = library.adapter.purges;
    EXPECT_EQ(0u, adapter.writeAll({7, 8}));
    EXPECT_EQ(purgesAfterOpen, library.adapter.purges) << "nothing waiting, nothing purged";

    library.adapter.rx = {0xEE, 0xEE};
    unsigned written = 0;
    EXPECT_EQ(0u, adapter.write("\x09", 1, &written));
    EXPECT_TRUE(library.adapter.rx.empty());
    library.adapter.rx = {0xEE};
    EXPECT_EQ(0u, adapter.writeAll({10}));
    EXPECT_TRUE(library.adapter.rx.empty());
    EXPECT_EQ(std::string("\x07\x08\x09\x0A"), library.adapter.tx);
}

TEST_F(PortAdapterFtdiTest, FailedReopensHandTheIdsOverOnTheThirdAndEveryTwentiethAfter)
{
    ASSERT_EQ(0u, adapter.open()) << "the ids are read from the adapter at open";
    library.nodes.clear();
    std::vector<int> handedOverAt;
    for (int failure = 1; failure <= 25; ++failure)
    {
        const std::size_t before = library.registered.size();
        EXPECT_EQ(2u, adapter.reopen());
        if (library.registered.size() != before)
            handedOverAt.push_back(failure);
    }
    EXPECT_EQ((std::vector<int>{3, 23}), handedOverAt);
    EXPECT_EQ(std::make_pair(0x0403u, 0x6001u), library.registered.front());

    library.addDevice("FT42");
    EXPECT_EQ(0u, adapter.reopen());
    library.nodes.clear();
    library.registered.clear();
    for (int failure = 1; failure <= 3; ++failure)
        adapter.reopen();
    EXPECT_EQ(1u, library.registered.size()) << "a success starts the count again";
}

TEST_F(PortAdapterFtdiTest, PresenceAsksTheDeviceAndRetriesOnceAfterHandingOverTheIds)
{
    EXPECT_FALSE(adapter.isAvailable()) << "closed";
    EXPECT_TRUE(library.registered.empty()) << "no ids known before the first open";

    ASSERT_EQ(0u, adapter.open());
    EXPECT_TRUE(adapter.isAvailable());
    EXPECT_TRUE(library.registered.empty());

    library.adapter.responding = false;
    EXPECT_FALSE(adapter.isAvailable());
    EXPECT_EQ(1u, library.registered.size());

    library.answerAfterRegistration = true;
    EXPECT_TRUE(adapter.isAvailable());
    EXPECT_EQ(2u, library.registered.size());
}

TEST_F(PortAdapterFtdiTest, AnswersTheQueriesOfASerialLine)
{
    EXPECT_FALSE(adapter.usesSmallBlocks());
    EXPECT_FALSE(adapter.isPacketLink());
    EXPECT_FALSE(adapter.isHidLink());
    EXPECT_EQ(0u, adapter.reportLength());
    EXPECT_EQ(orvo::String("FTDI"), adapter.getNamePrefix());
    EXPECT_EQ(4, adapter.portType());
    EXPECT_EQ(0u, adapter.packetSize());
    EXPECT_EQ(10, adapter.ftdiPort().protocolTag);
    adapter.setProtocolTag(19);
    EXPECT_EQ(19, adapter.ftdiPort().protocolTag);

    ASSERT_EQ(0u, adapter.open());
    adapter.setBaudRate(1000000);
    EXPECT_EQ(1000000u, adapter.baudRate());
    EXPECT_EQ(1000000u, library.adapter.baudRate) << "applied to the open device";
    adapter.setTimeout(75);
    EXPECT_EQ(75u, adapter.timeout());
    EXPECT_EQ(75u, adapter.ftdiPort().settings().readTimeoutConstantMs);
}

TEST(FtdiPortFactory, MakesAnAdapterOverTheRecordThatFindsNoDeviceHere)
{
    orvocom::CommsSettings settings;
    settings.baudRate = 500000;
    auto factory = std::make_shared<orvocom::comms::FtdiPortFactory>(settings, "NO-SUCH-FTDI");
    std::unique_ptr<orvocom::comms::Port> port = factory->createPort();
    auto* ftdi = dynamic_cast<orvocom::comms::PortAdapterFtdi*>(port.get());
    ASSERT_NE(nullptr, ftdi);
    EXPECT_EQ(factory->portSettings(), ftdi->settings());
    EXPECT_EQ(2u, port->open());
    EXPECT_FALSE(port->isAvailable());
}

} // namespace
