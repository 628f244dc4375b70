#include "orvocom/comms/orvocom_comms_portadapterorvsb.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo_test_recordingsink.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_orvcap_sink.h"
#include "orvo_test_fakeorvsbbox.h"
#include "orvocom/comms/orvocom_comms_orvsbportfactory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using orvo::test::FakeOrvSBBox;

using FakeSource = orvo::test::FakeOrvSBSource;

class PortAdapterOrvSBTest : public ::testing::Test
{
protected:
    PortAdapterOrvSBTest()
    {
        box = source->add("A1");
        record = orvo::OrvSBPort::defaultSettings();
        record.readTimeoutConstantMs = 20;
        record.readTimeoutPerByteMs = 0;
    }
    std::unique_ptr<orvocom::comms::PortAdapterOrvSB> adapter(const char* serial)
    {
        return std::make_unique<orvocom::comms::PortAdapterOrvSB>(serial, record, registry,
                                                                 [this] { return source->serials(); });
    }

    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    std::shared_ptr<FakeOrvSBBox> box;
    orvo::OrvSBPortRegistry registry{source};
    orvo::SerialPortBase::Settings record;
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(PortAdapterOrvSBTest, OpensTheSharedPortAndCarriesTheSerialLink)
{
    auto a = adapter("A1");
    auto b = adapter("A1");
    ASSERT_EQ(0u, a->open());
    ASSERT_EQ(0u, b->open());
    ASSERT_TRUE(a->port());
    EXPECT_EQ(a->port().get(), b->port().get()) << "one port per box";
    EXPECT_EQ(10, a->port()->protocolTag);

    EXPECT_EQ(0u, a->writeAll({'h', 'i'}));
    EXPECT_EQ("hi", box->serialData());
    box->pushSerial({{0, 'o'}, {0, 'k'}});
    Bytes reply;
    EXPECT_EQ(0u, a->readAppend(reply, 2, always));
    EXPECT_EQ((Bytes{'o', 'k'}), reply);
    char buf[2];
    unsigned got = 0;
    EXPECT_EQ(0x4002000u, a->read(buf, 2, &got, always));
}

TEST_F(PortAdapterOrvSBTest, OpenFailuresAreTranslated)
{
    EXPECT_EQ(2u, adapter("B2")->open()) << "no such box";
    record.baudRate = 4800;
    EXPECT_EQ(3u, adapter("A1")->open()) << "a rate the box cannot make";
    EXPECT_EQ(0u, registry.size());
}

TEST_F(PortAdapterOrvSBTest, CloseLetsTheRegistryReleaseThePort)
{
    auto a = adapter("A1");
    ASSERT_EQ(0u, a->open());
    orvo::GuardedPtr<orvo::OrvSBPort> watch(a->port().get());
    EXPECT_EQ(0u, a->close());
    EXPECT_FALSE(a->port());
    registry.purgeUnused(); // a released port lives until the second purge
    EXPECT_FALSE(watch);

    char byte = 0;
    unsigned got = 9;
    EXPECT_EQ(2u, a->read(&byte, 1, &got, always));
    EXPECT_EQ(0u, got);
    EXPECT_EQ(2u, a->write(&byte, 1, &got));
    EXPECT_EQ(2u, a->writeAll({1}));
    a->purgeAndDrain(5000, false, always); // nothing to drain, no wait
    a->setProtocolTag(19);
}

TEST_F(PortAdapterOrvSBTest, SinkKeptAcrossOpensAndSettingsReachTheLivePort)
{
    auto a = adapter("A1");
    auto sink = std::make_shared<orvo::test::RecordingSink>();
    a->setCaptureSink(sink);
    a->setTimeout(35);
    a->setBaudRate(57600);
    ASSERT_EQ(0u, a->open());
    EXPECT_EQ(35u, a->timeout());
    ASSERT_EQ(0u, a->writeAll({'x'}));
    EXPECT_GE(int(sink->events().size()), 1) << "the sink set before the open traces the port";
    EXPECT_EQ(57600u, a->port()->settings().baudRate);
    a->setBaudRate(19200);
    EXPECT_EQ(19200u, a->baudRate());
    EXPECT_EQ(19200u, a->port()->settings().baudRate);
    a->setProtocolTag(19);
    EXPECT_EQ(19, a->port()->protocolTag);
    ASSERT_EQ(0u, a->reopen());
    EXPECT_EQ(10, a->port()->protocolTag) << "set again after each open";
}

TEST_F(PortAdapterOrvSBTest, AvailableWhileTheSystemListsTheBox)
{
    auto a = adapter("A1");
    EXPECT_TRUE(a->isAvailable());
    source->boxes.clear();
    EXPECT_FALSE(a->isAvailable());
    orvocom::comms::PortAdapterOrvSB failing("A1", record, registry, []() -> std::vector<orvo::String> {
        throw orvo::Exception("no HID");
    });
    EXPECT_FALSE(failing.isAvailable());
}

TEST_F(PortAdapterOrvSBTest, AnswersTheQueriesOfASerialLine)
{
    auto a = adapter("A1");
    EXPECT_FALSE(a->usesSmallBlocks());
    EXPECT_FALSE(a->isPacketLink());
    EXPECT_FALSE(a->isHidLink());
    EXPECT_EQ(0u, a->reportLength());
    EXPECT_EQ(38400u, a->baudRate());
    EXPECT_EQ(orvo::String("COM"), a->getNamePrefix());
    EXPECT_EQ(1, a->portType());
    EXPECT_EQ(0u, a->packetSize());
}

TEST(OrvSBPortFactory, MakesAnAdapterThatFindsNoBoxHere)
{
    orvocom::CommsSettings settings;
    settings.baudRate = 38400;
    auto factory = std::make_shared<orvocom::comms::OrvSBPortFactory>(settings, "99999");
    std::unique_ptr<orvocom::comms::Port> port = factory->createPort();
    auto* orvsb = dynamic_cast<orvocom::comms::PortAdapterOrvSB*>(port.get());
    ASSERT_NE(nullptr, orvsb);
    EXPECT_EQ(factory->portSettings(), orvsb->settings());
    EXPECT_EQ(2u, port->open());
    EXPECT_FALSE(port->isAvailable());
}

} // namespace
