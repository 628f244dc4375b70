// The XCP building blocks below the session: packets and their builder, the CAN and Ethernet framing, the
// CAN status mapping and loading seed-and-key libraries.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "../comms/orvocom_test_fakecanport.h"
#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/xcp/orvocom_xcpcommandtables.h"
#include "orvocom/xcp/orvocom_xcpcommsfactory.h"
#include "orvocom/xcp/orvocom_xcppacket.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcprecords.h"
#include "orvocom/xcp/orvocom_xcpseedandkey.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcptransportcan.h"
#include "orvocom/xcp/orvocom_xcptransportethernet.h"

namespace {

using namespace orvocom;
using Bytes = std::vector<std::uint8_t>;

TEST(XcpPacket, CodesAndBuilder)
{
    EXPECT_EQ(XcpPacket({0xF5, 7}).cmd(), 0xF5);
    EXPECT_EQ(XcpPacket({0xC0, 0x01}).cmd(), 0xC001);
    EXPECT_EQ(XcpPacket({0xFE, 0x25}).errorCode(), 0x25);
    EXPECT_EQ(XcpPacket({0xFD, 0x05}).eventCode(), 0x05);
    EXPECT_THROW(XcpPacket().cmd(), orvo::InternalException);
    EXPECT_THROW(XcpPacket({0xFF, 0}).errorCode(), orvo::InternalException);
    EXPECT_THROW(XcpPacket({0xFE}).errorCode(), orvo::InternalException);
    EXPECT_THROW(XcpPacket({0xFF, 5}).eventCode(), orvo::InternalException);

    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "Motorola" : "Intel");
        XcpPacket p;
        XcpPacketBuilder(p, 8, big).byte(0xF6).zeros(2).byte(1).dword(0x11223344);
        const Bytes expected = big ? Bytes{0xF6, 0, 0, 1, 0x11, 0x22, 0x33, 0x44} : Bytes{0xF6, 0, 0, 1, 0x44, 0x33, 0x22, 0x11};
        EXPECT_EQ(p.toVector(), expected);
        EXPECT_EQ(xcpDword(p.data() + 4, big), 0x11223344u);
        XcpPacket w;
        XcpPacketBuilder(w, 2, big).word(0x1234);
        EXPECT_EQ(xcpWord(w.data(), big), 0x1234);
    }
    XcpPacket p;
    XcpPacketBuilder b(p, 2, false);
    b.byte(1).byte(2);
    EXPECT_THROW(b.byte(3), orvo::Exception);
    XcpPacket q;
    EXPECT_THROW(XcpPacketBuilder(q, 2, false).byte(256), orvo::narrow_cast_error);
    EXPECT_THROW(XcpPacketBuilder(q, 2, false).byte(-1), orvo::narrow_cast_error);
}

TEST(XcpPacket, ErrorCodes)
{
    const std::pair<std::uint32_t, EcuError> cases[] = {
        {0x00, 32}, {0x10, 28}, {0x11, 33}, {0x12, 34}, {0x20, 16}, {0x21, 35}, {0x22, 36}, {0x23, 37},
        {0x24, 38}, {0x25, 9},  {0x26, 39}, {0x27, 40}, {0x28, 41}, {0x29, 42}, {0x2A, 43}, {0x30, 44},
        {0x31, 45}, {0x32, 46}, {0x33, 47}, {0x34, 48}, {0x35, 49}, {0x99, 45}, {0x131, 45}, {0x1225, 9}};
    for (const auto& [xcp, ecu] : cases)
        EXPECT_EQ(xcpErrorToCommsError(xcp), ecu) << std::hex << xcp;
}

TEST(XcpCommandTables, SetMtaInTheSlavesByteOrder)
{
    for (const bool big : {false, true})
    {
        XcpConnectionInfo connection;
        connection.commModeBasic = big ? 0x01 : 0x00;
        XcpPacket packet(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        buildSetMtaCommand(0x01, 0x12345678, connection, packet);
        const Bytes expected = big ? Bytes{0xF6, 0, 0, 1, 0x12, 0x34, 0x56, 0x78} : Bytes{0xF6, 0, 0, 1, 0x78, 0x56, 0x34, 0x12};
        EXPECT_EQ(expected, Bytes(packet.data(), packet.data() + packet.size())) << big;
    }
}

TEST(XcpCommandTables, NamesEveryStandardCommand)
{
    const std::pair<std::uint16_t, const char*> named[] = {
        {0xC5, "DTO_CTR_PROPERTIES"}, {0xD0, "PROGRAM"},      {0xE1, "WRITE_DAQ"},
        {0xF4, "SHORT_UPLOAD"},       {0xF6, "SET_MTA"},      {0xFD, "GET_STATUS"},
        {0xFE, "DISCONNECT"},         {0xFF, "CONNECT"},      {0xC000, "GET_VERSION"},
        {0xC001, "SET_DAQ_PACKED_MODE"}, {0xC002, "GET_DAQ_PACKED_MODE"}};
    for (const auto& [code, name] : named)
    {
        const XcpCommandInfo* info = xcpCommandInfo(code);
        ASSERT_NE(nullptr, info) << std::hex << code;
        EXPECT_EQ(code, info->code);
        EXPECT_STREQ(name, info->name);
    }
    for (std::uint16_t code = 0xC5; code <= 0xFF; ++code)
        EXPECT_NE(nullptr, xcpCommandInfo(code)) << std::hex << code;
    for (const std::uint16_t code : {0x00, 0xC0, 0xC4, 0xC003, 0xC0FF, 0xFFFF})
        EXPECT_EQ(nullptr, xcpCommandInfo(code)) << std::hex << code;
}

TEST(XcpTransportCan, StatusMapping)
{
    struct Case
    {
        std::uint32_t status;
        EcuError base;
        EcuError expected;
    };
    const Case cases[] = {
        {0, 0x4000000, 0},
        {orvo::CanQrcvEmpty, 0x4000000, 1},
        {orvo::CanBusOff, 0x2000000, 0x2000800},
        {orvo::CanOverrun, 0x4000000, 0x4001000},
        {orvo::CanXmtFull | orvo::CanBusLight, 0x2000000, 0x2000800},
        {orvo::CanNoDriver, 0, 0x02},
        {orvo::CanIllHandle, 0x4000000, 0x10000804},
        {orvo::CanResource, 0x2000000, 0x12000000},
        {orvo::CanInitialize, 0x4000000, 0x02},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xcpCanStatusToError(c.status, c.base), c.expected) << std::hex << c.status;
}

TEST(XcpTransportCan, FramesAndFiltering)
{
    auto* fake = new test::FakeCanPort;
    orvo::RefCountedGuardedPtr<orvo::CanPort> holder(fake);
    XcpCanSettings settings;
    settings.incrementalCanId = true;
    XcpTransportCAN can(holder, settings);
    ASSERT_EQ(can.open(), 0u);
    EXPECT_EQ(fake->openedAt, 500000u);

    XcpPacketSlot slot;
    slot.command = XcpPacket{0xFC, 0x01};
    EXPECT_EQ(can.write(slot), 0u);
    slot.flags = XcpPacketSlot::NoResponse;
    EXPECT_EQ(can.write(slot), 0u);
    slot.flags = 0;
    slot.canIdOffset = 2;
    EXPECT_EQ(can.write(slot), 0u);
    slot.command = XcpPacket{1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(can.write(slot), 56u);
    ASSERT_EQ(fake->written.size(), 3u);
    EXPECT_EQ(fake->written[0].length, 8);
    EXPECT_EQ(fake->written[0].id, 0x200u);
    EXPECT_EQ(fake->written[0].data[1], 0x01);
    EXPECT_EQ(fake->written[0].data[7], 0x00);
    EXPECT_EQ(fake->written[1].length, 2);
    EXPECT_EQ(fake->written[2].id, 0x202u);

    fake->deliver(test::FakeCanPort::frame(0x301, orvo::CanMsgStandard, {0xFF}));
    fake->deliver(test::FakeCanPort::frame(0x300, orvo::CanMsgStandard, {0xFF, 0x11}));
    fake->deliver(test::FakeCanPort::frame(0x301, orvo::CanMsgStandard, {0xFF, 0x22}));
    XcpReceivedPacket a;
    EXPECT_EQ(can.read(a), 1u) << "another identifier is dropped";
    XcpReceivedPacket b;
    EXPECT_EQ(can.read(b), 0u);
    EXPECT_EQ(b.bytes.toVector(), (Bytes{0xFF, 0x11}));
    XcpReceivedPacket c;
    c.acceptAnyIdentifier = true;
    EXPECT_EQ(can.read(c), 0u);
    EXPECT_EQ(c.bytes.toVector(), (Bytes{0xFF, 0x22}));
    XcpReceivedPacket d;
    d.doNotWait = true;
    EXPECT_EQ(can.read(d), 1u);
    EXPECT_EQ(fake->waits.back(), 0u);
}

TEST(XcpTransportEthernet, FrameChecks)
{
    struct Case
    {
        const char* name;
        Bytes frame;
        EcuError expected;
        Bytes packet;
    };
    const Case cases[] = {
        {"three bytes", {1, 0, 0}, 45, {}},
        {"one packet", {2, 0, 7, 0, 0xFF, 0x01}, 0, {0xFF, 0x01}},
        {"two packets in one read", {1, 0, 0, 0, 0xFF, 1, 0, 1, 0, 0xFF}, 23, {}},
        {"cut short", {4, 0, 0, 0, 0xFF}, 23, {}},
        {"header only", {0, 0, 5, 0}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XcpReceivedPacket p;
        std::string error;
        EXPECT_EQ(XcpTransportEthernet::parseFrame(c.frame.data(), long(c.frame.size()), p, error), c.expected);
        if (c.expected == 0)
            EXPECT_EQ(p.bytes.toVector(), c.packet);
        else
            EXPECT_FALSE(error.empty());
    }
    XcpReceivedPacket big;
    std::string error;
    Bytes huge(1030, 0);
    EXPECT_EQ(XcpTransportEthernet::parseFrame(huge.data(), long(huge.size()), big, error), 45u);
    EXPECT_EQ(error, "read invalid size: 1030 > 1024");
}

namespace {

// A UDP socket on a free loopback port, standing in for the slave.
int bindLoopbackPeer(sockaddr_in& sa)
{
    const int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
    sa = sockaddr_in{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(peer, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
    {
        ::close(peer);
        return -1;
    }
    socklen_t len = sizeof sa;
    ::getsockname(peer, reinterpret_cast<sockaddr*>(&sa), &len);
    return peer;
}

} // namespace

// LEN and CTR on the wire, the counter kept across a failed send, and a closed transport.
TEST(XcpTransportEthernet, UdpFramingOnLoopback)
{
    sockaddr_in sa{};
    const int peer = bindLoopbackPeer(sa);
    ASSERT_GE(peer, 0);

    XcpTransportUdp udp(XcpEthernetSettings{false, "127.0.0.1", ntohs(sa.sin_port), 0});
    XcpPacketSlot slot;
    slot.command = XcpPacket{0xFF, 0x00};
    EXPECT_EQ(udp.write(slot), 0x3000000u);
    ASSERT_EQ(udp.open(), 0u);
    EXPECT_NE(udp.boundPort(), 0);
    ASSERT_EQ(udp.write(slot), 0u);
    ASSERT_EQ(udp.write(slot), 0u);
    std::uint8_t buffer[64];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ASSERT_EQ(::recvfrom(peer, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen), 6);
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{2, 0, 0, 0, 0xFF, 0x00}));
    ASSERT_EQ(::recv(peer, buffer, sizeof buffer, 0), 6);
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{2, 0, 1, 0, 0xFF, 0x00}));

    const std::uint8_t answer[] = {3, 0, 9, 0, 0xFF, 0xAA, 0xBB};
    ::sendto(peer, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    XcpReceivedPacket p;
    EcuError r = 1;
    for (int i = 0; i < 2000 && r != 0; ++i)
        r = udp.read(p);
    ASSERT_EQ(r, 0u);
    EXPECT_EQ(p.counter, 9);
    EXPECT_EQ(p.bytes.toVector(), (Bytes{0xFF, 0xAA, 0xBB}));
    XcpReceivedPacket none;
    none.doNotWait = true;
    EXPECT_EQ(udp.read(none), 0x4000001u);
    udp.close();
    EXPECT_FALSE(udp.isOpen());
    ::close(peer);
}

// A reader spinning for its reply takes a packet that arrives during the spin, and a cancel ends
// the spin long before its time is up: the worker must not sit out a wait when told to stop.
TEST(XcpTransportEthernet, SpinningReadTakesThePacketOrTheCancel)
{
    sockaddr_in sa{};
    const int peer = bindLoopbackPeer(sa);
    ASSERT_GE(peer, 0);
    XcpTransportUdp udp(XcpEthernetSettings{false, "127.0.0.1", ntohs(sa.sin_port), 0});
    ASSERT_EQ(udp.open(), 0u);
    XcpPacketSlot slot;
    slot.command = XcpPacket{0xFF, 0x00};
    ASSERT_EQ(udp.write(slot), 0u);
    std::uint8_t buffer[64];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ASSERT_EQ(::recvfrom(peer, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen), 6);

    constexpr std::uint32_t kLongSpin = 30'000'000;
    for (const bool cancel : {false, true})
    {
        SCOPED_TRACE(cancel ? "cancel" : "packet");
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (cancel)
                udp.cancelRead();
            else
            {
                const std::uint8_t answer[] = {1, 0, 4, 0, 0xFF};
                ::sendto(peer, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
            }
        });
        XcpReceivedPacket p;
        p.spinMicros = kLongSpin;
        const auto start = std::chrono::steady_clock::now();
        const EcuError r = udp.read(p);
        const auto waited = std::chrono::steady_clock::now() - start;
        other.join();
        EXPECT_LT(waited, std::chrono::microseconds(kLongSpin / 2));
        if (cancel)
            EXPECT_EQ(r, EcuErrorRx | 1);
        else
        {
            ASSERT_EQ(r, 0u);
            EXPECT_EQ(p.counter, 4);
        }
    }
    // A cancel that came while nobody read still ends the next wait at once.
    udp.cancelRead();
    XcpReceivedPacket first;
    EXPECT_EQ(udp.read(first), EcuErrorRx | 1);
    udp.close();
    ::close(peer);
}

TEST(XcpSeedAndKey, LoadsOnlyBareNamesFromTheFolder)
{
    struct Case
    {
        const char* name;
        std::string folder;
        std::string library;
        bool loaded;
    };
    const Case cases[] = {
        {"bare name", ORVO_XCP_SEEDKEY_DIR, "xcp_test_seedkey.so", true},
        {"a description's .dll name", ORVO_XCP_SEEDKEY_DIR, "xcp_test_seedkey.dll", true},
        {"relative path", ORVO_XCP_SEEDKEY_DIR, "../seedkey/xcp_test_seedkey.so", false},
        {"absolute path", ORVO_XCP_SEEDKEY_DIR, std::string(ORVO_XCP_SEEDKEY_DIR) + "/xcp_test_seedkey.so", false},
        {"no folder configured", "", "xcp_test_seedkey.so", false},
        {"missing library", ORVO_XCP_SEEDKEY_DIR, "absent.so", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XcpSeedAndKeyDLL dll(c.folder, c.library);
        EXPECT_EQ(dll.isLoaded(), c.loaded);
        if (!c.loaded)
        {
            std::uint8_t privileges = 0;
            EXPECT_THROW(dll.getAvailablePrivileges(privileges), orvo::Exception);
            continue;
        }
        std::uint8_t privileges = 0;
        EXPECT_EQ(dll.getAvailablePrivileges(privileges), 0u);
        EXPECT_EQ(privileges, 1);
        const std::uint8_t seed[] = {1, 2, 3};
        std::uint8_t key[255] = {};
        std::uint8_t keyLength = 255;
        ASSERT_EQ(dll.computeKeyFromSeed(1, 3, seed, keyLength, key), 0u);
        EXPECT_EQ(Bytes(key, key + keyLength), (Bytes{3 ^ 0x5A, 2 ^ 0x5A, 1 ^ 0x5A}));
    }
}

TEST(XcpSettings, Translate)
{
    XcpSettings s;
    s.addressOffset = 0x100;
    s.mappings.push_back({2, 0x1000, 0x80000000, 0x100});
    struct Case
    {
        std::uint32_t address;
        std::uint32_t expected;
        std::uint16_t extension;
    };
    const Case cases[] = {{0x0F00, 0x80000000, 2}, {0x0FFF, 0x800000FF, 2}, {0x1000, 0x1100, 0}, {0x10, 0x110, 0}};
    for (const Case& c : cases)
    {
        const EcuDataRef out = s.translate(EcuDataRef{c.address, 4, 0});
        EXPECT_EQ(out.address, c.expected) << std::hex << c.address;
        EXPECT_EQ(out.addressExtension, c.extension);
        EXPECT_EQ(out.size, 4u);
    }
}

} // namespace

namespace {

// What a definition made from a description carries reaches the session's settings.
TEST(XcpSettingsFromDefinition, TimeoutsOffsetMappingsAndSeedAndKeyLibraries)
{
    using namespace orvocom;
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    kiv->timings = {100, 0, 300, 400, 500, 600, 700};
    kiv->xcp.calibrationOffset = 0x10;
    kiv->xcp.can.maxDlcRequired = false;
    kiv->xcp.seedAndKeyLibraries = {orvo::String("xcp_test_seedkey.dll"), orvo::String("absent.dll")};
    Region* flash = kiv->createRegion();
    flash->setStart(EcuDataRef{0x8000, 1, 0});
    flash->xcpSegment.addressExtension = 1;
    flash->xcpSegment.mappingSource = 0x8000;
    flash->xcpSegment.mappingDestination = 0x20000;
    flash->xcpSegment.mappingLength = 0x1000;
    kiv->createRegion()->setStart(EcuDataRef{0xA000, 1, 0});

    const XcpSettings s = XcpSettings::fromDefinition(kiv.get(), ORVO_XCP_SEEDKEY_DIR);
    EXPECT_EQ((std::array<std::uint32_t, 7>{100, 500, 300, 400, 500, 600, 700}), s.timeouts)
        << "a missing time-out keeps the default";
    EXPECT_EQ(0x10u, s.addressOffset);
    EXPECT_FALSE(s.padFrames);
    ASSERT_EQ(2u, s.mappings.size());
    const EcuDataRef moved = s.translate(EcuDataRef{0x7FF8, 4, 0});
    EXPECT_EQ(0x20008u, moved.address);
    EXPECT_EQ(1u, moved.addressExtension);
    EXPECT_EQ(0xA010u, s.translate(EcuDataRef{0xA000, 4, 0}).address) << "an empty mapping moves nothing";
    ASSERT_TRUE(s.seedAndKey);
    EXPECT_EQ(1u, s.seedAndKey().size()) << "the library that exists, from the folder";
    EXPECT_EQ(ORVO_XCP_SEEDKEY_DIR, s.flashLibraryFolder);

    EXPECT_FALSE(XcpSettings::fromDefinition(kiv.get()).seedAndKey) << "no folder, no library";
    const XcpSettings none = XcpSettings::fromDefinition(nullptr);
    EXPECT_EQ(500u, none.t1());
    EXPECT_TRUE(none.mappings.empty());

    // A factory without a settings maker of its own hands the session these settings.
    const auto factory = XcpCommsFactory::udp(CommsSettings(), XcpEthernetSettings());
    EXPECT_EQ(100u, factory->sessionSettings(kiv.get()).t1());
}

} // namespace
