#include "orvocom/orvocom_ecucalxfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "orvo/orvo_exception.h"

#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectid.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_region.h"
#include "orvocom_test_blockecu.h"
#include "orvocom_test_nativeecu.h"
#include "orvocom_test_txnmediator.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

const std::vector<BlockEcu::Span> kSpans = {{0x0100, 0x01FE}, {0x0400, 0x0100}};

/// Compares what the ECU gave back with the working calibration, byte by byte.
class VerifyingMediator : public TxnMediator
{
public:
    int mismatches = -1;
    /// What the ECU should hold; the working calibration when empty.
    orvo::RefCountedGuardedPtr<ICalibration> expected;
    /// The application's list of running transactions keeps prerequisites alive.
    std::vector<orvo::RefCountedGuardedPtr<EcuTransaction>> active;
    bool runImmediately(const orvo::RefCountedGuardedPtr<EcuTransaction>& t, const TransactionOptions& o) override
    {
        active.push_back(t);
        return TxnMediator::runImmediately(t, o);
    }
    int reportVerification(ICalibration* readBack) override
    {
        mismatches = 0;
        ICalibration* working = expected ? expected.get() : ecu->getCalibration();
        if (!working || !readBack)
            return 19;
        for (const auto& s : kSpans)
            for (std::uint32_t i = 0; i < s.length; ++i)
            {
                std::uint8_t a = 0, b = 0;
                readBack->readBytes(EcuDataRef{s.address + i, 1, 0}, &a, nullptr);
                working->readBytes(EcuDataRef{s.address + i, 1, 0}, &b, nullptr);
                mismatches += a != b;
            }
        return mismatches == 0 ? 0 : 19;
    }
};

orvo::RefCountedGuardedPtr<Kiv> makeCalXferDefinition()
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    kiv->setIdentity(EcuIdentity("TESTECU1", "1.02"));
    kiv->defaultProtocol() = ProtocolSelection::fromIndex(0);
    kiv->defaultProtocol().maxReadLength = 2;
    kiv->defaultProtocol().maxWriteLength = 2;
    EcuString* serial = kiv->getFixedString(SerialNumberId);
    serial->setDataRef(EcuDataRef{0x0600, 1, 0});
    serial->setLength(4);
    const std::int32_t kinds[] = {0, 2};
    for (int i = 0; i < 2; ++i)
    {
        Region* r = kiv->createRegion();
        r->setName(i == 0 ? L"main" : L"whole");
        const std::uint32_t length = i == 0 ? 0x200 : 0x100;
        r->setStart(EcuDataRef{kSpans[std::size_t(i)].address, 1, 0});
        r->setChecksumLocation(EcuDataRef{kSpans[std::size_t(i)].address + length - 2, 2, 0});
        r->deriveLength();
        r->setKind(kinds[i]);
    }
    return kiv;
}

/// The ECU object of the application on a pseudo-terminal, and the transactions run on it.
struct CalRun
{
    explicit CalRun(bool blocks) : directDispatch(CommsApi::isDirectDispatch())
    {
        CommsApi::setDirectDispatch(true);
        ecu.poke(NativeEcu::kIdentityAddress + 20, blocks ? 0x91 : 0x00);
        block.calSpans = kSpans;
        mediator.factory = std::make_shared<PtyFactory>(pty.link(), 0.2);
        mediator.definition = makeCalXferDefinition();
    }
    ~CalRun()
    {
        mediator.ecu->disconnect();
        noWorkerLeft(*mediator.ecu);
        CommsApi::setDirectDispatch(directDispatch);
    }

    /// Runs the transaction to its end; its result, or -1 when it did not end in time.
    std::int64_t run(EcuTransaction* transaction, std::chrono::seconds bound = std::chrono::seconds(60))
    {
        orvo::RefCountedGuardedPtr<EcuTransaction> keep(transaction);
        TransactionOptions options;
        Observer observer(options);
        mediator.runImmediately(keep, options);
        if (!pump(*mediator.ecu, [&] { return !observer.finished.empty(); }, bound))
            return -1;
        return observer.finished.back();
    }

    void fillEcu(std::uint8_t seed)
    {
        for (const auto& s : kSpans)
            for (std::uint32_t i = 0; i < s.length; ++i)
                ecu.poke(s.address + i, std::uint8_t(seed + i * 7 + (s.address >> 8)));
    }
    std::vector<std::uint8_t> ecuImage()
    {
        std::vector<std::uint8_t> out;
        for (const auto& s : kSpans)
            for (std::uint32_t i = 0; i < s.length; ++i)
                out.push_back(ecu.at(s.address + i));
        return out;
    }
    std::vector<std::uint8_t> image(ICalibration& cal)
    {
        std::vector<std::uint8_t> out;
        for (const auto& s : kSpans)
            for (std::uint32_t i = 0; i < s.length; ++i)
            {
                std::uint8_t b = 0;
                cal.readBytes(EcuDataRef{s.address + i, 1, 0}, &b, nullptr);
                out.push_back(b);
            }
        return out;
    }
    orvo::RefCountedGuardedPtr<Calibration> edited(std::uint8_t seed)
    {
        orvo::RefCountedGuardedPtr<Calibration> cal = Calibration::createFrom(*mediator.ecu->getCalibration());
        for (const auto& s : kSpans)
            for (std::uint32_t i = 0; i < s.length; ++i)
            {
                const std::uint8_t b = std::uint8_t(seed + i * 3);
                cal->writeBytes(EcuDataRef{s.address + i, 1, 0}, &b, 0, false);
            }
        return cal;
    }

    bool directDispatch;
    NativeEcu ecu;
    BlockEcu block{ecu};
    PtyEcu pty{ecu};
    VerifyingMediator mediator;
};

TEST(EcuCalXfer, ReadWriteVerifyAndClearAWholeCalibration)
{
    for (const bool blocks : {true, false})
    {
        SCOPED_TRACE(blocks ? "blocks" : "plain reads and writes");
        CalRun run(blocks);
        run.fillEcu(0x31);

        // Not connected yet: the read connects first.
        ASSERT_EQ(0, run.run(new EcuDownloadCal(0)));
        Ecu& ecu = *run.mediator.ecu;
        ASSERT_NE(nullptr, ecu.getCalibration());
        EXPECT_TRUE(ecu.connectionReady());
        EXPECT_EQ(run.ecuImage(), run.image(*ecu.getCalibration()));
        EXPECT_TRUE(run.mediator.hasText("Read calibration completed."));
        EXPECT_EQ(blocks, run.mediator.hasText("Checking not running flag...") ||
                              ecu.comms().engine()->identity().hasCalBlockTransfer());

        const auto edited = run.edited(0x55);
        ASSERT_EQ(0, run.run(new EcuUploadCal(edited.get())));
        EXPECT_EQ(run.image(*edited), run.ecuImage());

        ASSERT_EQ(0, run.run(new EcuVerifyCal()));
        EXPECT_EQ(0, run.mediator.mismatches);

        ASSERT_EQ(0, run.run(new EcuClearCal(false, 0)));
        EXPECT_EQ(run.image(*ecu.getCalibration()), run.ecuImage());
        EXPECT_TRUE(run.mediator.hasText("Clear calibration completed."));
    }
}

TEST(EcuCalXfer, VerifyAfterAnInterruptedWriteFindsEveryMismatch)
{
    CalRun run(true);
    run.fillEcu(0x10);
    ASSERT_EQ(0, run.run(new EcuDownloadCal(0)));
    const std::vector<std::uint8_t> before = run.ecuImage();

    // The ECU falls silent while the second block is on its way; the write is given up.
    run.block.fault(1, BlockEcu::Fault::Die);
    const auto edited = run.edited(0xA0);
    orvo::RefCountedGuardedPtr<EcuUploadCal> upload(new EcuUploadCal(edited.get()));
    TransactionOptions options;
    Observer observer(options);
    run.mediator.runImmediately(upload, options);
    ASSERT_TRUE(pump(*run.mediator.ecu, [&] { return run.block.deadBytes() >= 3 * 257; }));
    EXPECT_TRUE(observer.finished.empty());
    upload->cancel();
    ASSERT_TRUE(pump(*run.mediator.ecu, [&] { return !observer.finished.empty(); }));
    EXPECT_EQ(EcuErrorCancelled, observer.finished.back());

    run.block.revive();
    run.ecu.silent = false;
    const std::vector<std::uint8_t> after = run.ecuImage();
    const std::vector<std::uint8_t> wanted = run.image(*edited);
    int expected = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        expected += after[i] != wanted[i];
    ASSERT_GT(expected, 0);
    EXPECT_NE(before, after) << "the first block went in";

    // The failed write closed the connection; the user connects again and verifies.
    if (!run.mediator.ecu->isOnline())
        ASSERT_EQ(0, run.run(new EcuConnect(0)));
    run.mediator.expected = edited.get();
    EXPECT_EQ(19, run.run(new EcuVerifyCal()));
    EXPECT_EQ(expected, run.mediator.mismatches);
}

TEST(EcuCalXfer, FailuresAndWhatEachTransactionTouches)
{
    CalRun run(false);
    EXPECT_EQ(17, run.run(new EcuVerifyCal()));
    EXPECT_TRUE(run.mediator.hasText("Cannot verify when disconnected."));
    EXPECT_FALSE(EcuDownloadCal(0).modifiesEcu());
    EXPECT_FALSE(EcuVerifyCal().modifiesEcu());
    EXPECT_TRUE(EcuUploadCal(orvo::String("x")).modifiesEcu());
    EXPECT_TRUE(EcuClearCal(false, 0).modifiesEcu());

    ASSERT_EQ(0, run.run(new EcuDownloadCal(0)));
    Ecu& ecu = *run.mediator.ecu;
    ICalibration* bound = ecu.getCalibration();
    // A read that only saves leaves the binding as it was.
    ASSERT_EQ(0, run.run(new EcuDownloadCal(EcuDownloadCal::DoNotBind)));
    EXPECT_EQ(bound, ecu.getCalibration());

    // A calibration of another ECU type, with nothing to convert it, is refused.
    orvo::RefCountedGuardedPtr<Kiv> other(new Kiv);
    other->setIdentity(EcuIdentity("OTHERECU", "9.99"));
    auto foreign = Calibration::create(other.get());
    EXPECT_EQ(8, run.run(new EcuUploadCal(foreign.get())));
    EXPECT_EQ(6, run.run(new EcuUploadCal(orvo::String("/nonexistent/file.cal"))));
}

TEST(EcuCalXfer, FilesAreSavedPlainOrEncipheredAndWrittenFromTheirPath)
{
    char pattern[] = "/tmp/calxferXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string dir = pattern;
    const auto file = [&](const char* name) { return orvo::FromUtf8(dir + "/" + name); };
    {
        CalRun run(false);
        run.fillEcu(0x31);
        const std::vector<std::uint8_t> first = run.ecuImage();
        ASSERT_EQ(0, run.run(new EcuDownloadCal(file("plain.cal"), EcuDownloadCal::DoNotBind)));
        orvo::RefCountedGuardedPtr<EcuDownloadCal> secret(new EcuDownloadCal(file("secret.cal"), 0));
        const std::vector<std::uint8_t> key{'k', 'e', 'y', '1'};
        secret->setFileKey(key);
        ASSERT_EQ(0, run.run(secret.get()));

        ICalibration::Messages notes;
        Kiv& kiv = *run.mediator.definition;
        // The installed definitions, as the application registers them.
        struct Installed
        {
            explicit Installed(orvo::RefCountedGuardedPtr<Kiv> kiv)
            {
                Kiv::setLoader([kiv](const EcuIdentity& id) {
                    return kiv->identity().compare(id) ? kiv : orvo::RefCountedGuardedPtr<Kiv>();
                });
            }
            ~Installed() { Kiv::setLoader({}); }
        } installed(run.mediator.definition);
        auto deciphered = Calibration::loadEncrypted(file("secret.cal"), key, notes);
        ASSERT_TRUE(deciphered);
        EXPECT_EQ(first, run.image(*deciphered));
        EXPECT_THROW(Calibration::loadForDefinition(file("secret.cal"), kiv, notes), orvo::Exception)
            << "with a key nothing is saved in the clear";

        // The ECU changes; the plain file puts the first calibration back.
        run.fillEcu(0x77);
        ASSERT_NE(first, run.ecuImage());
        ASSERT_EQ(0, run.run(new EcuUploadCal(file("plain.cal"))));
        EXPECT_EQ(first, run.ecuImage());

        // A file the loader cannot read fails with its reason.
        std::ofstream(dir + "/text.cal") << "just some text, not a calibration";
        run.mediator.texts.clear();
        EXPECT_EQ(6, run.run(new EcuUploadCal(file("text.cal"))));
        EXPECT_TRUE(run.mediator.hasText(("Cannot load calibration file " + dir + "/text.cal.").c_str()));
        EXPECT_EQ(first, run.ecuImage());
    }
    std::filesystem::remove_all(dir);
}

} // namespace
