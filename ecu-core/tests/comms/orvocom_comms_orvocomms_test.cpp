#include "orvocom/comms/orvocom_comms_orvocomms.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "orvocom/comms/orvocom_comms_writecache.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_transactionoptions.h"
#include "orvocom_test_nativeecu.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;
using comms::OrvoComms;

enum class Link
{
    Memory,
    Pty,
};

// The engine over one of the two links, with the ECU at the far end.
class CommsRig
{
public:
    explicit CommsRig(Link kind) : kind(kind)
    {
        if (kind == Link::Memory)
        {
            simulated = std::make_shared<SimulatedFactory>(ecu);
            factory = simulated;
        }
        else
        {
            pty = std::make_unique<PtyEcu>(ecu);
            factory = std::make_shared<PtyFactory>(pty->link());
        }
        CommsParameters p;
        p.mediator = &mediator;
        engine = std::make_unique<OrvoComms>(p, factory);
        definition->defaultProtocol() = ProtocolSelection::fromIndex(0);
        definition->defaultProtocol().maxReadLength = 2;
        definition->defaultProtocol().maxWriteLength = 2;
    }
    ~CommsRig()
    {
        engine.reset();
    }

    /// Connects and identifies the ECU, then loads its definition.
    bool identify()
    {
        if (engine->connect() != 0)
            return false;
        const std::uint64_t id = engine->identify();
        if (!waitFinished(id) || mediator.finished[id] != 0)
            return false;
        engine->onEcuDefinitionLoaded(definition.get());
        return engine->status().has(CommsStatus::Connected | CommsStatus::DefinitionLoaded);
    }
    bool finished(std::uint64_t id) { return mediator.finished.count(id) != 0; }
    bool waitFinished(std::uint64_t id)
    {
        return pumpUntil(*engine, [&] { return finished(id); });
    }
    /// The link goes; the engine sees a device that is gone.
    void cut()
    {
        if (simulated)
            simulated->present = false;
        else
            pty->unplug();
    }
    void restore()
    {
        if (simulated)
            simulated->present = true;
        else
            pty->plug();
    }

    Link kind;
    NativeEcu ecu;
    RecordingMediator mediator;
    std::shared_ptr<SimulatedFactory> simulated;
    std::unique_ptr<PtyEcu> pty;
    std::shared_ptr<OrvoCommsFactory> factory;
    orvo::RefCountedGuardedPtr<Kiv> definition{new Kiv};
    std::unique_ptr<OrvoComms> engine;
};

class OrvoCommsLink : public ::testing::TestWithParam<Link>
{
protected:
    static void SetUpTestSuite()
    {
        CommsApi::setHotplug(true);
        CommsApi::setDirectDispatch(true);
    }
};

INSTANTIATE_TEST_SUITE_P(Links, OrvoCommsLink, ::testing::Values(Link::Memory, Link::Pty),
                         [](const auto& info) { return info.param == Link::Memory ? "Memory" : "Pty"; });

TEST_P(OrvoCommsLink, IdentifiesWritesThroughTheCacheAndStopsItsThread)
{
    CommsRig rig(GetParam());
    ASSERT_EQ(0u, rig.engine->connect());
    EXPECT_TRUE(rig.engine->hasWorkerThread());
    EXPECT_TRUE(pumpUntil(*rig.engine, [&] { return rig.engine->status().isConnected(); }));

    const std::uint64_t id = rig.engine->identify();
    ASSERT_NE(0u, id);
    ASSERT_TRUE(rig.waitFinished(id));
    EXPECT_EQ(0u, rig.mediator.finished[id]);
    EXPECT_EQ(orvo::String("TESTECU1"), rig.engine->identity().getName());
    EXPECT_EQ(orvo::String("V1.02"), rig.engine->identity().getString("Version"));
    EXPECT_TRUE(rig.mediator.hasText("Identifying ECU"));
    rig.engine->onEcuDefinitionLoaded(rig.definition.get());
    EXPECT_TRUE(rig.engine->status().has(CommsStatus::DefinitionLoaded));

    // Edits merge in the cache and are done only once the ECU has echoed them.
    const std::uint8_t first[] = {0x11, 0x22, 0x33};
    const std::uint8_t second[] = {0x44};
    rig.engine->write(EcuDataRef{0x0200, 3, 0}, first);
    rig.engine->write(EcuDataRef{0x0202, 1, 0}, second);
    rig.engine->flushWrites();
    EXPECT_TRUE(rig.engine->isWritePending(EcuDataRef{0x0201, 1, 0}));
    ASSERT_TRUE(pumpUntil(*rig.engine, [&] { return rig.engine->isWriteCacheEmpty(); }));
    EXPECT_EQ(0x11, rig.ecu.at(0x0200));
    EXPECT_EQ(0x22, rig.ecu.at(0x0201));
    EXPECT_EQ(0x44, rig.ecu.at(0x0202));
    EXPECT_TRUE(rig.mediator.writeFailures.empty());

    rig.engine->disconnect(1);
    EXPECT_FALSE(rig.engine->hasWorkerThread());
    EXPECT_TRUE(pumpUntil(*rig.engine, [&] { return !rig.engine->status().isConnected(); }));
}

TEST_P(OrvoCommsLink, ReadRequestReportsItsRecordsThroughAttachedCallbacks)
{
    CommsRig rig(GetParam());
    rig.ecu.poke(0x0500, 0xAB);
    rig.ecu.poke(0x0501, 0xCD);
    rig.ecu.poke(0x0502, 0xEF);
    ASSERT_TRUE(rig.identify());

    TransactionOptions callbacks;
    callbacks.setTag(7);
    std::vector<std::uint8_t> seen;
    std::vector<std::pair<EcuError, int>> finished;
    callbacks.operation().connect([&](const EcuOperation& record, int) {
        if (record.error == 0)
            seen.insert(seen.end(), record.data.begin(), record.data.end());
    });
    callbacks.finished().connect([&](EcuError code, int tag) { finished.emplace_back(code, tag); });

    // Three bytes need two frames of the 13-bit form.
    const std::uint64_t id = rig.engine->readWrite(comms::Command(EcuDataRef{0x0500, 3, 0}, comms::CommandRead), 0, -1);
    ASSERT_NE(0u, id);
    EXPECT_TRUE(rig.engine->connectRequest(id, callbacks));
    EXPECT_FALSE(rig.engine->connectRequest(id + 100, callbacks));
    ASSERT_TRUE(rig.waitFinished(id));
    EXPECT_EQ(0u, rig.mediator.finished[id]);
    EXPECT_EQ((std::vector<std::uint8_t>{0xAB, 0xCD, 0xEF}), seen);
    ASSERT_EQ(1u, finished.size());
    EXPECT_EQ(0u, finished[0].first);
    EXPECT_EQ(7, finished[0].second);
    rig.engine->disconnect(1);
}

TEST_P(OrvoCommsLink, PendingWriteSurvivesACutOrStalledLinkAndIsNotReportedDone)
{
    for (const bool cut : {true, false})
    {
        SCOPED_TRACE(cut ? "cut" : "stalled");
        CommsRig rig(GetParam());
        ASSERT_TRUE(rig.identify());

        if (cut)
            rig.cut();
        rig.ecu.silent = true;
        const std::uint8_t value[] = {0x5A, 0x5B};
        rig.engine->write(EcuDataRef{0x0300, 2, 0}, value);
        rig.engine->flushWrites();
        // The engine has tried and failed; nothing may count as written meanwhile.
        EXPECT_TRUE(pumpUntil(*rig.engine, [&] { return rig.engine->status().has(CommsStatus::Errors); }));
        EXPECT_FALSE(rig.engine->isWriteCacheEmpty());
        EXPECT_TRUE(rig.engine->isWritePending(EcuDataRef{0x0301, 1, 0}));
        EXPECT_EQ(0, rig.ecu.at(0x0300));

        rig.ecu.silent = false;
        if (cut)
            rig.restore();
        ASSERT_TRUE(pumpUntil(*rig.engine, [&] { return rig.engine->isWriteCacheEmpty(); }, std::chrono::seconds(20)));
        EXPECT_EQ(0x5A, rig.ecu.at(0x0300));
        EXPECT_EQ(0x5B, rig.ecu.at(0x0301));
        EXPECT_TRUE(pumpUntil(*rig.engine, [&] { return !rig.engine->status().has(CommsStatus::Errors); }));
        if (cut && rig.simulated)
            EXPECT_GE(rig.simulated->created.load(), 1);
        rig.engine->disconnect(1);
        EXPECT_FALSE(rig.engine->hasWorkerThread());
    }
}

TEST_P(OrvoCommsLink, IdentifyWaitsOutACutLinkAndTheEngineReopensThePort)
{
    CommsRig rig(GetParam());
    rig.cut();
    ASSERT_EQ(0u, rig.engine->connect());
    const std::uint64_t id = rig.engine->identify();
    // No identity while the link is gone, but the request keeps trying.
    EXPECT_FALSE(pumpUntil(*rig.engine, [&] { return rig.finished(id); }, std::chrono::milliseconds(400)));
    rig.restore();
    ASSERT_TRUE(rig.waitFinished(id));
    EXPECT_EQ(0u, rig.mediator.finished[id]);
    if (rig.simulated)
        EXPECT_GE(rig.simulated->created.load(), 1);
    rig.engine->disconnect(1);
}

TEST_P(OrvoCommsLink, CancelAndDisconnectFinishOutstandingRequests)
{
    CommsRig rig(GetParam());
    rig.ecu.silent = true;
    ASSERT_EQ(0u, rig.engine->connect());
    const std::uint64_t cancelled = rig.engine->identify();
    rig.engine->cancelRequest(cancelled);
    ASSERT_TRUE(rig.waitFinished(cancelled));
    EXPECT_EQ(EcuErrorCancelled, rig.mediator.finished[cancelled]);

    const std::uint64_t cut = rig.engine->identify();
    pumpUntil(*rig.engine, [&] { return rig.ecu.requests.load() > 0; });
    rig.engine->disconnect(1);
    EXPECT_FALSE(rig.engine->hasWorkerThread());
    ASSERT_TRUE(rig.waitFinished(cut));
    EXPECT_NE(0u, rig.mediator.finished[cut]);
}

} // namespace
