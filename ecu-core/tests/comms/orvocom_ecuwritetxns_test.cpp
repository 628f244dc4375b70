#include "orvocom/orvocom_ecuwritetxns.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>

#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_securitychar.h"
#include "orvocom_test_scriptedrun.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

using Names = std::vector<std::string>;

class WriteTxn : public ScriptedRun
{
protected:
    Parameter* item(const wchar_t* name)
    {
        return definition->findParameter(orvo::String(name));
    }
    std::vector<std::uint8_t> bytesAt(ICalibration& cal, EcuDataRef r, std::vector<std::uint8_t>* states = nullptr)
    {
        std::vector<std::uint8_t> bytes(r.size), s(r.size);
        EXPECT_TRUE(cal.readBytes(r, bytes.data(), s.data()));
        if (states)
            *states = s;
        return bytes;
    }
};

// --- values ---

TEST_F(WriteTxn, ValuesAreWrittenOneRequestEachAndAFailureStopsTheQueue)
{
    struct Case
    {
        const char* name;
        std::vector<Var> values;
        std::deque<EcuError> results;
        std::size_t writes;
        std::int64_t result;
    };
    const std::vector<Case> cases = {
        {"nothing to write", {}, {}, 0, 1},
        {"all written", {Var(0x1111, Var::UInt16), Var(0x2222, Var::UInt16), Var(0x3333, Var::UInt16)}, {}, 3, 0},
        {"second fails", {Var(0x1111, Var::UInt16), Var(0x2222, Var::UInt16), Var(0x3333, Var::UInt16)}, {0, 5}, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->calls.clear();
        engine->results["command"] = c.results;
        Parameter* target = item(L"EHL Edit Enable");
        orvo::RefCountedGuardedPtr<EcuWriteValues> t(
            new EcuWriteValues(target, c.values.data(), c.values.data() + c.values.size()));
        EXPECT_EQ(t->pending(), c.values.size());
        const Outcome out = run(t.get());
        EXPECT_EQ(out.result, c.result);
        ASSERT_EQ(engine->calls.size(), c.writes);
        std::vector<std::uint8_t> previous;
        for (const ScriptedComms::Call& call : engine->calls) {
            EXPECT_EQ(call.command.kind, comms::CommandWrite);
            EXPECT_EQ(call.command.code.address, 0x120u);
            EXPECT_EQ(call.command.code.size, 2u);
            const std::vector<std::uint8_t> data(call.command.data.data(),
                                                 call.command.data.data() + call.command.data.size());
            EXPECT_NE(data, previous) << "each request carries its own value";
            previous = data;
        }
        if (!engine->calls.empty()) {
            EXPECT_EQ(bytesAt(*calibration, EcuDataRef{0x120, 2, 0}), previous)
                << "the calibration holds the value last sent";
        }
    }
}

// --- store ---

TEST_F(WriteTxn, StoreSaysHowItEndedAndRereadsTheChecksumsAfterSuccess)
{
    struct Case
    {
        EcuError stored;
        const char* text;
        Names calls;
    };
    const std::vector<Case> cases = {
        {0, "Stored Calibration.", {"store", "command"}},
        {6, "Store Calibration fail.", {"store"}},
        {EcuErrorCancelled, "Store Calibration aborted.", {"store"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine->calls.clear();
        engine->results["store"] = {c.stored};
        const Outcome out = run(new EcuProgramChecksum);
        EXPECT_EQ(out.result, c.stored);
        EXPECT_TRUE(out.said("Requesting store Calibration...", CommsMsgInfo));
        EXPECT_TRUE(out.said(c.text, CommsMsgInfo));
        // The next transaction runs once this one has finished; give it its turn.
        pump(*mediator.ecu, [&] { return engine->calls.size() >= c.calls.size(); }, std::chrono::seconds(10));
        EXPECT_EQ(engine->names(), c.calls);
        if (c.calls.size() == 2) {
            EXPECT_EQ(engine->calls[1].command.kind, comms::CommandRead);
            EXPECT_EQ(engine->calls[1].command.code.address, 0x13Eu) << "the region's checksum is read back";
        }
    }
    engine->calls.clear();
    engine->refused.insert("store");
    const Outcome refused = run(new EcuProgramChecksum);
    EXPECT_FALSE(refused.started);
}

// --- GPS beacon start line ---

TEST_F(WriteTxn, TheBeaconStartLineTravelsAsOneSpecialCommand)
{
    const GpsBeaconStartLine line{0.1, 0.2, 0.3, 0.4, 0.5};
    for (EcuError result : {EcuError(0), EcuError(9)}) {
        SCOPED_TRACE(result);
        engine->calls.clear();
        engine->results["command"] = {result};
        const Outcome out = run(new EcuProgramGpsBeaconStartLine(line));
        EXPECT_TRUE(out.started);
        EXPECT_EQ(out.result, result);
        ASSERT_EQ(engine->names(), Names{"command"});
        const ScriptedComms::Call& call = engine->calls[0];
        EXPECT_EQ(call.command.kind, comms::CommandGpsBeacon);
        EXPECT_EQ(call.command.code.address, 0xFFFFFFFFu);
        EXPECT_EQ(call.argument, 0) << "no retries";
        const auto* carried = std::any_cast<GpsBeaconStartLine>(&call.command.extra);
        ASSERT_NE(carried, nullptr);
        EXPECT_EQ(carried->endLatitude, 0.4);
        EXPECT_EQ(carried->heading, 0.5);
        EXPECT_EQ(out.saidStart("Programmed GPS beacon in "), result == 0);
    }
    engine->calls.clear();
    engine->refused.insert("command");
    const Outcome refused = run(new EcuProgramGpsBeaconStartLine(line));
    EXPECT_FALSE(refused.started);
    EXPECT_EQ(refused.result, -1) << "the starter reports a run that made no request";
}

TEST_F(WriteTxn, ABeaconOnAnUnreadyConnectionSynchronisesFirst)
{
    mediator.ecu->setConnectionReady(false);
    const Outcome out = run(new EcuProgramGpsBeaconStartLine(GpsBeaconStartLine{}));
    pump(*mediator.ecu, [&] {
        for (const ScriptedComms::Call& c : engine->calls)
            if (c.command.kind == comms::CommandGpsBeacon)
                return true;
        return false;
    }, std::chrono::seconds(10));
    ASSERT_FALSE(engine->calls.empty());
    EXPECT_NE(engine->calls.front().command.kind, comms::CommandGpsBeacon);
    EXPECT_EQ(engine->calls.back().command.kind, comms::CommandGpsBeacon);
}

// --- stress test ---

TEST_F(WriteTxn, RandomCalibrationsAreRepeatableAndSafe)
{
    definition->getSecurityChar(1)->setDataRef(EcuDataRef{0x110, 1, 0});
    Parameter* guarded = item(L"TeskBaudEx");
    guarded->setAttribute(L"stress_test_override", L"");
    guarded->setDefaultValues({0x12, 0x34});

    EcuWriteStressTest a(3), b(3);
    ASSERT_EQ(a.seeds().size(), 3u);
    EXPECT_EQ(a.seeds(), b.seeds()) << "every run starts from the same seed";
    EXPECT_NE(a.seeds()[0], a.seeds()[1]);

    const auto first = EcuWriteStressTest::generate(*definition, a.seeds()[0]);
    const auto again = EcuWriteStressTest::generate(*definition, a.seeds()[0]);
    const auto other = EcuWriteStressTest::generate(*definition, a.seeds()[1]);
    const Region* region = definition->getRegion(0);
    const EcuDataRef body{0x100, region->length() - region->checksumWidth(), 0};
    std::vector<std::uint8_t> states;
    const std::vector<std::uint8_t> bytes = bytesAt(*first, body, &states);
    EXPECT_EQ(bytes, bytesAt(*again, body));
    EXPECT_NE(bytes, bytesAt(*other, body));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_LE(bytes[i], 254) << "byte " << i;
    EXPECT_EQ(bytes[0x10], 0) << "no password";
    EXPECT_EQ(bytesAt(*first, guarded->dataRef()), (std::vector<std::uint8_t>{0x12, 0x34}))
        << "an overridden object keeps its default";
    EXPECT_TRUE(first->checksumsValid());
}

TEST_F(WriteTxn, StressIterationsWriteStoreReadAndCompare)
{
    struct Case
    {
        const char* name;
        unsigned iterations;
        std::function<void(WriteTxn&)> setUp;
        Names calls;
        std::int64_t result;
        int compared;
    };
    const std::vector<Case> cases = {
        {"two rounds", 2, [](WriteTxn&) {},
         {"write cal", "store", "read cal", "write cal", "store", "read cal"}, 0, 2},
        {"a difference ends it", 2, [](WriteTxn& f) { f.mediator.compareAnswer = 19; },
         {"write cal", "store", "read cal"}, 19, 1},
        {"the store fails", 2, [](WriteTxn& f) { f.engine->results["store"] = {7}; }, {"write cal", "store"}, 7, 0},
        {"the write fails", 2, [](WriteTxn& f) { f.engine->results["write cal"] = {8}; }, {"write cal"}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->calls.clear();
        engine->results.clear();
        mediator.compareAnswer = 0;
        mediator.compared = 0;
        c.setUp(*this);
        const Outcome out = run(new EcuWriteStressTest(c.iterations));
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(engine->names(), c.calls);
        EXPECT_EQ(mediator.compared, c.compared);
        EXPECT_TRUE(out.said("[0] Writing Calibration...", CommsMsgInfo));
        EXPECT_EQ(out.said("[1] Verifying calibration...", CommsMsgInfo), c.compared == 2);
    }
    engine->calls.clear();
    const Outcome none = run(new EcuWriteStressTest(0));
    EXPECT_EQ(none.result, 0);
    EXPECT_TRUE(none.said("Iteration count is 0.", CommsMsgInfo));
    EXPECT_TRUE(engine->calls.empty());
}

// --- secure and disconnect ---

TEST_F(WriteTxn, DisconnectLocksTheEcuOnlyWhenItHasAPassword)
{
    definition->addItem(std::make_unique<Parameter>(nullptr, L"secstat", EcuDataRef{0x126, 1, 0}));
    definition->getSecurityChar(0)->setDataRef(EcuDataRef{0x110, 1, 0});
    struct Case
    {
        std::uint8_t password;
        Names calls;
    };
    for (const Case& c : {Case{0, {"disconnect"}}, Case{0xFF, {"disconnect"}}, Case{'k', {"command", "disconnect"}}}) {
        SCOPED_TRACE(int(c.password));
        engine->calls.clear();
        calibration->writeBytes(EcuDataRef{0x110, 1, 0}, &c.password, KeepState, false);
        const Outcome out = run(new EcuSecureAndDisconnect);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(engine->names(), c.calls);
        if (c.calls.size() == 2) {
            EXPECT_EQ(engine->calls[0].command.code.address, 0x126u);
            ASSERT_EQ(engine->calls[0].command.data.size(), 1u);
            EXPECT_EQ(engine->calls[0].command.data.data()[0], 0x80) << "the lock byte";
        }
    }
}

} // namespace
