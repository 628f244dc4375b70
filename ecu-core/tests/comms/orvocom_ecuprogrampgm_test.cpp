#include "orvocom/orvocom_ecuprogrampgm.h"

#include <gtest/gtest.h>

#include "orvo/orvo_zip.h"
#include "orvocom/orvocom_ecuzivazirecoverecu.h"
#include "orvocom_test_scriptedrun.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

class ProgramTxns : public ScriptedRun
{
protected:
    std::string package()
    {
        const orvo::String p = file("fw.finx");
        orvo::ZipWriter w;
        EXPECT_TRUE(w.open(p));
        orvo::ZipEntryInfo info;
        const std::string json = R"({"firmware": [{"file": "main.bin", "address": "0x80000"}]})";
        const std::string identity = R"({"Name":"ECUALPHA","Version":"02X05","DefinitionType":"kiv"})";
        EXPECT_TRUE(w.addBuffer(json.data(), std::uint32_t(json.size()), orvo::String("firmware.json"), info));
        EXPECT_TRUE(w.addBuffer("abcd", 4, orvo::String("main.bin"), info));
        EXPECT_TRUE(w.addBuffer(identity.data(), std::uint32_t(identity.size()), orvo::String("identity.json"), info));
        EXPECT_TRUE(w.close());
        return orvo::ToUtf8(p);
    }
};

// The engine's result is the transaction's; the package's identity goes with the request.
TEST_F(ProgramTxns, ProgramPgmPassesThePackageAndTheResult)
{
    const std::string path = package();
    engine->results["program firmware"] = {42};
    const Outcome out = run(new EcuProgramPGM(orvo::FromUtf8(path)));
    EXPECT_EQ(out.result, 42);
    EXPECT_TRUE(out.said("Programming ECU...", 0));
    const ScriptedComms::Call* call = engine->last("program firmware");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->path, orvo::FromUtf8(path));
    EXPECT_EQ(call->identity.getName(), orvo::String("ECUALPHA"));
}

TEST_F(ProgramTxns, ProgramPgmFailures)
{
    {
        SCOPED_TRACE("unreadable package");
        const Outcome out = run(new EcuProgramPGM(file("absent.finx")));
        EXPECT_EQ(out.result, 58);
        EXPECT_TRUE(out.saidStart("Failed to ready ECU identity from firmware file: Cannot open"));
        EXPECT_EQ(engine->last("program firmware"), nullptr);
    }
    {
        SCOPED_TRACE("no request made");
        engine->refused.insert("program firmware");
        EXPECT_EQ(run(new EcuProgramPGM(orvo::FromUtf8(package()))).result, 15);
    }
}

// The recovery creates its own engine, and asks it to stop before it completes, whatever the result.
TEST_F(ProgramTxns, RecoveryStopsItsEngine)
{
    const EcuIdentity identity(orvo::String("VCU275"), orvo::String("1.0"));
    for (const EcuError result : {EcuError(0), EcuError(45)})
    {
        SCOPED_TRACE(result);
        int made = 0;
        orvo::RefCountedGuardedPtr<EcuTransaction> t(new EcuZivaziRecoverECU(file("x.rpg"), identity));
        bool stoppedBeforeComplete = false;
        t->completed.connect([&](EcuError, EcuTransaction*) {
            stoppedBeforeComplete = factory->live && factory->live->last("disconnect") != nullptr;
        });
        // The scripted result is set on the engine the recovery makes.
        factory->onCreate = [result, &made](ScriptedComms& e) {
            ++made;
            e.results["recover"] = {result};
        };
        const Outcome out = run(t.get());
        EXPECT_EQ(out.result, result);
        EXPECT_EQ(made, 1);
        ASSERT_NE(factory->live->last("recover"), nullptr);
        EXPECT_EQ(factory->live->last("recover")->identity.getName(), orvo::String("VCU275"));
        EXPECT_TRUE(stoppedBeforeComplete);
        EXPECT_TRUE(out.said("Recovering ECU...", 0));
    }
    factory->onCreate = [](ScriptedComms& e) { e.refused.insert("recover"); };
    EXPECT_EQ(run(new EcuZivaziRecoverECU(file("x.rpg"), identity)).result, 15);
}

} // namespace
