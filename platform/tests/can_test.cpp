#include "orvo/platform/can.h"

#include <cstring>

#include <gtest/gtest.h>

#include "orvo/platform/canlib.h"
#include "orvo/platform/event.h"
#include "orvo/platform/pcanbasic.h"

namespace {

using namespace orvo::platform;

CanBusFrame frame(std::uint32_t id, bool extended, std::initializer_list<std::uint8_t> data)
{
    CanBusFrame f;
    f.id = id;
    f.extended = extended;
    f.length = std::uint8_t(data.size());
    std::copy(data.begin(), data.end(), f.data);
    return f;
}

TEST(CanBitTiming, Btr0Btr1Words)
{
    struct Case
    {
        std::uint16_t word;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {0x0014, 1000000}, {0x0016, 800000}, {0x001C, 500000}, {0x011C, 250000}, {0x031C, 125000},
        {0x432F, 100000},  {0xC34E, 95238},  {0x4B14, 83333},  {0x472F, 50000},  {0x1414, 47619},
        {0x1D14, 33333},   {0x532F, 20000},  {0x672F, 10000},  {0x7F7F, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(bitRateOfBtr0Btr1(c.word), c.rate);
    }
}

TEST(LoopbackCan, ChannelsOnOneInterfaceHearEachOtherNotThemselves)
{
    LoopbackCanBackend backend;
    backend.addInterface("vcan0");
    backend.addInterface("vcan1");
    std::unique_ptr<CanChannel> a, b, other;
    ASSERT_EQ(backend.open("vcan0", 0, a), CanResult::Ok);
    ASSERT_EQ(backend.open("vcan0", 0, b), CanResult::Ok);
    ASSERT_EQ(backend.open("vcan1", 0, other), CanResult::Ok);
    EXPECT_EQ(backend.open("can7", 0, other), CanResult::NoInterface);

    EXPECT_FALSE(isReadable(b->receiveFd()));
    ASSERT_EQ(a->write(frame(0x123, false, {1, 2})), CanResult::Ok);
    EXPECT_TRUE(isReadable(b->receiveFd()));
    CanBusFrame got;
    ASSERT_EQ(b->read(got), CanResult::Ok);
    EXPECT_EQ(got.id, 0x123u);
    EXPECT_EQ(got.length, 2);
    EXPECT_EQ(got.data[1], 2);
    EXPECT_FALSE(isReadable(b->receiveFd()));
    EXPECT_EQ(b->read(got), CanResult::Empty);
    EXPECT_EQ(a->read(got), CanResult::Empty);
    EXPECT_EQ(other->read(got), CanResult::Empty);
    EXPECT_EQ(backend.written("vcan0").size(), 1u);
}

TEST(LoopbackCan, FiltersOverrunAndBusState)
{
    LoopbackCanBackend backend;
    backend.addInterface("vcan0");
    std::unique_ptr<CanChannel> c;
    ASSERT_EQ(backend.open("vcan0", 0, c), CanResult::Ok);
    ASSERT_EQ(c->setFilter(0x100, 0x700, false), CanResult::Ok);
    backend.inject("vcan0", frame(0x123, false, {}));
    backend.inject("vcan0", frame(0x223, false, {}));
    backend.inject("vcan0", frame(0x223, true, {})); // the extended filter still passes all
    CanBusFrame got;
    ASSERT_EQ(c->read(got), CanResult::Ok);
    EXPECT_EQ(got.id, 0x123u);
    ASSERT_EQ(c->read(got), CanResult::Ok);
    EXPECT_TRUE(got.extended);
    EXPECT_EQ(c->read(got), CanResult::Empty);

    for (std::size_t i = 0; i < LoopbackCanBackend::kQueueLimit + 1; ++i)
        backend.inject("vcan0", frame(0x100, false, {}));
    CanBusStatus s;
    ASSERT_EQ(c->status(s), CanResult::Ok);
    EXPECT_TRUE(s.overrun);
    ASSERT_EQ(c->status(s), CanResult::Ok);
    EXPECT_FALSE(s.overrun);
    c->discardReceived();
    EXPECT_EQ(c->read(got), CanResult::Empty);

    backend.setBusState("vcan0", CanBusState::BusOff, 255, 0);
    EXPECT_EQ(c->write(frame(1, false, {})), CanResult::Io);
    ASSERT_EQ(c->restart(), CanResult::Ok);
    ASSERT_EQ(c->status(s), CanResult::Ok);
    EXPECT_EQ(s.state, CanBusState::Active);
    EXPECT_EQ(c->write(frame(1, false, {})), CanResult::Ok);
}

TEST(SocketCan, OpensARealInterfaceWhenTheKernelHasOne)
{
    CanBackend& backend = socketCanBackend();
    if (!backend.isAvailable())
        GTEST_SKIP() << "this kernel has no AF_CAN sockets; SocketCAN is not tested here";
    EXPECT_NE(backend.versionText().find("SocketCAN"), std::string::npos);
    std::unique_ptr<CanChannel> c;
    EXPECT_EQ(backend.open("no-such-can", 0, c), CanResult::NoInterface);
    const auto list = backend.interfaces();
    if (list.empty())
        GTEST_SKIP() << "no CAN interface is configured (ip link add vcan0 type vcan)";
    ASSERT_EQ(backend.open(list.front().name, 0, c), CanResult::Ok);
    std::unique_ptr<CanChannel> listener;
    ASSERT_EQ(backend.open(list.front().name, 0, listener), CanResult::Ok);
    if (list.front().isVirtual) {
        ASSERT_EQ(c->write(frame(0x321, true, {9})), CanResult::Ok);
        ASSERT_GE(waitForAny(std::vector<int>{listener->receiveFd()}.data(), 1, 5000), 0);
        CanBusFrame got;
        ASSERT_EQ(listener->read(got), CanResult::Ok);
        EXPECT_EQ(got.id, 0x321u);
        EXPECT_TRUE(got.extended);
    }
}

class PCanBasicLoopback : public ::testing::Test
{
protected:
    PCanBasicLoopback()
    {
        backend.addInterface("vcan0", true, 500000);
        backend.addInterface("vcan1", true, 250000);
    }
    LoopbackCanBackend backend;
    PCanBasic api{backend};
};

TEST_F(PCanBasicLoopback, HandlesMapToInterfacesInOrder)
{
    struct Case
    {
        PCanHandle handle;
        std::uint32_t condition;
        const char* name;
    };
    const Case cases[] = {
        {0x51, PCanChannelAvailable, "vcan0"},
        {0x52, PCanChannelAvailable, "vcan1"},
        {0x53, PCanChannelUnavailable, nullptr},
        {0x21, PCanChannelUnavailable, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        std::uint32_t condition = 99;
        ASSERT_EQ(api.getValue(c.handle, PCanChannelCondition, &condition, 4), PCanOk);
        EXPECT_EQ(condition, c.condition);
        char name[32] = {};
        const PCanStatus s = api.getValue(c.handle, PCanHardwareName, name, sizeof name);
        if (c.name) {
            EXPECT_EQ(s, PCanOk);
            EXPECT_STREQ(name, c.name);
        } else {
            EXPECT_EQ(s, PCanIllHw);
        }
    }
    char version[256] = {};
    EXPECT_EQ(api.getValue(0, PCanApiVersion, version, sizeof version), PCanOk);
    EXPECT_NE(version[0], 0);
}

TEST_F(PCanBasicLoopback, InitialiseAtAnotherRateIsACaution)
{
    EXPECT_EQ(api.initialize(0x51, 0x001C), PCanOk);     // 500 kbit/s, as the interface runs
    EXPECT_EQ(api.initialize(0x51, 0x001C), PCanInitialize);
    EXPECT_EQ(api.initialize(0x52, 0x001C), PCanCaution); // the interface keeps 250 kbit/s
    EXPECT_EQ(api.initialize(0x58, 0x001C), PCanIllHw);
    EXPECT_EQ(api.uninitialize(0x52), PCanOk);
    EXPECT_EQ(api.uninitialize(0x52), PCanInitialize);
    std::uint32_t condition = 0;
    api.getValue(0x51, PCanChannelCondition, &condition, 4);
    EXPECT_EQ(condition, PCanChannelOccupied);
}

TEST_F(PCanBasicLoopback, ReadWriteStatusAndFilter)
{
    ASSERT_EQ(api.initialize(0x51, 0x001C), PCanOk);
    std::unique_ptr<CanChannel> peer;
    ASSERT_EQ(backend.open("vcan0", 0, peer), CanResult::Ok);

    PCanMessage out;
    out.id = 0x1ABCDEF;
    out.msgType = PCanMessageExtended;
    out.length = 3;
    out.data[0] = 7;
    ASSERT_EQ(api.write(0x51, out), PCanOk);
    CanBusFrame seen;
    ASSERT_EQ(peer->read(seen), CanResult::Ok);
    EXPECT_TRUE(seen.extended);
    EXPECT_EQ(seen.id, 0x1ABCDEFu);

    PCanMessage in;
    PCanTimestamp ts;
    EXPECT_EQ(api.read(0x51, in, &ts), PCanQrcvEmpty);
    ASSERT_EQ(peer->write(frame(0x7FF, false, {1, 2, 3, 4})), CanResult::Ok);
    EXPECT_TRUE(isReadable(api.receiveFd(0x51)));
    ASSERT_EQ(api.read(0x51, in, &ts), PCanOk);
    EXPECT_EQ(in.id, 0x7FFu);
    EXPECT_EQ(in.msgType, PCanMessageStandard);
    EXPECT_EQ(in.length, 4);

    const std::uint32_t closed = 0, on = 1;
    ASSERT_EQ(api.setValue(0x51, PCanMessageFilter, &closed, 4), PCanOk);
    ASSERT_EQ(peer->write(frame(0x10, false, {})), CanResult::Ok);
    EXPECT_EQ(api.read(0x51, in, &ts), PCanQrcvEmpty);
    ASSERT_EQ(api.setValue(0x51, PCanBusOffAutoReset, &on, 4), PCanOk);

    backend.setBusState("vcan0", CanBusState::Passive);
    EXPECT_EQ(api.getStatus(0x51), PCanBusHeavy);
    backend.setBusState("vcan0", CanBusState::BusOff);
    EXPECT_EQ(api.write(0x51, out), PCanBusOff);
    EXPECT_EQ(api.getStatus(0x51), PCanBusOff); // and restarted, with auto reset on
    EXPECT_EQ(backend.restarts("vcan0"), 1);
    EXPECT_EQ(api.getStatus(0x51), PCanOk);
    backend.setWriteResult("vcan0", CanResult::TxFull);
    EXPECT_EQ(api.write(0x51, out), PCanQxmtFull);
    out.length = 9;
    EXPECT_EQ(api.write(0x51, out), PCanIllParamVal);
}

TEST(CanLibLoopback, ChannelsDataAndTraffic)
{
    LoopbackCanBackend backend;
    backend.addInterface("vcan0", true);
    backend.addInterface("can0", false);
    CanLib api(backend);
    int count = -1;
    EXPECT_EQ(api.getNumberOfChannels(count), CanLibErrNotInitialized);
    api.initializeLibrary();
    ASSERT_EQ(api.getNumberOfChannels(count), CanLibOk);
    EXPECT_EQ(count, 2);

    std::uint32_t type = 0;
    ASSERT_EQ(api.getChannelData(0, CanLibChannelCardType, &type, 4), CanLibOk);
    EXPECT_EQ(type, kCanLibCardTypeVirtual);
    ASSERT_EQ(api.getChannelData(1, CanLibChannelCardType, &type, 4), CanLibOk);
    EXPECT_NE(type, kCanLibCardTypeVirtual);
    char16_t text[256] = {};
    ASSERT_EQ(api.getChannelData(1, CanLibChannelDescription, text, sizeof text), CanLibOk);
    EXPECT_EQ(std::u16string(text), u"can0");
    EXPECT_EQ(api.getChannelData(2, CanLibChannelDescription, text, sizeof text), CanLibErrNotFound);

    const CanLibHandle h = api.openChannel(0, 8);
    ASSERT_GE(h, 0);
    EXPECT_EQ(api.openChannel(5, 8), CanLibErrNotFound);
    std::int32_t fd = -1;
    ASSERT_EQ(api.ioCtl(h, kCanLibIoCtlGetEventHandle, &fd, 4), CanLibOk);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(api.setBusParams(h, CanLibBitRate62K, 0, 0, 0, 0, 0), CanLibOk);
    EXPECT_EQ(api.setBusParams(h, -42, 0, 0, 0, 0, 0), CanLibErrParam);
    const std::uint8_t payload[2] = {0xAA, 0xBB};
    EXPECT_EQ(api.write(h, 0x123, payload, 2, CanLibMsgExt), CanLibErrHardware); // not on the bus yet
    ASSERT_EQ(api.busOn(h), CanLibOk);
    ASSERT_EQ(api.write(h, 0x123, payload, 2, CanLibMsgExt), CanLibOk);
    ASSERT_EQ(backend.written("vcan0").size(), 1u);
    EXPECT_TRUE(backend.written("vcan0")[0].extended);

    long id = 0;
    std::uint8_t data[8] = {};
    unsigned length = 0, flags = 0;
    unsigned long time = 0;
    EXPECT_EQ(api.readWait(h, &id, data, &length, &flags, &time, 1), CanLibErrNoMsg);
    CanBusFrame remote = frame(0x55, false, {});
    remote.remote = true;
    backend.inject("vcan0", remote);
    ASSERT_EQ(api.readWait(h, &id, data, &length, &flags, &time, 1000), CanLibOk);
    EXPECT_EQ(id, 0x55);
    EXPECT_EQ(flags, unsigned(CanLibMsgStd | CanLibMsgRtr));

    unsigned long status = 0;
    backend.setBusState("vcan0", CanBusState::BusOff);
    ASSERT_EQ(api.readStatus(h, &status), CanLibOk);
    EXPECT_EQ(status, unsigned(CanLibStatBusOff));
    EXPECT_EQ(api.resetBus(h), CanLibOk);
    EXPECT_EQ(backend.restarts("vcan0"), 1);
    EXPECT_EQ(api.close(h), CanLibOk);
    EXPECT_EQ(api.close(h), CanLibErrInvHandle);
    EXPECT_EQ(backend.openChannels("vcan0"), 0);
}

} // namespace
