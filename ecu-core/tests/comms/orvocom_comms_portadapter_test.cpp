#include "orvocom/comms/orvocom_comms_portadapter.h"
#include "orvocom/orvocom_operation.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_test_recordingsink.h"

#include "orvo/orvo_orvcap_sink.h"
#include "orvocom/comms/orvocom_comms_portproxy.h"
#include "orvocom/comms/orvocom_comms_portcustomfileistream.h"
#include "orvocom/comms/orvocom_comms_portcustomfileostream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// A simulated ECU that answers every request with its bytes reversed, when `echo` is set.
class Simulator : public orvocom::comms::PortAdapter
{
public:
    void onWritten() override
    {
        ++written;
        if (!echo)
            return;
        Bytes request;
        takeWritten(request, unsigned(m_txQueue.size()));
        supplyReadData(Bytes(request.rbegin(), request.rend()));
    }
    void onBeforeRead() override
    {
        ++beforeRead;
    }
    std::uint32_t reopen() override
    {
        return open();
    }
    bool isAvailable() override
    {
        return true;
    }
    void setTimeout(unsigned) override {}
    unsigned timeout() override
    {
        return 0;
    }
    bool usesSmallBlocks() override
    {
        return false;
    }
    bool isPacketLink() override
    {
        return false;
    }
    bool isHidLink() override
    {
        return false;
    }
    unsigned reportLength() override
    {
        return 0;
    }
    unsigned baudRate() override
    {
        return 0;
    }
    void setBaudRate(unsigned) override {}
    orvo::String getNamePrefix() override
    {
        return "SIM";
    }
    int portType() override
    {
        return orvocom::comms::PortTypeSimulator;
    }
    unsigned packetSize() override
    {
        return 0;
    }
    void setProtocolTag(std::uint16_t tag) override
    {
        m_trace.protocolTag = tag;
    }

    bool echo = false;
    std::atomic<int> written{0};
    std::atomic<int> beforeRead{0};
};

class PortAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port.setCaptureSink(sink);
    }
    Simulator port;
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(PortAdapterTest, CarriesRequestsAndRepliesWithTrace)
{
    port.echo = true;
    EXPECT_EQ(0u, port.open());
    EXPECT_EQ(0u, port.writeAll({1, 2, 3}));
    Bytes reply = {9};
    EXPECT_EQ(0u, port.readAppend(reply, 3, always));
    EXPECT_EQ((Bytes{9, 3, 2, 1}), reply);
    EXPECT_EQ(1, port.written.load());
    EXPECT_EQ(1, port.beforeRead.load());
    EXPECT_EQ(0u, port.writeAll({}));
    EXPECT_EQ(1, port.written.load());

    const auto events = sink->events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(orvo::orvcap::RecordKind::Transmitted, events[0].record.kind);
    EXPECT_EQ(10, events[0].record.tag);
    EXPECT_EQ(std::string("\x01\x02\x03"), events[0].payload);
    EXPECT_EQ(orvo::orvcap::RecordKind::Received, events[1].record.kind);
    EXPECT_EQ(std::string("\x03\x02\x01"), events[1].payload);
}

TEST_F(PortAdapterTest, ShortReadWaitsTwentyFiveMsPerByte)
{
    ASSERT_TRUE(port.supplyReadData({1, 2, 3, 4}));
    std::uint8_t buffer[10] = {};
    unsigned count = 99;
    const auto start = Clock::now();
    EXPECT_EQ(orvocom::comms::PortShortRead, port.read(buffer, 10, &count, always));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(240));
    EXPECT_EQ(4u, count);
    EXPECT_EQ(4, buffer[3]);

    Bytes none;
    EXPECT_EQ(orvocom::comms::PortTimeout, port.readAppend(none, 1, always));
    EXPECT_TRUE(none.empty());
}

TEST_F(PortAdapterTest, OverfullQueuesAreOneOverflowFlag)
{
    EXPECT_FALSE(port.supplyReadData(Bytes(5000, 7)));
    EXPECT_FALSE(port.supplyReadData(Bytes(10, 8)));
    std::uint8_t buffer[10] = {};
    unsigned count = 0;
    EXPECT_EQ(orvocom::comms::PortOverflow, port.read(buffer, 10, &count, always));
    EXPECT_EQ(10u, count);
    port.purge();
    EXPECT_TRUE(port.supplyReadData({1}));

    unsigned accepted = 0;
    EXPECT_EQ(orvocom::comms::PortOverflow, port.write(Bytes(5000, 1).data(), 5000, &accepted));
    EXPECT_EQ(4096u, accepted);
    EXPECT_EQ(orvocom::comms::PortOverflow, port.write("x", 1, &accepted));
    EXPECT_EQ(0u, accepted);
    EXPECT_EQ(1, port.written.load());

    Bytes taken;
    EXPECT_TRUE(port.takeWritten(taken, 4096));
    EXPECT_EQ(4096u, taken.size());
}

TEST_F(PortAdapterTest, TakeWrittenGivesUpAfterAboutAHundredMs)
{
    Bytes out;
    const auto start = Clock::now();
    EXPECT_FALSE(port.takeWritten(out, 2));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(95));
    EXPECT_TRUE(out.empty());

    port.writeAll({1, 2, 3});
    EXPECT_FALSE(port.takeWritten(out, 5));
    EXPECT_EQ((Bytes{1, 2, 3}), out);
    port.writeAll({4});
    port.clearWritten();
    EXPECT_FALSE(port.takeWritten(out, 1));
}

TEST_F(PortAdapterTest, BaseDefaultsAndProxyForwarding)
{
    std::string host = "keep";
    std::uint16_t number = 7;
    EXPECT_FALSE(port.getAddress(&host, &number));
    EXPECT_EQ("keep", host);
    EXPECT_EQ(7, number);
    EXPECT_EQ(1u, port.setAddress("10.0.0.1", 80));
    orvocom::Operation packet;
    EXPECT_EQ(1u, port.executeSpecial(packet, always));
    EXPECT_FALSE(port.canReadFile(orvocom::comms::FileLog));
    EXPECT_EQ(nullptr, port.openFileWriter(orvocom::comms::FileFirmware).get());

    orvocom::comms::PortProxy proxy(&port);
    port.echo = true;
    proxy.setProtocolTag(19);
    EXPECT_EQ(orvocom::comms::PortTypeSimulator, proxy.portType());
    EXPECT_EQ(orvo::String("SIM"), proxy.getNamePrefix());
    EXPECT_EQ(0u, proxy.writeAll({5, 6}));
    Bytes reply;
    EXPECT_EQ(0u, proxy.readAppend(reply, 2, always));
    EXPECT_EQ((Bytes{6, 5}), reply);
    EXPECT_EQ(19, sink->events().back().record.tag);
}

} // namespace

namespace {

// A link that fills in every hook of a packet link.
class PacketLink : public Simulator
{
public:
    void setExpectedReplyLength(unsigned length) override { expected = length; }
    bool canReadFile(int) override { return true; }
    bool canWriteFile(int) override { return true; }
    std::uint32_t executeSpecial(orvocom::Operation&, orvo::PortCanRunChecker&) override { return 0; }
    bool getAddress(std::string* host, std::uint16_t* port) override
    {
        if (host)
            *host = "10.0.0.2";
        if (port)
            *port = 99;
        return true;
    }
    std::uint32_t setAddress(const std::string&, std::uint16_t) override { return 0; }
    unsigned expected = 0;
};

// The proxy forwards the transfers and queries but keeps the interface's defaults for the hooks
// of packet links, whatever the wrapped port answers there; it never closes what it wraps.
TEST(PortProxy, ForwardsTransfersAndKeepsTheHookDefaults)
{
    PacketLink link;
    orvo::PortCanRunCheckerAlways always;
    {
        orvocom::comms::PortProxy proxy(&link);
        EXPECT_EQ(0u, proxy.open());
        link.echo = true;
        EXPECT_EQ(0u, proxy.writeAll({1, 2, 3}));
        Bytes reply;
        EXPECT_EQ(0u, proxy.readAppend(reply, 3, always));
        EXPECT_EQ((Bytes{3, 2, 1}), reply);
        EXPECT_EQ(orvo::String("SIM"), proxy.getNamePrefix());

        proxy.setExpectedReplyLength(12);
        EXPECT_EQ(0u, link.expected);
        EXPECT_FALSE(proxy.canReadFile(orvocom::comms::FileLog));
        EXPECT_FALSE(proxy.canWriteFile(orvocom::comms::FileFirmware));
        EXPECT_EQ(nullptr, proxy.openFileReader(orvocom::comms::FileLog).get());
        EXPECT_EQ(nullptr, proxy.openFileWriter(orvocom::comms::FileFirmware).get());
        orvocom::Operation packet;
        EXPECT_EQ(1u, proxy.executeSpecial(packet, always));
        std::string host = "keep";
        EXPECT_FALSE(proxy.getAddress(&host, nullptr));
        EXPECT_EQ("keep", host);
        EXPECT_EQ(1u, proxy.setAddress("10.0.0.1", 80));
    }
    // The proxy is gone; the port it wrapped still carries data.
    Bytes reply;
    EXPECT_EQ(0u, link.writeAll({7}));
    EXPECT_EQ(0u, link.readAppend(reply, 1, always));
    EXPECT_EQ((Bytes{7}), reply);
}

} // namespace
