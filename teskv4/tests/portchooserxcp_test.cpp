#include <gtest/gtest.h>

#include "orvo/orvo_settings.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_datalistenertable.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/xcp/orvocom_xcpcomms.h"
#include "orvocom/xcp/orvocom_xcpcommsfactory.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcptransport.h"
#include "orvocom/xcp/orvocom_xcptransportcan.h"
#include "orvocom/xcp/orvocom_xcptransportethernet.h"
#include "orvocom_test_nativeecu.h"
#include "teskv4/portchooser.h"
#include "xcp/orvocom_test_xcpslave.h"

namespace {

class PortChooserXcpTest : public ::testing::Test
{
protected:
    void set(const char* key, const orvo::Variant& value) { settings.setValueForKey(key, value); }
    std::shared_ptr<orvocom::XcpCommsFactory> xcp(PortChooser::CanPortMaker maker = {})
    {
        return std::dynamic_pointer_cast<orvocom::XcpCommsFactory>(PortChooser(settings, maker).createXcpFactory());
    }

    orvo::Settings settings;
};

TEST_F(PortChooserXcpTest, DefaultsOfEachLink)
{
    const PortChooser chooser(settings);
    const orvocom::XcpCanSettings can = chooser.xcpCanSettings();
    EXPECT_EQ(500000u, can.bitRate);
    EXPECT_EQ(0x200u, can.hostId.value());
    EXPECT_EQ(0x300u, can.clientId.value());
    EXPECT_EQ(0x100u, can.broadcastId.value());
    EXPECT_TRUE(can.padFrames);
    EXPECT_FALSE(can.clientBlockMode);
    EXPECT_FALSE(can.incrementalCanId);
    EXPECT_EQ(0, can.channel);
    for (const orvocom::XcpEthernetSettings& ip : {chooser.xcpTcpSettings(), chooser.xcpUdpSettings()})
    {
        EXPECT_TRUE(ip.host.empty());
        EXPECT_EQ(0, ip.remotePort);
        EXPECT_EQ(0, ip.localPort);
        EXPECT_FALSE(ip.clientBlockMode);
    }
    EXPECT_TRUE(chooser.seedKeyFolder().empty());
}

TEST_F(PortChooserXcpTest, SettingsInFactoryOfTheRightKindOut)
{
    set("port/xcp/tcp/host", "10.0.0.7");
    set("port/xcp/tcp/port", std::int32_t(5555));
    set("port/xcp/tcp/client_block_mode", true);
    set("port/xcp/udp/host", "10.0.0.8");
    set("port/xcp/udp/port", std::uint32_t(5556));
    set("port/xcp/can/bitrate", std::uint32_t(250000));
    set("port/xcp/can/host_id", std::uint32_t(0x20000123));
    set("port/xcp/can/client_id", std::uint32_t(0x7E8));
    set("port/xcp/can/broadcast_id", std::uint32_t(0x7DF));
    set("port/xcp/can/client_block_mode", true);
    set("port/xcp/can/block_mode_incremental_can_id", true);
    set("port/xcp/can/pcan_id", std::int32_t(2));
    set("port/xcp/can/kvaser_id", std::int32_t(4));
    set("port/xcp/can/tandrix_id", std::int32_t(6));
    set("port/can/kvaser_id", std::int32_t(9));

    struct Case
    {
        const char* selected;
        const char* canType; // nullptr: key absent
        bool built;
        bool ethernet;
        orvo::CanPortType port;
        int channel;
    };
    const Case cases[] = {
        {"XcpTCP", nullptr, true, true, {}, 0},
        {"XcpUDP", nullptr, true, true, {}, 0},
        {"XcpCAN", "PCAN", true, false, orvo::CanPortType::PCan, 2},
        {"XcpCAN", "KvaserCAN", true, false, orvo::CanPortType::Kvaser, 4},
        {"XcpCAN", "TandrixCAN", true, false, orvo::CanPortType::Tandrix, 6},
        {"XcpCAN", "orvCAN_UDP", true, false, orvo::CanPortType::Udp, 0},
        {"XcpCAN", nullptr, false, false, {}, 0},
        {"XcpCAN", "DebugCAN", false, false, {}, 0},
        {"XcpCAN", "pcan", false, false, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.selected) + " / " + (c.canType ? c.canType : "no CAN type"));
        set("port/selected_type", c.selected);
        if (c.canType)
            set("port/xcp/can/type", c.canType);
        else
            settings.clearValueForKey("port/xcp/can/type");
        orvo::CanPortID made;
        bool madePort = false;
        auto factory = xcp([&](const orvo::CanPortID& id) {
            made = id;
            madePort = true;
            return orvo::RefCountedGuardedPtr<orvo::CanPort>();
        });
        ASSERT_EQ(c.built, factory != nullptr);
        EXPECT_EQ(nullptr, makeCommsFactory(settings)) << "no native port for an XCP kind";
        if (!factory)
            continue;
        EXPECT_EQ(PortChooser::portTypeFromText(c.selected), factory->settings().portType);
        const PortChooser chooser(settings);
        if (c.ethernet)
        {
            auto transport = factory->createTransport(nullptr);
            ASSERT_NE(nullptr, transport);
            EXPECT_TRUE(transport->isEthernet());
            const bool tcp = std::string(c.selected) == "XcpTCP";
            EXPECT_EQ(tcp, dynamic_cast<orvocom::XcpTransportTcp*>(transport.get()) != nullptr);
            const orvocom::XcpEthernetSettings ip = tcp ? chooser.xcpTcpSettings() : chooser.xcpUdpSettings();
            EXPECT_EQ(tcp ? "10.0.0.7" : "10.0.0.8", ip.host);
            EXPECT_EQ(tcp ? 5555 : 5556, ip.remotePort);
            EXPECT_EQ(tcp, ip.clientBlockMode);
            EXPECT_FALSE(madePort);
            continue;
        }
        EXPECT_EQ(nullptr, factory->createTransport(nullptr)) << "the maker yields no port";
        ASSERT_TRUE(madePort);
        EXPECT_EQ(c.port, made.type);
        EXPECT_EQ(c.channel, made.dev) << "the XCP channel key, never the native one";
        const orvocom::XcpCanSettings can = chooser.xcpCanSettings();
        EXPECT_EQ(250000u, can.bitRate);
        EXPECT_EQ(0x20000123u, can.hostId.value());
        EXPECT_TRUE(can.hostId.isExtended());
        EXPECT_EQ(0x7E8u, can.clientId.value());
        EXPECT_EQ(0x7DFu, can.broadcastId.value());
        EXPECT_TRUE(can.clientBlockMode);
        EXPECT_TRUE(can.incrementalCanId);
        EXPECT_EQ(c.channel, can.channel);
    }
}

TEST_F(PortChooserXcpTest, PortNumbersOutOfRangeGiveZero)
{
    set("port/xcp/tcp/port", std::int32_t(-1));
    set("port/xcp/udp/port", std::uint32_t(70000));
    EXPECT_EQ(0, PortChooser(settings).xcpTcpSettings().remotePort);
    EXPECT_EQ(0, PortChooser(settings).xcpUdpSettings().remotePort);
}

TEST_F(PortChooserXcpTest, SeedAndKeyLibrariesComeOnlyFromAnAbsoluteFolder)
{
    orvo::RefCountedGuardedPtr<orvocom::Kiv> kiv(new orvocom::Kiv);
    kiv->xcp.seedAndKeyLibraries = {orvo::String("unlock.so")};
    set("port/selected_type", "XcpTCP");

    struct Case
    {
        const char* folder;
        std::string expected;
    };
    const Case cases[] = {
        {"/opt/keys", "/opt/keys"},
        {"keys", ""},
        {"./keys", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        set("port/xcp/seed_key_folder", c.folder);
        EXPECT_EQ(c.expected, PortChooser(settings).seedKeyFolder());
        auto factory = xcp();
        ASSERT_NE(nullptr, factory);
        const orvocom::XcpSettings session = factory->sessionSettings(kiv.get());
        EXPECT_EQ(c.expected, session.flashLibraryFolder);
        EXPECT_EQ(!c.expected.empty(), bool(session.seedAndKey)) << "no folder, no library";
    }
}

// The settings alone lead the engine to the test slave on loopback.
TEST_F(PortChooserXcpTest, FactoryFromSettingsConnectsToTheSlave)
{
    using Kind = orvocom::test::XcpSlaveServer::Kind;
    // Completions are handed over by the pump below, not by a GUI event loop.
    struct DirectDispatch
    {
        bool was = orvocom::CommsApi::isDirectDispatch();
        DirectDispatch() { orvocom::CommsApi::setDirectDispatch(true); }
        ~DirectDispatch() { orvocom::CommsApi::setDirectDispatch(was); }
    } direct;
    struct Case
    {
        const char* name;
        Kind kind;
    };
    for (const Case& c : {Case{"TCP", Kind::Tcp}, Case{"UDP", Kind::Udp}, Case{"CAN over UDP", Kind::CanUdp}})
    {
        SCOPED_TRACE(c.name);
        orvocom::test::XcpSlave slave;
        orvocom::test::XcpSlaveServer server(slave, c.kind);
        orvo::Settings s;
        const std::uint32_t port = server.port();
        switch (c.kind)
        {
        case Kind::Tcp:
            s.setValueForKey("port/selected_type", orvo::Variant("XcpTCP"));
            s.setValueForKey("port/xcp/tcp/host", orvo::Variant("127.0.0.1"));
            s.setValueForKey("port/xcp/tcp/port", orvo::Variant(std::int32_t(port)));
            break;
        case Kind::Udp:
            s.setValueForKey("port/selected_type", orvo::Variant("XcpUDP"));
            s.setValueForKey("port/xcp/udp/host", orvo::Variant("127.0.0.1"));
            s.setValueForKey("port/xcp/udp/port", orvo::Variant(port));
            break;
        case Kind::CanUdp:
            s.setValueForKey("port/selected_type", orvo::Variant("XcpCAN"));
            s.setValueForKey("port/xcp/can/type", orvo::Variant("orvCAN_UDP"));
            s.setValueForKey("port/orvcanudp/remote_host", orvo::Variant("127.0.0.1"));
            s.setValueForKey("port/orvcanudp/remote_port", orvo::Variant(port));
            break;
        }
        auto factory = std::dynamic_pointer_cast<orvocom::XcpCommsFactory>(PortChooser(s).createXcpFactory());
        ASSERT_NE(nullptr, factory);

        orvocom::test::RecordingMediator mediator;
        orvocom::DataListenerTable listeners;
        orvocom::CommsParameters parameters;
        parameters.mediator = &mediator;
        parameters.dataListeners = &listeners;
        orvocom::XcpComms engine(parameters, factory);
        ASSERT_EQ(0u, engine.connect());
        const std::uint64_t id = mediator.sequence;
        ASSERT_TRUE(orvocom::test::pumpUntil(engine, [&] { return mediator.finished.count(id) != 0; }));
        EXPECT_EQ(0u, mediator.finished[id]);
        EXPECT_FALSE(slave.received().empty());
    }
}

} // namespace
