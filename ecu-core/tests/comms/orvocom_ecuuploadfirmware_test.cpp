#include "orvocom/orvocom_ecuuploadfirmware.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "orvo/orvo_timerservice.h"
#include "orvo/orvo_timerserviceimpl.h"
#include "orvo_fakeclock.h"
#include "orvo_test_eventloop.h"

#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom_test_blockecu.h"
#include "orvocom_test_nativeecu.h"
#include "orvocom_test_txnmediator.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

class KeepingMediator : public TxnMediator
{
public:
    std::vector<orvo::RefCountedGuardedPtr<EcuTransaction>> active;
    bool runImmediately(const orvo::RefCountedGuardedPtr<EcuTransaction>& t, const TransactionOptions& o) override
    {
        active.push_back(t);
        return TxnMediator::runImmediately(t, o);
    }
};

/// A connected ECU with the given name and co-processor version, and a firmware image on disk.
struct FirmwareRun
{
    FirmwareRun(const char* ecuName, const char* coPro) : directDispatch(CommsApi::isDirectDispatch())
    {
        CommsApi::setDirectDispatch(true);
        char folder[] = "/tmp/orvo-fwupload-XXXXXX";
        if (::mkdtemp(folder))
            scratch = folder;
        image = scratch + "/image.fin";
        std::ofstream(image, std::ios::binary) << std::string(200, 'F');
        for (int i = 0; i < 8; ++i)
            ecu.poke(NativeEcu::kIdentityAddress + std::uint32_t(i), std::uint8_t(ecuName[i]));
        for (int i = 0; i < 5; ++i)
            ecu.poke(0x0700 + std::uint32_t(i), std::uint8_t(coPro[i]));
        mediator.factory = std::make_shared<PtyFactory>(pty.link(), 0.2);
        orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
        kiv->setIdentity(EcuIdentity(orvo::FromUtf8(ecuName), orvo::String("V1.02")));
        kiv->defaultProtocol() = ProtocolSelection::fromIndex(0);
        kiv->defaultProtocol().maxReadLength = 2;
        kiv->defaultProtocol().maxWriteLength = 2;
        auto version = std::make_unique<EcuString>(kiv.get(), orvo::String("copro version"), EcuDataRef{0x0700, 1, 0});
        version->setLength(5);
        kiv->addItem(std::move(version));
        auto isp = std::make_unique<EcuString>(kiv.get(), orvo::String("isp enable code"), EcuDataRef{0x0800, 1, 0});
        isp->setLength(1);
        kiv->addItem(std::move(isp));
        mediator.definition = kiv;
    }
    ~FirmwareRun()
    {
        mediator.ecu->disconnect();
        noWorkerLeft(*mediator.ecu);
        CommsApi::setDirectDispatch(directDispatch);
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    std::int64_t run(EcuTransaction* t)
    {
        orvo::RefCountedGuardedPtr<EcuTransaction> keep(t);
        TransactionOptions options;
        Observer observer(options);
        mediator.runImmediately(keep, options);
        if (!pump(*mediator.ecu, [&] { return !observer.finished.empty(); }))
            return -1;
        return observer.finished.back();
    }

    bool directDispatch;
    std::string scratch, image;
    NativeEcu ecu;
    BlockEcu block{ecu};
    PtyEcu pty{ecu};
    KeepingMediator mediator;
};

TEST(EcuUploadFirmware, CoProcessorVersionRuleThenIspThenTheImage)
{
    struct Case
    {
        const char* name;
        const char* ecuName;
        const char* firmware;
        const char* coPro;
        std::int64_t result;
    };
    const Case cases[] = {
        {"old co-processor refused", "QDI80ABC", "02X00", "00X34", 24},
        {"new enough co-processor", "QDI80ABC", "02X00", "00X35", 0},
        {"older firmware needs no check", "QDI80ABC", "01X99", "00X34", 0},
        {"other ECUs are not checked", "ZZQ80ABC", "02X00", "00X34", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FirmwareRun run(c.ecuName, c.coPro);
        ASSERT_EQ(0, run.run(new EcuConnect(0)));
        auto* upload = new EcuUploadFirmware(orvo::FromUtf8(run.image),
                                             EcuIdentity(orvo::FromUtf8(c.ecuName), orvo::FromUtf8(c.firmware)));
        upload->setVerifyIdentityAfter(false);
        EXPECT_EQ(c.result, run.run(upload));
        const bool sent = c.result == 0;
        EXPECT_EQ(sent, run.mediator.hasText("Enabling ISP..."));
        // The connect wrote its own code there; only a firmware run writes the programming one.
        EXPECT_EQ(sent ? EcuUploadFirmware::kIspEnableCode : EcuConnect::kConnectIspEnableCode, run.ecu.at(0x0800));
        EXPECT_EQ(sent ? 4u * 64u : 0u, run.block.firmware().size());
    }
}

TEST(EcuUploadFirmware, ALinkCutDuringTheImageIsNeverReportedProgrammed)
{
    FirmwareRun run("TESTECU1", "00X40");
    ASSERT_EQ(0, run.run(new EcuConnect(0)));
    run.block.fault(2, BlockEcu::Fault::Die);
    orvo::RefCountedGuardedPtr<EcuUploadFirmware> upload(new EcuUploadFirmware(orvo::FromUtf8(run.image)));
    TransactionOptions options;
    Observer observer(options);
    run.mediator.runImmediately(upload, options);
    ASSERT_TRUE(pump(*run.mediator.ecu, [&] { return run.block.deadBytes() >= 3 * 65; }));
    EXPECT_TRUE(observer.finished.empty());
    upload->cancel();
    ASSERT_TRUE(pump(*run.mediator.ecu, [&] { return !observer.finished.empty(); }));
    EXPECT_EQ(EcuErrorCancelled, observer.finished.back());
    EXPECT_FALSE(run.mediator.hasText("Programmed firmware in"));
    EXPECT_TRUE(run.mediator.hasText("Firmware upload aborted."));
    EXPECT_EQ(2, run.block.uploadedBlocks());
}

/// Installs a definition of its own for the identity a firmware check reports.
class AdoptingMediator : public KeepingMediator
{
public:
    std::vector<double> reasons;
    orvo::RefCountedGuardedPtr<Kiv> installed;
    int busy = 0;
    orvo::RefCountedGuardedPtr<Kiv> openKiv(const EcuIdentity& identity) override
    {
        const double reason = identity.getNumber("ConnectReason", -1);
        reasons.push_back(reason);
        if (reason != 2)
            return definition;
        if (busy > 0 && busy--)
            throw EcuInstallationInProgress(orvo::String("installing"));
        return installed;
    }
};

struct FirmwareAdoption : orvo::test::EventLoopTest
{
};

TEST_F(FirmwareAdoption, AVerifiedIdentityInstallsItsDefinition)
{
    struct Case
    {
        const char* what;
        bool definitionFound;
        int busy;
        std::int64_t result;
    };
    const Case cases[] = {
        {"found", true, 0, 0},
        {"busy, then found", true, 1, 0},
        {"no definition for the firmware", false, 0, EcuErrorDefinitionFile},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FirmwareRun run("TESTECU1", "00X40");
        AdoptingMediator mediator;
        mediator.factory = run.mediator.factory;
        mediator.definition = run.mediator.definition;
        if (c.definitionFound)
        {
            mediator.installed = new Kiv(*run.mediator.definition);
            mediator.installed->setEcuName(orvo::String("NEWDEF"));
        }
        mediator.busy = c.busy;
        const auto runOn = [&](EcuTransaction* t) {
            orvo::RefCountedGuardedPtr<EcuTransaction> keep(t);
            TransactionOptions options;
            Observer observer(options);
            mediator.runImmediately(keep, options);
            EXPECT_TRUE(pump(*mediator.ecu, [&] { return !observer.finished.empty(); }));
            return observer.finished;
        };
        ASSERT_EQ(std::vector<EcuError>{0}, runOn(new EcuConnect(0)));
        orvo::test::FakeClock::reset();
        orvo::TimerService timers(orvo::test::FakeClock::source());
        orvo::RefCountedGuardedPtr<EcuUploadFirmware> upload(
            new EcuUploadFirmware(orvo::FromUtf8(run.image), EcuIdentity("TESTECU1", "V1.02")));
        upload->setTimerService(&timers);
        TransactionOptions options;
        Observer observer(options);
        mediator.runImmediately(upload, options);
        for (int retry = 0; retry < c.busy; ++retry)
        {
            ASSERT_TRUE(pump(*mediator.ecu, [&] { return timers.pendingCount() == 1 || !observer.finished.empty(); }));
            ASSERT_TRUE(observer.finished.empty()) << "a busy installation is tried again later";
            orvo::test::FakeClock::tick += 3000;
            timers.impl().timer().Notify();
        }
        ASSERT_TRUE(pump(*mediator.ecu, [&] { return !observer.finished.empty(); }));
        EXPECT_EQ(std::vector<EcuError>{EcuError(c.result)}, observer.finished) << "completed once";
        EXPECT_EQ(std::size_t(2 + c.busy), mediator.reasons.size());
        EXPECT_EQ(2.0, mediator.reasons.back()) << "asked as a firmware check";
        EXPECT_EQ(c.result == 0, mediator.hasText("ECU name verified"));
        if (c.definitionFound)
            EXPECT_EQ(mediator.installed.get(), mediator.ecu->getKiv());
        mediator.ecu->disconnect();
        noWorkerLeft(*mediator.ecu);
    }
}

TEST(EcuUploadFirmware, NotOnlineEndsAtOnce)
{
    FirmwareRun run("TESTECU1", "00X40");
    EXPECT_EQ(0x10000000, run.run(new EcuUploadFirmware(orvo::FromUtf8(run.image))));
}

} // namespace
