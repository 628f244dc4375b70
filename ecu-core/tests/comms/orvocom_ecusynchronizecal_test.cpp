#include "orvocom/orvocom_ecusynchronizecal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <set>
#include <utility>

#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_ecu.h"
#include "orvocom/orvocom_ecuconnect.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivobjectid.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_region.h"
#include "orvocom_test_nativeecu.h"
#include "orvocom_test_txnmediator.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

/// One region of the test definition and what the ECU holds for it.
struct RegionCase
{
    const char* name;
    std::uint32_t start;
    std::uint32_t length;
    std::uint32_t width;
    std::int32_t kind;
    std::int32_t endianMode;
    /// The ECU's checksum word of the region (kNone: none).
    std::uint32_t word;
    /// Bytes at the checksum location, then at the word, in ECU memory order.
    Bytes checksumBytes;
    Bytes wordBytes;
    /// What the transactions should make of them.
    std::uint64_t checksum;
    std::uint32_t checksumType;
    std::uint32_t wordValue;
};

const std::vector<RegionCase> kRegions = {
    {"big16", 0x0100, 0x100, 2, 0, 0, 0x0800, {0xA1, 0xB2}, {0x0F, 0x1E}, 0xA1B2, 2, 0x0F1E},
    {"crc32", 0x0200, 0x80, 4, 1, 0, 0x0804, {0x12, 0x34, 0x56, 0x78}, {0xDE, 0xAD, 0xBE, 0xEF}, 0x12345678, 4,
     0xDEADBEEF},
    {"little16", 0x0300, 0x40, 2, 0, 1, 0x0808, {0xC3, 0xD4}, {0x34, 0x12}, 0xD4C3, 2, 0x1234},
    {"byte", 0x0380, 0x20, 1, 0, 0, kNone, {0x5E}, {}, 0x5E, 1, 0},
    // No checksum that can be read back, yet the ECU keeps a word for it.
    {"discontinuous", 0x0400, 0x40, 2, 2, 0, 0x080A, {0x99, 0x98}, {0x00, 0x2A}, 0, 0, 0x002A},
    {"nochecksum", 0x0440, 0x40, 2, 3, 0, kNone, {0x97, 0x96}, {}, 0, 0, 0},
    {"empty", 0x0500, 0, 2, 0, 0, 0x080C, {}, {0x77, 0x77}, 0, 0, 0},
};

std::uint32_t checksumAddress(const RegionCase& c) { return c.start + c.length - c.width; }
/// The calibration read leaves the checksums to the checksums read.
std::uint32_t dataLength(const RegionCase& c) { return c.length == 0 ? 0 : c.length - c.width; }

orvo::RefCountedGuardedPtr<Kiv> makeDefinition(const std::vector<RegionCase>& regions)
{
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv);
    kiv->setIdentity(EcuIdentity("TESTECU1", "1.02"));
    kiv->defaultProtocol() = ProtocolSelection::fromIndex(0);
    kiv->defaultProtocol().maxReadLength = 2;
    kiv->defaultProtocol().maxWriteLength = 2;
    EcuString* serial = kiv->getFixedString(SerialNumberId);
    serial->setDataRef(EcuDataRef{0x0600, 1, 0});
    serial->setLength(4);
    for (const RegionCase& c : regions)
    {
        Region* r = kiv->createRegion();
        r->setName(orvo::FromUtf8(c.name));
        r->setStart(EcuDataRef{c.start, 1, 0});
        r->setChecksumLocation(EcuDataRef{c.start, c.width, 0});
        r->setLength(c.length);
        r->setKind(c.kind);
        r->setEndianMode(c.endianMode);
        r->setThirdRange(EcuDataRef{c.word, std::uint32_t(c.wordBytes.size()), 0});
        r->bindCalibration(nullptr);
    }
    return kiv;
}

class SyncMediator : public TxnMediator
{
public:
    std::vector<int> connected;
    /// The application's list of running transactions keeps prerequisites alive.
    std::vector<orvo::RefCountedGuardedPtr<EcuTransaction>> active;
    bool runImmediately(const orvo::RefCountedGuardedPtr<EcuTransaction>& t, const TransactionOptions& o) override
    {
        active.push_back(t);
        return TxnMediator::runImmediately(t, o);
    }
    void onConnected(int result) override { connected.push_back(result); }
};

/// The application's ECU object on the in-memory port; the ECU notes the address of every read.
struct SyncRun
{
    explicit SyncRun(const std::vector<RegionCase>& regions = kRegions) : directDispatch(CommsApi::isDirectDispatch())
    {
        CommsApi::setDirectDispatch(true);
        ecu.poke(NativeEcu::kIdentityAddress + 20, 0x00);
        factory = std::make_shared<SimulatedFactory>(ecu);
        mediator.factory = factory;
        mediator.definition = makeDefinition(regions);
        for (const RegionCase& c : regions)
        {
            for (std::uint32_t i = 0; i < c.length; ++i)
                ecu.poke(c.start + i, std::uint8_t(0x40 + i * 5 + (c.start >> 8)));
            for (std::size_t i = 0; i < c.checksumBytes.size(); ++i)
                ecu.poke(checksumAddress(c) + std::uint32_t(i), c.checksumBytes[i]);
            for (std::size_t i = 0; i < c.wordBytes.size(); ++i)
                ecu.poke(c.word + std::uint32_t(i), c.wordBytes[i]);
        }
        ecu.setFrameHook([this](const Bytes& in, std::size_t at, Bytes&, std::array<std::uint8_t, 8192>&) {
            if ((in[at] & 0xC0) != 0xC0)
                return NativeEcu::kNotMine;
            if (in.size() - at < 2)
                return std::size_t(0);
            const std::uint32_t address = (std::uint32_t(in[at] & 0x1F) << 8) | in[at + 1];
            std::lock_guard lock(readsLock);
            reads.push_back(address);
            if (in[at] & 0x20)
                reads.push_back(address + 1);
            return NativeEcu::kNotMine;
        });
    }
    ~SyncRun()
    {
        mediator.ecu->disconnect();
        noWorkerLeft(*mediator.ecu);
        ecu.setFrameHook({});
        CommsApi::setDirectDispatch(directDispatch);
    }

    /// Starts the transaction; the caller's observer sees how it ends.
    void start(EcuTransaction* transaction)
    {
        observer = std::make_unique<Observer>(options);
        mediator.runImmediately(orvo::RefCountedGuardedPtr<EcuTransaction>(transaction), options);
    }
    bool wait(std::chrono::seconds bound = std::chrono::seconds(60))
    {
        return pump(*mediator.ecu, [&] { return !observer->finished.empty(); }, bound);
    }
    /// Runs the transaction to its end; its result, or -1 when it did not end in time.
    std::int64_t run(EcuTransaction* transaction)
    {
        orvo::RefCountedGuardedPtr<EcuTransaction> keep(transaction);
        start(transaction);
        return wait() ? std::int64_t(observer->finished.back()) : -1;
    }
    std::int64_t connect()
    {
        const std::int64_t result = run(new EcuConnect(0));
        takeReads();
        return result;
    }
    /// The addresses read since the last call, in the order the ECU saw them.
    std::vector<std::uint32_t> takeReads()
    {
        std::lock_guard lock(readsLock);
        return std::exchange(reads, {});
    }
    Bytes ecuBytes(std::uint32_t address, std::uint32_t length)
    {
        Bytes out;
        for (std::uint32_t i = 0; i < length; ++i)
            out.push_back(ecu.at(address + i));
        return out;
    }
    static Bytes bytes(ICalibration& cal, std::uint32_t address, std::uint32_t length)
    {
        Bytes out(length);
        for (std::uint32_t i = 0; i < length; ++i)
            cal.readBytes(EcuDataRef{address + i, 1, 0}, &out[i], nullptr);
        return out;
    }

    bool directDispatch;
    NativeEcu ecu;
    std::shared_ptr<SimulatedFactory> factory;
    SyncMediator mediator;
    TransactionOptions options;
    std::unique_ptr<Observer> observer;
    std::mutex readsLock;
    std::vector<std::uint32_t> reads;
};

std::set<std::uint32_t> span(std::uint32_t address, std::uint32_t length)
{
    std::set<std::uint32_t> out;
    for (std::uint32_t i = 0; i < length; ++i)
        out.insert(address + i);
    return out;
}

/// Exactly these addresses were read, beside the engine's polls of the identity.
void expectReads(const std::set<std::uint32_t>& expected, const std::vector<std::uint32_t>& reads)
{
    std::set<std::uint32_t> seen;
    for (std::uint32_t a : reads)
        if (a < NativeEcu::kIdentityAddress)
            seen.insert(a);
    std::vector<std::uint32_t> missing, extra;
    std::set_difference(expected.begin(), expected.end(), seen.begin(), seen.end(), std::back_inserter(missing));
    std::set_difference(seen.begin(), seen.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_EQ(std::vector<std::uint32_t>{}, missing);
    EXPECT_EQ(std::vector<std::uint32_t>{}, extra);
}

TEST(EcuSynchronizeCal, ReadsEveryRegionWordThenTheWholeCalibration)
{
    SyncRun run;
    // Not connected yet: the synchronisation connects first.
    orvo::RefCountedGuardedPtr<EcuSynchronizeCal> sync(new EcuSynchronizeCal(0));
    ASSERT_EQ(0, run.run(sync.get()));
    EXPECT_TRUE(run.observer->errors.empty());

    std::vector<std::uint32_t> words;
    for (const RegionCase& c : kRegions)
        words.push_back(c.wordValue);
    EXPECT_EQ(words, sync->regionWords());

    // Every word before any of the calibration, in region order; nothing of an empty region.
    std::vector<std::uint32_t> reads = run.takeReads();
    std::vector<std::uint32_t> wordReads;
    for (const RegionCase& c : kRegions)
        if (c.length != 0)
            for (std::uint32_t a : span(c.word, std::uint32_t(c.wordBytes.size())))
                wordReads.push_back(a);
    const auto firstWord = std::find(reads.begin(), reads.end(), wordReads.front());
    ASSERT_NE(reads.end(), firstWord);
    ASSERT_GE(std::size_t(reads.end() - firstWord), wordReads.size());
    EXPECT_EQ(wordReads, std::vector<std::uint32_t>(firstWord, firstWord + std::ptrdiff_t(wordReads.size())));
    EXPECT_EQ(0, std::count(reads.begin(), reads.end(), 0x080Cu));

    Ecu& ecu = *run.mediator.ecu;
    ASSERT_NE(nullptr, ecu.getCalibration());
    EXPECT_TRUE(ecu.connectionReady());
    for (const RegionCase& c : kRegions)
        EXPECT_EQ(run.ecuBytes(c.start, dataLength(c)), SyncRun::bytes(*ecu.getCalibration(), c.start, dataLength(c)))
            << c.name;
    EXPECT_TRUE(run.mediator.hasText("Reading checksums..."));
    EXPECT_TRUE(run.mediator.hasText("Reading Calibration..."));
    EXPECT_EQ((std::vector<int>{0}), run.mediator.connected);
}

TEST(EcuReadChecksums, KeepsTheChecksumTheEcuHoldsForEveryRegion)
{
    SyncRun run;
    ASSERT_EQ(0, run.run(new EcuSynchronizeCal(0)));
    Calibration& mirror = *run.mediator.ecu->getCalibration();
    std::vector<Bytes> image;
    for (const RegionCase& c : kRegions)
        image.push_back(SyncRun::bytes(mirror, c.start, c.length));

    // A store let the ECU compute new checksums.
    std::vector<RegionCase> stored = kRegions;
    for (RegionCase& c : stored)
        for (std::size_t i = 0; i < c.checksumBytes.size(); ++i)
        {
            c.checksumBytes[i] = std::uint8_t(c.checksumBytes[i] ^ 0x5A);
            run.ecu.poke(checksumAddress(c) + std::uint32_t(i), c.checksumBytes[i]);
        }
    run.takeReads();

    orvo::RefCountedGuardedPtr<EcuReadChecksums> read(new EcuReadChecksums);
    ASSERT_EQ(0, run.run(read.get()));
    ASSERT_EQ(kRegions.size(), read->results().size());
    std::set<std::uint32_t> expectedReads;
    for (std::size_t i = 0; i < stored.size(); ++i)
    {
        const RegionCase& c = stored[i];
        SCOPED_TRACE(c.name);
        const bool readable = c.checksumType != 0;
        std::uint64_t value = 0;
        if (readable)
        {
            for (std::size_t b = 0; b < c.width; ++b)
                value = (value << 8) | c.checksumBytes[c.endianMode == 1 ? c.width - 1 - b : b];
            const std::set<std::uint32_t> at = span(checksumAddress(c), c.width);
            expectedReads.insert(at.begin(), at.end());
            std::copy(c.checksumBytes.begin(), c.checksumBytes.end(), image[i].end() - c.width);
        }
        EXPECT_EQ(value, read->results()[i].value);
        EXPECT_EQ(c.checksumType, read->results()[i].type);
        // Only the checksum changes in the mirror.
        EXPECT_EQ(image[i], SyncRun::bytes(mirror, c.start, c.length));
    }
    expectReads(expectedReads, run.takeReads());
    EXPECT_TRUE(run.mediator.hasText("Read checksums."));
}

TEST(EcuReadChecksums, ADefinitionWithoutRegionsReadsNothing)
{
    SyncRun run(std::vector<RegionCase>{});
    ASSERT_EQ(0, run.connect());
    orvo::RefCountedGuardedPtr<EcuReadChecksums> read(new EcuReadChecksums);
    ASSERT_EQ(0, run.run(read.get()));
    EXPECT_TRUE(read->results().empty());
    EXPECT_TRUE(run.mediator.hasText("Read checksums."));
    EXPECT_FALSE(run.mediator.hasText("Reading checksums..."));
}

// A declined unlock and connect reason 4 both leave the calibration to the ECU: only the
// unsecure pages come in, and the mediator's connect handling is not told.
TEST(EcuSynchronizeCal, AnEcuLeftLockedGivesOnlyItsUnsecureData)
{
    struct Case
    {
        const char* name;
        int reason;
        int declined;
    };
    for (const Case& k : {Case{"reason 4", 4, 0}, Case{"unlock declined", 0, 1}})
    {
        SCOPED_TRACE(k.name);
        SyncRun run;
        run.mediator.definition->unsecurePages().push_back(EcuDataRef{0x0300, 0x40, 0});
        ASSERT_EQ(0, run.connect());
        Ecu& ecu = *run.mediator.ecu;
        ecu.setUnlockDeclined(k.declined);

        orvo::RefCountedGuardedPtr<EcuSynchronizeCal> sync(new EcuSynchronizeCal(k.reason));
        ASSERT_EQ(0, run.run(sync.get()));
        EXPECT_EQ(kRegions.size(), sync->regionWords().size());
        std::set<std::uint32_t> expected = span(0x0300, 0x40);
        for (const RegionCase& c : kRegions)
            if (c.length != 0)
                for (std::uint32_t a : span(c.word, std::uint32_t(c.wordBytes.size())))
                    expected.insert(a);
        expectReads(expected, run.takeReads());
        ASSERT_NE(nullptr, ecu.getCalibration());
        EXPECT_EQ(run.ecuBytes(0x0300, 0x40), SyncRun::bytes(*ecu.getCalibration(), 0x0300, 0x40));
        EXPECT_TRUE(run.mediator.hasText("Reading Unsecure Data"));
        EXPECT_TRUE(run.mediator.hasText("Read unsecure data"));
        EXPECT_FALSE(run.mediator.hasText("Reading Calibration..."));
        EXPECT_TRUE(run.mediator.connected.empty());
    }
}

// The link goes while the first checksum is outstanding and the engine keeps trying, so the
// user cancels. The checksums read ends there; the synchronisation notes the failed word and
// reads the calibration anyway once the link is back.
TEST(EcuSynchronizeCal, ACutLinkDuringTheChecksumsEndsTheReadButNotTheSynchronisation)
{
    {
        SCOPED_TRACE("checksums");
        SyncRun run;
        ASSERT_EQ(0, run.connect());
        run.factory->present = false;
        orvo::RefCountedGuardedPtr<EcuReadChecksums> read(new EcuReadChecksums);
        run.start(read.get());
        EXPECT_FALSE(run.wait(std::chrono::seconds(1)));
        EXPECT_TRUE(read->cancel());
        ASSERT_TRUE(run.wait());
        EXPECT_EQ((std::vector<EcuError>{EcuErrorCancelled}), run.observer->finished);
        EXPECT_TRUE(read->results().empty());
        EXPECT_FALSE(run.mediator.hasText("Read checksums."));
    }
    {
        SCOPED_TRACE("synchronisation");
        SyncRun run;
        ASSERT_EQ(0, run.connect());
        run.factory->present = false;
        orvo::RefCountedGuardedPtr<EcuSynchronizeCal> sync(new EcuSynchronizeCal(0));
        run.start(sync.get());
        EXPECT_FALSE(run.wait(std::chrono::seconds(1)));
        sync->cancel();
        run.factory->present = true;
        ASSERT_TRUE(run.wait());
        EXPECT_EQ((std::vector<EcuError>{0}), run.observer->finished);
        EXPECT_EQ((std::vector<orvo::String>{orvo::String("Reading checksums failed.")}), run.observer->errors);
        EXPECT_TRUE(sync->regionWords().empty());
        Ecu& ecu = *run.mediator.ecu;
        ASSERT_NE(nullptr, ecu.getCalibration());
        for (const RegionCase& c : kRegions)
            EXPECT_EQ(run.ecuBytes(c.start, dataLength(c)), SyncRun::bytes(*ecu.getCalibration(), c.start, dataLength(c)))
                << c.name;
        EXPECT_EQ((std::vector<int>{0}), run.mediator.connected);
    }
}

} // namespace
