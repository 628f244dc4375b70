#include "orvocom/xcp/orvocom_xcpcomms.h"

#include <memory>

#include <gtest/gtest.h>

#include "../comms/orvocom_test_nativeecu.h"
#include "orvo/orvo_canportudp.h"
#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_datalistenertable.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_transactionoptions.h"
#include "orvocom/xcp/orvocom_xcpcommsfactory.h"
#include "orvocom_test_xcprig.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

class XcpLinks : public ::testing::TestWithParam<Kind>
{
};

// Connect, identify, read and write over each link, checked byte for byte at the slave.
TEST_P(XcpLinks, ConnectIdentifyReadWrite)
{
    Rig rig(GetParam());
    ASSERT_TRUE(rig.connect());
    EXPECT_TRUE(rig.engine->status().isConnected());
    EXPECT_EQ(rig.engine->connectionInfo().maxCto, 8);
    const std::vector<Bytes> log = rig.slave.received();
    ASSERT_GE(log.size(), 3u);
    // CAN frames are padded to 8 bytes.
    const std::size_t pad = GetParam() == Kind::CanUdp ? 8 : 0;
    auto padded = [&](Bytes b) {
        if (b.size() < pad)
            b.resize(pad, 0);
        return b;
    };
    EXPECT_EQ(log[0], padded({0xFF, 0x00}));
    EXPECT_EQ(log[1], padded({0xFC}));
    EXPECT_EQ(log[2], padded({0xFF, 0x00}));

    const std::uint64_t id = rig.engine->identify();
    ASSERT_EQ(rig.run(id), 0u);
    EXPECT_EQ(rig.engine->identity().getString("EPK"), orvo::String("EPK_2026_01"));
    EXPECT_EQ(rig.engine->identity().getString("FileName"), orvo::String("engine.a2l"));
    EXPECT_EQ(rig.engine->identity().getString("DefinitionType"), orvo::String("a2l"));
    EXPECT_EQ(commandsWith(rig.slave, 0xFA).size(), 7u);

    rig.slave.clearLog();
    EcuOperation op;
    ASSERT_EQ(rig.run(rig.read(XcpSlave::kBase + 0x10, 7), &op), 0u);
    EXPECT_EQ(op.data.toVector(), rig.slave.read(XcpSlave::kBase + 0x10, 7));
    EXPECT_EQ(commandsWith(rig.slave, 0xF4).front(), padded({0xF4, 7, 0, 0, 0x10, 0x00, 0x01, 0x00}));

    rig.slave.clearLog();
    ASSERT_EQ(rig.run(rig.read(XcpSlave::kBase + 0x100, 40), &op), 0u);
    EXPECT_EQ(op.data.toVector(), rig.slave.read(XcpSlave::kBase + 0x100, 40));
    EXPECT_EQ(commandsWith(rig.slave, 0xF6).front(), padded({0xF6, 0, 0, 0, 0x00, 0x01, 0x01, 0x00}));
    const auto uploads = commandsWith(rig.slave, 0xF5);
    ASSERT_EQ(uploads.size(), 6u);
    EXPECT_EQ(uploads.back(), padded({0xF5, 5}));

    rig.slave.clearLog();
    Bytes data(20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(0xA0 + i);
    ASSERT_EQ(rig.run(rig.write(XcpSlave::kBase + 0x200, data)), 0u);
    EXPECT_EQ(rig.lastOperations, 1);
    EXPECT_EQ(rig.slave.read(XcpSlave::kBase + 0x200, data.size()), data);
    const auto downloads = commandsWith(rig.slave, 0xF0);
    ASSERT_EQ(downloads.size(), 4u);
    EXPECT_EQ(downloads.front(), padded({0xF0, 6, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
    EXPECT_EQ(downloads.back(), padded({0xF0, 2, 0xB2, 0xB3}));

    const std::uint64_t raw = rig.engine->readWrite(
        [] {
            comms::Command c(EcuDataRef{0, 1, 0}, comms::CommandRaw);
            c.data = SmallBuffer{0xFD};
            return c;
        }(),
        0, 0);
    EXPECT_EQ(rig.run(raw), 0u);

    rig.engine->disconnect(1);
    EXPECT_FALSE(rig.engine->status().isConnected());
    EXPECT_TRUE(rig.mediator.hasText("Disconnected"));
    EXPECT_EQ(rig.mediator.finished[0], EcuErrorDisconnected);
    EXPECT_FALSE(commandsWith(rig.slave, 0xFE).empty());
}

INSTANTIATE_TEST_SUITE_P(Loopback, XcpLinks, ::testing::Values(Kind::Tcp, Kind::Udp, Kind::CanUdp),
                         [](const auto& info) {
                             return std::string(info.param == Kind::Tcp   ? "Tcp"
                                                : info.param == Kind::Udp ? "Udp"
                                                                          : "CanOverUdp");
                         });

// Slave block mode, Motorola order and address granularity change what goes on the wire.
TEST(XcpEngine, ModesShapeTheCommands)
{
    struct Case
    {
        const char* name;
        std::uint8_t commMode;
        bool clientBlock;
        Bytes setMta;
        std::size_t uploads;
        Bytes firstDownload;
    };
    const Case cases[] = {
        {"block mode", 0x40, true, {0xF6, 0, 0, 0, 0x00, 0x01, 0x01, 0x00}, 1, {0xF0, 6, 1, 2, 3, 4, 5, 6}},
        {"block mode the transport refuses", 0x40, false, {0xF6, 0, 0, 0, 0x00, 0x01, 0x01, 0x00}, 6,
         {0xF0, 6, 1, 2, 3, 4, 5, 6}},
        {"Motorola", 0x01, false, {0xF6, 0, 0, 0, 0x00, 0x01, 0x01, 0x00}, 6, {0xF0, 6, 1, 2, 3, 4, 5, 6}},
        {"granularity 4", 0x04, false, {0xF6, 0, 0, 0, 0x00, 0x01, 0x01, 0x00}, 10, {0xF0, 1, 0, 0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(Kind::Udp, c.clientBlock);
        rig.slave.commModeBasic = c.commMode;
        ASSERT_TRUE(rig.connect());
        rig.slave.clearLog();
        EcuOperation op;
        ASSERT_EQ(rig.run(rig.read(XcpSlave::kBase + 0x100, 40), &op), 0u);
        EXPECT_EQ(op.data.toVector(), rig.slave.read(XcpSlave::kBase + 0x100, 40));
        Bytes mta = c.setMta;
        if (c.commMode & 1)
            std::reverse(mta.begin() + 4, mta.end());
        EXPECT_EQ(commandsWith(rig.slave, 0xF6).front(), mta);
        EXPECT_EQ(commandsWith(rig.slave, 0xF5).size(), c.uploads);

        rig.slave.clearLog();
        Bytes data(16);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = std::uint8_t(i + 1);
        ASSERT_EQ(rig.run(rig.write(XcpSlave::kBase + 0x300, data)), 0u);
        EXPECT_EQ(rig.slave.read(XcpSlave::kBase + 0x300, data.size()), data);
        EXPECT_EQ(commandsWith(rig.slave, 0xF0).front(), c.firstDownload);
    }
}

// The faults of a live link: nothing is reported written that the slave did not take.
TEST(XcpEngine, FaultsOfTheLink)
{
    const Bytes data{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    struct Case
    {
        const char* name;
        std::function<void(XcpSlave&)> fault;
        int retries;
        EcuError expected;
        bool written;
    };
    const Case cases[] = {
        {"busy once, retried", [](XcpSlave& s) { s.busy[0xF0] = 1; }, 1, 0, true},
        {"busy, no retries", [](XcpSlave& s) { s.busy[0xF0] = 1; }, 0, 28, false},
        {"sequence error mid-way, retried", [](XcpSlave& s) { s.sequenceSkip[0xF0] = 1, s.sequence[0xF0] = 1; }, 1, 0,
         true},
        {"sequence error mid-way, no retries", [](XcpSlave& s) { s.sequenceSkip[0xF0] = 1, s.sequence[0xF0] = 1; }, 0,
         42, false},
        {"answer lost", [](XcpSlave& s) { s.drop[0xF0] = 1; }, 3, 0x4002000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XcpSettings fast;
        fast.timeouts[0] = 100;
        Rig rig(Kind::Udp, false, fast);
        ASSERT_TRUE(rig.connect());
        rig.applySettings();
        const Bytes before = rig.slave.read(XcpSlave::kBase + 0x400, data.size());
        c.fault(rig.slave);
        rig.slave.clearLog();
        EXPECT_EQ(rig.run(rig.write(XcpSlave::kBase + 0x400, data, c.retries)), c.expected);
        EXPECT_EQ(rig.lastOperations, c.written ? 1 : 0);
        if (c.written)
            EXPECT_EQ(rig.slave.read(XcpSlave::kBase + 0x400, data.size()), data);
        else
            // No DOWNLOAD after a refused one lands at the wrong address.
            EXPECT_EQ(rig.slave.read(XcpSlave::kBase + 0x406, 8), Bytes(before.begin() + 6, before.end()));
        if (c.expected == 0x4002000)
        {
            // The link still works afterwards, and the time-out was followed by one SYNCH.
            EXPECT_EQ(rig.run(rig.read(XcpSlave::kBase, 4)), 0u);
            EXPECT_EQ(rig.slave.count(0xFC), 1u);
        }
    }
}

TEST(XcpEngine, ReadTimesOutWhenTheSlaveFallsSilent)
{
    XcpSettings fast;
    fast.timeouts[0] = 50;
    Rig rig(Kind::Tcp, false, fast);
    ASSERT_TRUE(rig.connect());
    rig.applySettings();
    rig.slave.silent = true;
    // Its own time-out, or the one of a status poll that failed it while it waited.
    const EcuError code = rig.run(rig.read(XcpSlave::kBase, 4));
    EXPECT_TRUE(code == 0x4002000u || code == 32u) << code;
    EXPECT_TRUE(pumpUntil(*rig.engine, [&] { return rig.engine->status().has(CommsStatus::Errors); }));
    // SYNCHs go on every time-out meanwhile; one of them may still fail the first try.
    rig.slave.silent = false;
    EXPECT_EQ(rig.run(rig.read(XcpSlave::kBase, 4, 3)), 0u);
    EXPECT_TRUE(pumpUntil(*rig.engine, [&] { return !rig.engine->status().has(CommsStatus::Errors); }));
}

TEST(XcpEngine, DroppedTcpConnectionIsOpenedAgain)
{
    XcpSettings fast;
    fast.timeouts[0] = 50;
    Rig rig(Kind::Tcp, false, fast);
    ASSERT_TRUE(rig.connect());
    rig.applySettings();
    ASSERT_EQ(rig.run(rig.read(XcpSlave::kBase, 4)), 0u);
    rig.slave.drop[0xF4] = 1;
    const std::uint64_t lost = rig.read(XcpSlave::kBase, 4);
    ASSERT_TRUE(pumpUntil(*rig.engine, [&] { return rig.slave.count(0xF4) >= 2; }));
    rig.server->dropConnection();
    const EcuError code = rig.run(lost);
    EXPECT_TRUE(code == 0x4002000u || code == 32u) << code;
    EXPECT_EQ(rig.run(rig.read(XcpSlave::kBase, 4, 5)), 0u);
}

// A write into locked calibration memory fails, unlocks with the key from the test library, and
// the next write goes through.
TEST(XcpEngine, LockedCalibrationIsUnlocked)
{
    struct Case
    {
        const char* name;
        std::string library;
        Bytes seed;
        std::size_t getSeeds;
        std::size_t unlocks;
        bool unlocked;
    };
    const Case cases[] = {
        {"short seed", "xcp_test_seedkey.so", {1, 2, 3, 4}, 1, 1, true},
        {"12-byte seed in two parts", "xcp_test_seedkey.so", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, 2, true},
        {"library offers nothing", "xcp_test_seedkey_none.so", {1, 2, 3, 4}, 1, 0, false},
        {"library named by a path", "../seedkey/xcp_test_seedkey.so", {1, 2, 3, 4}, 1, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XcpSettings settings;
        settings.seedAndKey = seedAndKeyLibraries(ORVO_XCP_SEEDKEY_DIR, {c.library});
        Rig rig(Kind::Udp, false, settings);
        rig.slave.locked = XcpSlave::kResourceCalPag;
        rig.slave.seed = c.seed;
        ASSERT_TRUE(rig.connect());
        rig.applySettings();
        const Bytes data{9, 8, 7};
        EXPECT_EQ(rig.run(rig.write(XcpSlave::kBase + 0x20, data)), EcuErrorSecured);
        const std::uint64_t second = rig.write(XcpSlave::kBase + 0x20, data);
        EXPECT_EQ(rig.run(second), c.unlocked ? 0u : EcuError(EcuErrorSecured));
        if (c.unlocked)
            EXPECT_EQ(rig.slave.count(0xF8), c.getSeeds);
        else // each refused write asks for an unlock of its own
            EXPECT_GE(rig.slave.count(0xF8), c.getSeeds);
        EXPECT_EQ(rig.slave.count(0xF7), c.unlocks);
        EXPECT_EQ(rig.slave.read(XcpSlave::kBase + 0x20, 3) == data, c.unlocked);
        if (c.unlocks == 2)
        {
            const auto unlocks = commandsWith(rig.slave, 0xF7);
            EXPECT_EQ(unlocks[0].size(), 8u);
            EXPECT_EQ(unlocks[0][1], 12);
            EXPECT_EQ(unlocks[1][1], 6);
        }
        if (!c.unlocked)
            EXPECT_TRUE(rig.mediator.hasText(
                "Seed & Key handler for requested resource 01 not found or does not support the resource"));
    }
}

TEST(XcpEngine, IdentifyWithoutGetIdAndStoreCalibration)
{
    Rig rig(Kind::Tcp);
    rig.slave.getIdUnknown = true;
    ASSERT_TRUE(rig.connect());
    ASSERT_EQ(rig.run(rig.engine->identify()), 0u);
    EXPECT_TRUE(rig.engine->identity().has("IsXcpIdentityNotSupported"));
    EXPECT_EQ(commandsWith(rig.slave, 0xFA).size(), 1u);

    // The request carries the configuration id of the last status read.
    ASSERT_TRUE(pumpUntil(*rig.engine, [&] { return rig.mediator.hasText("Status updated: 00 00 00 1234"); }));
    ASSERT_EQ(rig.run(rig.engine->programControl()), 0u);
    const auto requests = commandsWith(rig.slave, 0xF9);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (Bytes{0xF9, 0x01, 0x34, 0x12}));
    EXPECT_TRUE(rig.mediator.hasText("STORE_CAL_REQ completed"));
}

TEST(XcpEngine, OperationsNeedAConnection)
{
    Rig rig(Kind::Udp);
    EXPECT_THROW(rig.engine->identify(), orvo::InternalException);
    EXPECT_EQ(rig.engine->connect(), 0u);
    const std::uint64_t connect = rig.mediator.sequence;
    EXPECT_EQ(rig.engine->connect(), EcuError(EcuErrorAlreadyInProgress));
    ASSERT_TRUE(rig.wait(connect));
    rig.engine->disconnect(0);
    EXPECT_TRUE(pumpUntil(*rig.engine, [&] { return !rig.engine->status().isConnected(); }));
    // A worker that has ended is replaced by the next connect.
    EXPECT_EQ(rig.engine->connect(), 0u);
}

// Listened ranges are polled while idle (a refused one never again); calibration writes reach
// the ECU one after another and leave the write cache only when acknowledged.
TEST(XcpEngine, LiveDataAndCalibrationWrites)
{
    Rig rig(Kind::Udp);
    ASSERT_TRUE(rig.connect());
    const EcuDataRef fast{XcpSlave::kBase + 0x10, 4, 0};
    const EcuDataRef slow{XcpSlave::kBase + 0x20, 2, 0};
    const EcuDataRef refused{0x900000, 4, 0};
    for (const EcuDataRef& r : {fast, slow, refused})
        rig.listen(r);
    rig.engine->setListenRanges({fast, slow, refused}, {0, 2, 0});
    auto reads = [&](const EcuDataRef& r) {
        return std::count_if(rig.delivered.begin(), rig.delivered.end(), [&](const auto& d) { return d.first == r; });
    };
    ASSERT_TRUE(pumpUntil(*rig.engine, [&] { return reads(fast) >= 8 && reads(slow) >= 1; }));
    EXPECT_GT(reads(fast), reads(slow));
    EXPECT_EQ(rig.delivered.front().second, rig.slave.read(rig.delivered.front().first.address,
                                                            rig.delivered.front().first.size));
    EXPECT_EQ(reads(refused), 0);
    std::size_t refusedTries = 0;
    for (const Bytes& b : commandsWith(rig.slave, 0xF4))
        refusedTries += b[4] == 0x00 && b[5] == 0x00 && b[6] == 0x90;
    EXPECT_EQ(refusedTries, 1u) << "a range the ECU refuses is not read again";

    rig.slave.clearLog();
    const Bytes first{1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes second{9, 9};
    rig.engine->write(EcuDataRef{XcpSlave::kBase + 0x800, 8, 0}, first.data());
    rig.engine->write(EcuDataRef{XcpSlave::kBase + 0x900, 2, 0}, second.data());
    EXPECT_FALSE(rig.engine->isWriteCacheEmpty());
    ASSERT_TRUE(pumpUntil(*rig.engine, [&] { return rig.engine->isWriteCacheEmpty(); }));
    EXPECT_EQ(rig.slave.read(XcpSlave::kBase + 0x800, 8), first);
    EXPECT_EQ(rig.slave.read(XcpSlave::kBase + 0x900, 2), second);
    const auto mtas = commandsWith(rig.slave, 0xF6);
    ASSERT_GE(mtas.size(), 2u);
    std::vector<std::uint32_t> order;
    for (const Bytes& b : mtas)
        order.push_back(std::uint32_t(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24));
    const auto at800 = std::find(order.begin(), order.end(), XcpSlave::kBase + 0x800);
    const auto at900 = std::find(order.begin(), order.end(), XcpSlave::kBase + 0x900);
    ASSERT_NE(at800, order.end());
    EXPECT_LT(at800, at900);

    // A write the ECU refuses is reported and does not count as written.
    rig.slave.locked = XcpSlave::kResourceCalPag;
    rig.engine->write(EcuDataRef{XcpSlave::kBase + 0xA00, 2, 0}, second.data());
    ASSERT_TRUE(pumpUntil(*rig.engine, [&] { return rig.engine->isWriteCacheEmpty(); }));
    EXPECT_NE(rig.slave.read(XcpSlave::kBase + 0xA00, 2), second);
}

TEST(XcpEngine, VerifiesTheEpk)
{
    struct Case
    {
        const char* name;
        std::string expected;
        int dropped;
        EcuError result;
    };
    const Case cases[] = {
        {"match", "EPK_TEST", 0, 0},
        {"ECU text continues after the expected bytes", "EPK_TE", 0, 0},
        {"zero byte where a space is expected", "EPK_TEST A", 0, 51},
        {"three failed reads, then one good", "EPK_TEST", 3, 0},
        {"four failed reads", "EPK_TEST", 4, 0x4002000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XcpSettings fast;
        fast.timeouts[0] = 40;
        Rig rig(Kind::Udp, false, fast);
        const char text[] = "EPK_TEST\0ABC";
        std::copy(text, text + sizeof text - 1, rig.slave.memory.begin() + 0x40);
        ASSERT_TRUE(rig.connect());
        rig.applySettings();
        rig.slave.drop[0xF6] = c.dropped; // 8 bytes take SET_MTA and UPLOADs
        const std::uint64_t id = rig.engine->verifyEpk(XcpSlave::kBase + 0x40, c.expected);
        EXPECT_EQ(rig.run(id), c.result);
        if (c.result == 51)
        {
            const orvo::String prefix("EPK verification failed.  Expected \"EPK_TEST A\", got \"EPK_TEST");
            EXPECT_TRUE(std::any_of(rig.mediator.texts.begin(), rig.mediator.texts.end(),
                                    [&](const orvo::String& t) { return t.StartsWith(prefix); }));
            EXPECT_TRUE(rig.engine->identity().getString("EPK").StartsWith(orvo::String("EPK_TEST")));
        }
        if (c.result == 0)
            EXPECT_TRUE(rig.mediator.hasText(("EPK verified \"" + c.expected + "\"").c_str()));
    }
}

// A whole calibration goes to the ECU region by region in 256-byte chunks and comes back the same.
TEST(XcpEngine, CalibrationWriteAndRead)
{
    Rig rig(Kind::Tcp);
    orvo::RefCountedGuardedPtr<Kiv> kiv{new Kiv};
    const std::uint32_t sizes[] = {600, 5};
    const std::uint32_t starts[] = {XcpSlave::kBase + 0x1000, XcpSlave::kBase + 0x2000};
    for (int i = 0; i < 2; ++i)
    {
        Region* region = kiv->createRegion();
        region->setStart(EcuDataRef{starts[i], 1, 0});
        region->setLength(sizes[i]);
        region->setStored(true);
    }
    auto calibration = Calibration::create(kiv.get());
    Bytes pattern(600);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = std::uint8_t(i * 13 + 1);
    calibration->writeBytes(EcuDataRef{starts[0], 600, 0}, pattern.data(), 0, false);
    calibration->writeBytes(EcuDataRef{starts[1], 5, 0}, pattern.data(), 0, false);
    ASSERT_TRUE(rig.connect());
    rig.engine->onEcuDefinitionLoaded(kiv.get());

    std::vector<double> progress;
    TransactionOptions options;
    options.progress().connect([&](double f, int) { progress.push_back(f); });
    const std::uint64_t id = rig.engine->writeCalibration(calibration.get(), false);
    rig.engine->connectRequest(id, options);
    ASSERT_TRUE(rig.wait(id));
    EXPECT_EQ(rig.mediator.finished[id], 0u);
    EXPECT_EQ(rig.slave.read(starts[0], 600), pattern);
    EXPECT_EQ(rig.slave.read(starts[1], 5), Bytes(pattern.begin(), pattern.begin() + 5));
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_EQ(progress.size(), 4u) << "chunks of 256, 256, 88 and 5 bytes";

    auto back = Calibration::create(kiv.get());
    const std::uint64_t read = rig.engine->readCalibration(back.get());
    ASSERT_TRUE(rig.wait(read));
    EXPECT_EQ(rig.mediator.finished[read], 0u);
    Bytes got(600);
    back->readBytes(EcuDataRef{starts[0], 600, 0}, got.data(), nullptr);
    EXPECT_EQ(got, pattern);
}

} // namespace
