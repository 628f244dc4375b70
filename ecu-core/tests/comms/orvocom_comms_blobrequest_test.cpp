#include "orvocom/comms/orvocom_comms_blobrequest.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "orvocom/comms/orvocom_comms_orvocomms.h"
#include "orvocom/comms/orvocom_comms_unsecuredatarequest.h"
#include "orvocom/comms/orvocom_comms_xferstream.h"
#include "orvocom/orvocom_commsapi.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_userscalar.h"
#include "orvocom/orvocom_protocolselection.h"
#include "orvocom/orvocom_smallbuffer.h"
#include "orvocom_test_nativeecu.h"

namespace {

using namespace orvocom;
using namespace orvocom::test;
using comms::OrvoComms;

/// An ECU keeping one file per file kind, served through the extended file commands.
class FileEcu
{
public:
    struct Seen
    {
        int kind;
        std::uint32_t offset;
        std::uint32_t size;
    };

    explicit FileEcu(NativeEcu& ecu) : m_ecu(ecu)
    {
        ecu.setFrameHook([this](const Bytes& in, std::size_t at, Bytes& out, std::array<std::uint8_t, 8192>&) {
            return serve(in, at, out);
        });
    }
    ~FileEcu() { m_ecu.setFrameHook({}); }

    std::map<unsigned, Bytes> files;
    std::vector<Seen> seen;

private:
    static std::uint8_t xorOf(const std::uint8_t* b, std::size_t n)
    {
        std::uint8_t x = 0;
        for (std::size_t i = 0; i < n; ++i)
            x ^= b[i];
        return x;
    }

    std::size_t serve(const Bytes& in, std::size_t at, Bytes& out)
    {
        const std::uint8_t b0 = in[at];
        if (b0 != 0x02 && b0 != 0x03)
            return NativeEcu::kNotMine;
        if (in.size() - at < 6)
            return 0;
        const std::uint8_t* f = in.data() + at;
        const unsigned sub = f[1] >> 4, code = f[1] & 0x0F;
        const std::uint32_t offset = (std::uint32_t(f[2]) << 24) | (std::uint32_t(f[3]) << 16) |
                                     (std::uint32_t(f[4]) << 8) | f[5];
        const bool erase = b0 == 0x02 && code == 0x0F;
        const std::size_t size = erase ? 0 : std::size_t(1) << code;
        const std::size_t length = b0 == 0x03 ? 6 : erase ? 7 : 7 + size;
        if (in.size() - at < length)
            return 0;
        Bytes& file = files[sub];
        out.insert(out.end(), f, f + 6);
        if (b0 == 0x03)
        {
            seen.push_back({21, offset, std::uint32_t(size)});
            for (std::size_t i = 0; i < size; ++i)
                out.push_back(offset + i < file.size() ? file[offset + i] : 0xFF);
            out.push_back(xorOf(out.data() + out.size() - (6 + size), 6 + size));
            return length;
        }
        seen.push_back({erase ? 23 : 22, offset, std::uint32_t(size)});
        if (erase)
            file.resize(offset);
        else
        {
            if (file.size() < offset + size)
                file.resize(offset + size, 0xFF);
            std::copy(f + 6, f + 6 + size, file.begin() + std::ptrdiff_t(offset));
        }
        out.push_back(f[length - 1]);
        return length;
    }

    NativeEcu& m_ecu;
};

/// A byte source for blob writes.
class BytesSource : public comms::MemoryXferStream
{
public:
    explicit BytesSource(Bytes bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t size() override { return m_bytes.size(); }
    void read(SmallBuffer& buffer, std::uint32_t length) override
    {
        const std::size_t n = m_at < m_bytes.size() ? std::min<std::size_t>(length, m_bytes.size() - m_at) : 0;
        buffer.assign(m_bytes.data() + m_at, n);
        m_at += n;
    }
    void seek(std::uint64_t position) override { m_at = std::size_t(position); }

private:
    Bytes m_bytes;
    std::size_t m_at = 0;
};

struct Rig
{
    Rig() : directDispatch(CommsApi::isDirectDispatch())
    {
        CommsApi::setDirectDispatch(true);
        factory = std::make_shared<PtyFactory>(pty.link());
        CommsParameters p;
        p.mediator = &mediator;
        engine = std::make_unique<OrvoComms>(p, factory);
        definition->defaultProtocol() = ProtocolSelection::fromIndex(1);
        definition->defaultProtocol().maxReadLength = 2;
        definition->defaultProtocol().maxWriteLength = 2;
    }
    ~Rig()
    {
        engine.reset();
        CommsApi::setDirectDispatch(directDispatch);
    }
    bool identify()
    {
        if (engine->connect() != 0)
            return false;
        const std::uint64_t id = engine->identify();
        if (!waitFinished(id) || mediator.finished[id] != 0)
            return false;
        engine->onEcuDefinitionLoaded(definition.get());
        return true;
    }
    bool waitFinished(std::uint64_t id)
    {
        return pumpUntil(*engine, [&] { return mediator.finished.count(id) != 0; }, std::chrono::seconds(20));
    }

    bool directDispatch;
    NativeEcu ecu;
    FileEcu files{ecu};
    PtyEcu pty{ecu};
    RecordingMediator mediator;
    std::shared_ptr<OrvoCommsFactory> factory;
    orvo::RefCountedGuardedPtr<Kiv> definition{new Kiv};
    std::unique_ptr<OrvoComms> engine;
};

TEST(BlobRequest, WritesHeaderChunksAndEndThenReadsItBack)
{
    Rig rig;
    ASSERT_TRUE(rig.identify());
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const comms::BlobDescriptor blob{orvo::String("setup"), 3, 64};
    const std::uint64_t id = rig.engine->writeBlob(blob, std::make_shared<BytesSource>(data));
    ASSERT_TRUE(rig.waitFinished(id));
    EXPECT_EQ(0u, rig.mediator.finished[id]);
    EXPECT_TRUE(rig.mediator.hasText("Blob write completed."));
    struct Expect
    {
        int kind;
        std::uint32_t offset, size;
    };
    const std::vector<Expect> expected = {{22, 0, 4}, {22, 4, 8}, {22, 12, 2}, {23, 14, 0}};
    ASSERT_EQ(expected.size(), rig.files.seen.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].kind, rig.files.seen[i].kind);
        EXPECT_EQ(expected[i].offset, rig.files.seen[i].offset);
        EXPECT_EQ(expected[i].size, rig.files.seen[i].size);
    }
    EXPECT_EQ((Bytes{14, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), rig.files.files[3]);

    auto sink = std::make_shared<comms::MemoryXferStream>();
    const std::uint64_t read = rig.engine->readBlob(blob, sink);
    ASSERT_TRUE(rig.waitFinished(read));
    EXPECT_EQ(0u, rig.mediator.finished[read]);
    EXPECT_EQ(data, sink->bytes());
    rig.engine->disconnect(1);
}

TEST(BlobRequest, EmptyAndOversizedBlobs)
{
    Rig rig;
    ASSERT_TRUE(rig.identify());
    rig.files.files[5] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint64_t read =
        rig.engine->readBlob({orvo::String("log"), 5, 64}, std::make_shared<comms::MemoryXferStream>());
    ASSERT_TRUE(rig.waitFinished(read));
    EXPECT_EQ(12u, rig.mediator.finished[read]);
    EXPECT_TRUE(rig.mediator.hasText("Nothing to download"));

    const std::uint64_t write =
        rig.engine->writeBlob({orvo::String("small"), 6, 8}, std::make_shared<BytesSource>(Bytes(5, 1)));
    ASSERT_TRUE(rig.waitFinished(write));
    EXPECT_EQ(0x1000000u, rig.mediator.finished[write]);
    EXPECT_TRUE(rig.mediator.hasText("Attempting to write more data than will fit into the blob."));
    rig.engine->disconnect(1);
}

TEST(UnsecureData, RangesMergeWhereTheyMeet)
{
    using R = std::vector<EcuDataRef>;
    const std::pair<R, R> cases[] = {
        {{{0x108, 0x20, 0}, {0x100, 0x10, 0}}, {{0x100, 0x28, 0}}},
        {{{0x100, 0x10, 0}, {0x110, 4, 0}}, {{0x100, 0x14, 0}}},
        {{{0x100, 0x10, 0}, {0x200, 4, 0}, {0x104, 2, 0}}, {{0x100, 0x10, 0}, {0x200, 4, 0}}},
    };
    for (const auto& [in, out] : cases)
    {
        const R got = comms::DownloadUnsecureDataRequest::merged(in);
        ASSERT_EQ(out.size(), got.size());
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_EQ(out[i].address, got[i].address);
            EXPECT_EQ(out[i].size, got[i].size);
        }
    }
}

TEST(UnsecureData, UserScalarSourcesAndTheLogRateAreRead)
{
    Rig rig;
    Kiv& kiv = *rig.definition;
    const EcuDataRef codes[] = {{0x200, 2, 0}, {0x202, 2, 0}, {0x280, 1, 0}, {0x300, 1, 0}, {0xFFFFFFFFu, 1, 0}};
    const wchar_t* names[] = {L"gain", L"shift", L"unused", L"log rate", L"nowhere"};
    for (int i = 0; i < 5; ++i)
    {
        Option* o = kiv.createOption();
        o->KivItem::setName(names[i]);
        o->setDataRef(codes[i]);
    }
    UserScalar* both = kiv.createUserScalar();
    both->setScalarOptionIndex(0);
    both->setOffsetOptionIndex(1);
    kiv.createUserScalar(); // fixed: no source objects
    kiv.createUserScalar()->setOffsetOptionIndex(4); // a source without an address adds nothing
    auto target = Calibration::create(&kiv);
    comms::DownloadUnsecureDataRequest request(*rig.engine, target.get());
    const std::vector<EcuDataRef> wanted = {{0x200, 4, 0}, {0x300, 1, 0}};
    ASSERT_EQ(wanted.size(), request.ranges().size());
    for (std::size_t i = 0; i < wanted.size(); ++i)
    {
        EXPECT_EQ(wanted[i].address, request.ranges()[i].address);
        EXPECT_EQ(wanted[i].size, request.ranges()[i].size);
    }
}

} // namespace

namespace {

TEST(TransferRateSwitch, AnEcuThatNeverAnswersAtTheNewRateFailsAndTheRateComesBack)
{
    Rig rig;
    ASSERT_TRUE(rig.identify());
    const int before = rig.engine->gateway().portRate();
    // The test ECU takes no extended writes: every attempt at either rate is refused.
    comms::RateSwitch rate;
    rate.code = EcuDataRef{0x0800, 1, 0};
    rate.bytes = {0x05};
    rate.rateA = 230400;
    rate.rateB = 57600;
    const std::uint64_t id = rig.engine->switchTransferRate(rate);
    ASSERT_NE(0u, id);
    ASSERT_TRUE(rig.waitFinished(id));
    EXPECT_EQ(17u, rig.mediator.finished[id]);
    EXPECT_EQ(before, rig.engine->gateway().portRate());
    EXPECT_EQ(0u, rig.engine->switchTransferRate(comms::RateSwitch{}));
    rig.engine->disconnect(1);
}

} // namespace
