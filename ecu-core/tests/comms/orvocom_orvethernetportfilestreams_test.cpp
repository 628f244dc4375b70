#include "orvocom/comms/orvocom_orvethernetportfileistream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <tuple>

#include "orvo/orvda_combinedlogsetupreader.h"
#include "orvo/orvo_tstream.h"
#include "orvocom/comms/orvocom_comms_port.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/comms/orvocom_orvethernetfilelink.h"
#include "orvocom/comms/orvocom_orvethernetportcoprofirmwareostream.h"
#include "orvocom/comms/orvocom_orvethernetportlogandsetupistream.h"
#include "orvocom/comms/orvocom_orvethernetbroadcastlistenersvc.h"
#include "orvocom/comms/orvocom_orvethernetport.h"
#include "orvocom_test_ecuresponder.h"

namespace {

using orvocom::OrvEthernetPortFileIStream;
using orvocom::OrvEthernetPortFileOStream;
using orvocom::OrvEthernetPortLogAndSetupIStream;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kNoReply = 0x4002000;

Bytes pattern(std::size_t n, int seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(i * 7 + seed + i / 251);
    return b;
}

// An ECU behind the link: files per kind, block streaming as datagrams, scripted losses.
class FakeEcu : public orvo::RefCountedGuardedObject, public orvocom::OrvEthernetFileLink
{
public:
    struct File
    {
        Bytes bytes;
        std::uint32_t blockSize = 1024;
    };
    using Request = std::tuple<std::uint32_t, std::uint16_t, unsigned>; // first, count, length

    orvo::RefCountedGuardedObject* linkOwner() override
    {
        return this;
    }
    std::uint32_t queryFile(std::uint8_t kind, std::uint64_t* size, std::uint32_t* blockSize) override
    {
        queried.push_back(kind);
        auto& script = answers[kind];
        if (!script.empty()) {
            std::tie(*size, *blockSize) = script.front();
            script.pop_front();
            return 0;
        }
        *size = files[kind].bytes.size();
        *blockSize = files[kind].blockSize;
        return 0;
    }
    std::uint32_t readBlock(std::uint8_t kind, std::uint32_t index, void* buffer, unsigned length,
                            unsigned* count) override
    {
        fetched.push_back(index);
        const File& f = files[kind];
        const std::size_t at = std::size_t(index) * f.blockSize;
        const std::size_t n = at < f.bytes.size() ? std::min<std::size_t>(length, f.bytes.size() - at) : 0;
        std::memcpy(buffer, f.bytes.data() + at, n);
        *count = unsigned(n);
        return 0;
    }
    std::uint32_t eraseFile(std::uint8_t kind, std::uint32_t* code) override
    {
        erased.push_back(kind);
        *code = 0x55;
        return 0;
    }
    std::uint32_t beginWrite(std::uint8_t kind, std::uint64_t size, std::uint32_t* blockSize) override
    {
        announced.emplace_back(kind, size);
        *blockSize = writeBlockSize;
        return 0;
    }
    std::uint32_t writeBlock(std::uint8_t, std::uint32_t index, const void* data, unsigned length) override
    {
        if (busyWrites > 0) {
            --busyWrites;
            return 28;
        }
        const auto* p = static_cast<const std::uint8_t*>(data);
        blocks.emplace_back(index, Bytes(p, p + length));
        return 0;
    }
    std::uint32_t endWrite(std::uint8_t, bool abort) override
    {
        ended.push_back(abort);
        return 0;
    }
    std::uint32_t requestBlocks(std::uint8_t kind, std::uint32_t first, std::uint16_t count, unsigned length) override
    {
        requests.emplace_back(first, count, length);
        if (auto it = injectBefore.find(first); it != injectBefore.end())
            datagrams.push_back(it->second);
        if (silent)
            return 0;
        const File& f = files[kind];
        for (std::uint32_t b = first; b < first + count; ++b) {
            if (lose.erase(b))
                continue;
            Bytes d(4);
            for (int i = 0; i < 4; ++i)
                d[std::size_t(i)] = std::uint8_t(b >> (8 * i));
            const std::size_t at = std::size_t(b) * f.blockSize;
            const std::size_t n = std::min<std::size_t>(length, f.bytes.size() - std::min(at, f.bytes.size()));
            d.insert(d.end(), f.bytes.begin() + std::ptrdiff_t(at), f.bytes.begin() + std::ptrdiff_t(at + n));
            datagrams.push_back(d);
        }
        return 0;
    }
    std::uint32_t read(void* buffer, unsigned length, unsigned* count) override
    {
        waits.push_back(timeout);
        if (datagrams.empty())
            return kNoReply;
        const Bytes d = datagrams.front();
        datagrams.pop_front();
        const std::size_t n = std::min<std::size_t>(length, d.size());
        std::memcpy(buffer, d.data(), n);
        *count = unsigned(n);
        return 0;
    }
    unsigned readTimeoutMs() const override
    {
        return timeout;
    }
    void setReadTimeoutMs(unsigned ms) override
    {
        timeout = ms;
    }

    std::map<std::uint8_t, File> files;
    std::map<std::uint8_t, std::deque<std::pair<std::uint64_t, std::uint32_t>>> answers;
    std::set<std::uint32_t> lose; // blocks whose datagram is lost once
    std::map<std::uint32_t, Bytes> injectBefore;
    bool silent = false;
    unsigned timeout = 100;
    std::deque<Bytes> datagrams;
    std::vector<std::uint8_t> queried;
    std::vector<std::uint32_t> fetched;
    std::vector<Request> requests;
    std::vector<unsigned> waits;
    std::vector<std::uint8_t> erased;
    std::uint32_t writeBlockSize = 1024;
    int busyWrites = 0;
    std::vector<std::pair<std::uint8_t, std::uint64_t>> announced;
    std::vector<std::pair<std::uint32_t, Bytes>> blocks;
    std::vector<bool> ended;
};

class StopAfter : public orvo::PortCanRunChecker
{
public:
    explicit StopAfter(int calls) : m_left(calls) {}
    bool canRun() override
    {
        return m_left-- > 0;
    }

private:
    int m_left;
};

class OrvEthernetFileStreams : public ::testing::Test
{
protected:
    OrvEthernetFileStreams() : keep(new FakeEcu), ecu(*keep.get()) {}

    // The engine's way: open, then chunks of at most 1024 bytes until the size is reached.
    Bytes download(orvocom::comms::PortCustomFileIStream& s, std::vector<std::uint32_t>* results = nullptr)
    {
        std::uint64_t size = 0;
        EXPECT_EQ(s.open(&size, always), 0u);
        Bytes out;
        std::uint8_t chunk[1024];
        for (int guard = 0; out.size() < size && guard < 100000; ++guard) {
            unsigned got = 0;
            const std::uint32_t r = s.read(chunk, unsigned(std::min<std::uint64_t>(1024, size - out.size())), &got, always);
            if (results)
                results->push_back(r);
            out.insert(out.end(), chunk, chunk + got);
            if (r != 0 && !results)
                ADD_FAILURE() << "read result " << r;
        }
        return out;
    }

    orvo::RefCountedGuardedPtr<FakeEcu> keep;
    FakeEcu& ecu;
    orvo::PortCanRunCheckerAlways always;
};

TEST_F(OrvEthernetFileStreams, DownloadsStreamInBurstsWithTheLastBlockOnItsOwn)
{
    struct Case
    {
        const char* name;
        std::size_t size;
        std::vector<FakeEcu::Request> requests;
    } cases[] = {
        {"5 blocks", 5 * 1024, {{0, 4, 1024}, {4, 1, 1024}}},
        {"17 blocks", 17 * 1024, {{0, 16, 1024}, {16, 1, 1024}}},
        {"16 blocks", 16 * 1024, {{0, 15, 1024}, {15, 1, 1024}}},
        {"short last block", 3 * 1024 + 500, {{0, 3, 1024}, {3, 1, 500}}},
        {"one short block", 10, {{0, 1, 10}}},
        {"40 blocks", 40 * 1024, {{0, 16, 1024}, {16, 16, 1024}, {32, 7, 1024}, {39, 1, 1024}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ecu.requests.clear();
        ecu.fetched.clear();
        ecu.waits.clear();
        ecu.files[3].bytes = pattern(c.size, int(c.size));
        orvo::RCPtr<OrvEthernetPortFileIStream> s(new OrvEthernetPortFileIStream(ecu, 3));
        EXPECT_EQ(download(*s), ecu.files[3].bytes);
        EXPECT_EQ(ecu.requests, c.requests);
        EXPECT_TRUE(ecu.fetched.empty()) << "nothing fetched one by one";
        EXPECT_EQ(s->mode(), OrvEthernetPortFileIStream::StreamingConfirmed);
        EXPECT_EQ(ecu.waits.front(), 500u) << "the first datagram of a burst gets the longer wait";
        EXPECT_EQ(std::count(ecu.waits.begin(), ecu.waits.end(), 500u), std::ptrdiff_t(c.requests.size()))
            << "later datagrams of a burst wait less";
        EXPECT_FALSE(s->isLogFile());
    }
}

TEST_F(OrvEthernetFileStreams, LostBlocksAreFetchedOneByOne)
{
    ecu.files[4].bytes = pattern(10 * 1024 + 77, 3);
    ecu.lose = {2, 7, 10};
    orvo::RCPtr<OrvEthernetPortFileIStream> s(new OrvEthernetPortFileIStream(ecu, 4));
    EXPECT_EQ(download(*s), ecu.files[4].bytes);
    EXPECT_EQ(ecu.fetched, (std::vector<std::uint32_t>{2, 7})) << "the lone last block is requested again instead";
    EXPECT_EQ(ecu.requests.back(), (FakeEcu::Request{10, 1, 77}));
    EXPECT_EQ(std::count(ecu.requests.begin(), ecu.requests.end(), FakeEcu::Request{10, 1, 77}), 2);
}

TEST_F(OrvEthernetFileStreams, SizeAnswersMustAgreeAndStayBelowTheLimit)
{
    struct Case
    {
        const char* name;
        std::uint8_t kind;
        std::vector<std::pair<std::uint64_t, std::uint32_t>> answers; // this kind, in order
        std::uint64_t size;
        std::vector<std::uint8_t> queried;
    } cases[] = {
        {"kind 9 at its limit", 9, {{0x80000, 1024}, {0x80000, 1024}}, 0, {0, 9, 1, 9}},
        {"kind 9 below", 9, {{0x7FFFF, 1024}, {0x7FFFF, 1024}}, 0x7FFFF, {0, 9, 1, 9}},
        {"kind 5 disagreeing", 5, {{1000, 512}, {1002, 512}}, 0, {0, 5, 1, 5}},
        {"kind 5 block sizes disagreeing", 5, {{1000, 512}, {1000, 256}}, 0, {0, 5, 1, 5}},
        {"kind 5 agreeing", 5, {{1000, 512}, {1000, 512}}, 1000, {0, 5, 1, 5}},
        {"kind 2 at 256 MiB", 2, {{0x10000000, 2048}, {0x10000000, 2048}}, 0, {0, 2, 1, 2}},
        {"kind 10 asks once", 10, {{0x20000000, 2048}}, 0x20000000, {10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ecu.queried.clear();
        ecu.answers[c.kind].assign(c.answers.begin(), c.answers.end());
        orvo::RCPtr<OrvEthernetPortFileIStream> s(new OrvEthernetPortFileIStream(ecu, c.kind));
        std::uint64_t size = 1;
        EXPECT_EQ(s->open(&size, always), 0u);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(ecu.queried, c.queried);
    }
}

TEST_F(OrvEthernetFileStreams, ASizeOfMoreBlocksThanBlockNumbersReachIsRefused)
{
    ecu.answers[10].assign({{0x4d4d000000000006ull, 6}});
    orvo::RCPtr<OrvEthernetPortFileIStream> s(new OrvEthernetPortFileIStream(ecu, 10));
    std::uint64_t size = 1;
    EXPECT_EQ(s->open(&size, always), std::uint32_t(orvocom::EcuErrorInvalidResponse));
    unsigned got = 7;
    std::uint8_t chunk[16];
    s->read(chunk, sizeof chunk, &got, always);
    EXPECT_EQ(got, 0u) << "nothing of such a file is delivered";
}

TEST_F(OrvEthernetFileStreams, SilentStreamingFallsBackToBlockByBlockAfterFiveFailures)
{
    ecu.files[6].bytes = pattern(3000, 9);
    ecu.silent = true;
    orvo::RCPtr<OrvEthernetPortFileIStream> s(new OrvEthernetPortFileIStream(ecu, 6));
    std::uint64_t size = 0;
    ASSERT_EQ(s->open(&size, always), 0u);
    std::uint8_t chunk[1024];
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        unsigned got = 99;
        EXPECT_EQ(s->read(chunk, 1024, &got, always), kNoReply);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(s->mode(), i < 5 ? OrvEthernetPortFileIStream::StreamingUnconfirmed
                                   : OrvEthernetPortFileIStream::BlockByBlock);
    }
    EXPECT_EQ(ecu.waits.front(), 500u);
    Bytes out;
    while (out.size() < size) {
        unsigned got = 0;
        ASSERT_EQ(s->read(chunk, 700, &got, always), 0u);
        out.insert(out.end(), chunk, chunk + got);
    }
    EXPECT_EQ(out, ecu.files[6].bytes);
    EXPECT_EQ(ecu.fetched, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(s->seek(0, always), std::uint32_t(orvocom::EcuErrorNotSupported)) << "seek only before streaming settled";
}

TEST_F(OrvEthernetFileStreams, ADatagramFromBeforeTheBurstIsDropped)
{
    ecu.files[3].bytes = pattern(5 * 1024, 1);
    ecu.injectBefore[4] = Bytes{1, 0, 0, 0, 9, 9, 9};
    orvo::RCPtr<OrvEthernetPortFileIStream> s(new OrvEthernetPortFileIStream(ecu, 3));
    std::vector<std::uint32_t> results;
    EXPECT_EQ(download(*s, &results), ecu.files[3].bytes);
    EXPECT_EQ(std::count(results.begin(), results.end(), std::uint32_t(orvocom::EcuErrorInvalidResponse)), 1);
}

TEST_F(OrvEthernetFileStreams, SeekResumesAndAStoppedCheckerEndsTheRead)
{
    ecu.files[8].bytes = pattern(6000, 5);
    orvo::RCPtr<OrvEthernetPortFileIStream> s(new OrvEthernetPortFileIStream(ecu, 8));
    std::uint64_t size = 0;
    ASSERT_EQ(s->open(&size, always), 0u);
    ASSERT_EQ(s->seek(2500, always), 0u);
    std::uint8_t chunk[1024];
    unsigned got = 0;
    ASSERT_EQ(s->read(chunk, 1000, &got, always), 0u);
    EXPECT_EQ(Bytes(chunk, chunk + got), Bytes(ecu.files[8].bytes.begin() + 2500, ecu.files[8].bytes.begin() + 3500));
    EXPECT_EQ(std::get<0>(ecu.requests.front()), 2u);

    StopAfter stop(0);
    got = 7;
    EXPECT_EQ(s->read(chunk, 10, &got, stop), std::uint32_t(orvocom::comms::PortStopped));
    EXPECT_EQ(got, 0u);
    std::uint32_t code = 0;
    EXPECT_EQ(s->erase(&code, always), 0u);
    EXPECT_EQ(code, 0x55u);
    EXPECT_EQ(ecu.erased, std::vector<std::uint8_t>{8});
}

TEST_F(OrvEthernetFileStreams, UploadsSendOneBlockPerRequest)
{
    const Bytes file = pattern(2500, 2);
    struct Case
    {
        const char* name;
        unsigned chunk;
    } cases[] = {{"engine's block-size chunks", 1024}, {"odd chunks are staged", 300}, {"one call", 2500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ecu.blocks.clear();
        ecu.ended.clear();
        orvo::RCPtr<OrvEthernetPortFileOStream> s(new OrvEthernetPortFileOStream(ecu, 5));
        std::uint32_t blockSize = 0;
        ASSERT_EQ(s->open(file.size(), &blockSize, always), 0u);
        EXPECT_EQ(blockSize, 1024u);
        for (std::size_t at = 0; at < file.size(); at += c.chunk) {
            const unsigned n = unsigned(std::min<std::size_t>(c.chunk, file.size() - at));
            unsigned count = 0;
            ASSERT_EQ(s->write(file.data() + at, n, &count, always), 0u);
            EXPECT_EQ(count, n);
        }
        ASSERT_EQ(ecu.blocks.size(), 3u);
        Bytes joined;
        for (std::size_t i = 0; i < ecu.blocks.size(); ++i) {
            EXPECT_EQ(ecu.blocks[i].first, i);
            joined.insert(joined.end(), ecu.blocks[i].second.begin(), ecu.blocks[i].second.end());
        }
        EXPECT_EQ(joined, file);
        EXPECT_EQ(ecu.blocks[2].second.size(), 452u);
        EXPECT_EQ(s->complete(always), 0u);
        EXPECT_EQ(s->complete(always), 0u);
        EXPECT_EQ(ecu.ended, std::vector<bool>{false}) << "a file is closed once";
    }
}

TEST_F(OrvEthernetFileStreams, ABusyBlockCanBeWrittenAgainAndFailuresAreReported)
{
    const Bytes file = pattern(1500, 4);
    orvo::RCPtr<orvocom::OrvEthernetPortCoProFirmwareOStream> s(new orvocom::OrvEthernetPortCoProFirmwareOStream(ecu));
    std::uint32_t blockSize = 0;
    ASSERT_EQ(s->open(file.size(), &blockSize, always), 0u);
    EXPECT_EQ(ecu.announced.back(), (std::pair<std::uint8_t, std::uint64_t>{2, 1500}));
    unsigned count = 0;
    ASSERT_EQ(s->write(file.data(), 1000, &count, always), 0u) << "staged";
    ecu.busyWrites = 1;
    EXPECT_EQ(s->write(file.data() + 1000, 500, &count, always), 28u);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(s->write(file.data() + 1000, 500, &count, always), 0u);
    ASSERT_EQ(ecu.blocks.size(), 2u);
    EXPECT_EQ(ecu.blocks[0].second, Bytes(file.begin(), file.begin() + 1024));
    EXPECT_EQ(ecu.blocks[1].second, Bytes(file.begin() + 1024, file.end()));
    EXPECT_EQ(s->abort(always), 0u);
    EXPECT_EQ(ecu.ended, std::vector<bool>{true});

    ecu.writeBlockSize = 0;
    orvo::RCPtr<OrvEthernetPortFileOStream> zero(new OrvEthernetPortFileOStream(ecu, 7));
    blockSize = 9;
    EXPECT_EQ(zero->open(100, &blockSize, always), std::uint32_t(orvocom::EcuErrorInvalidResponse));
    EXPECT_EQ(blockSize, 0u);
    EXPECT_EQ(zero->write(file.data(), 10, &count, always), std::uint32_t(orvocom::EcuErrorInvalidResponse));
    EXPECT_TRUE(ecu.blocks.size() == 2u);
    EXPECT_EQ(zero->complete(always), 0u);
    EXPECT_EQ(ecu.ended.size(), 1u) << "nothing announced, nothing to close";
}

TEST_F(OrvEthernetFileStreams, CombinedStreamPutsTheSetupAndTheLogBehindAHeader)
{
    ecu.files[0].bytes.clear();
    ecu.files[7].bytes = pattern(100, 7);
    ecu.files[1].bytes = pattern(1000, 1);
    orvo::RCPtr<OrvEthernetPortLogAndSetupIStream> s(new OrvEthernetPortLogAndSetupIStream(ecu));
    EXPECT_TRUE(s->isLogFile());
    const Bytes combined = download(*s);
    ASSERT_EQ(combined.size(), 1144u);
    EXPECT_EQ(std::string(combined.begin(), combined.begin() + 24), std::string("ECU LOG AND SETUP 00v01\0", 24));
    EXPECT_EQ(Bytes(combined.begin() + 44, combined.begin() + 144), ecu.files[7].bytes);
    EXPECT_EQ(Bytes(combined.begin() + 144, combined.end()), ecu.files[1].bytes);
    EXPECT_EQ(s->seek(10, always), std::uint32_t(orvocom::EcuErrorNotSupported));

    orvo::TConstMemRefStream in(combined.data(), std::uint32_t(combined.size()));
    orvda::CombinedLogSetupReader reader(in);
    EXPECT_EQ(reader.setupOffset(), 44u);
    EXPECT_EQ(reader.setupSize(), 100u);
    EXPECT_EQ(reader.logOffset(), 144u);
    EXPECT_EQ(reader.logSize(), 1000u);

    std::uint32_t code = 0;
    EXPECT_EQ(s->erase(&code, always), 0u);
    EXPECT_EQ(ecu.erased, std::vector<std::uint8_t>{1}) << "the setups stay";
}

TEST_F(OrvEthernetFileStreams, CombinedStreamNeedsASetupAndReadsOnlyAfterOpening)
{
    ecu.files[1].bytes = pattern(1000, 1);
    orvo::RCPtr<OrvEthernetPortLogAndSetupIStream> s(new OrvEthernetPortLogAndSetupIStream(ecu));
    std::uint8_t chunk[16];
    unsigned got = 5;
    EXPECT_EQ(s->read(chunk, 16, &got, always), std::uint32_t(orvocom::comms::PortFailure));
    EXPECT_EQ(got, 0u);
    std::uint64_t size = 1;
    EXPECT_EQ(s->open(&size, always), std::uint32_t(orvocom::EcuErrorNothingToDownload));
    EXPECT_EQ(size, 0u);

    ecu.files[0].bytes = pattern(50, 3);
    ecu.files[1].bytes.clear();
    orvo::RCPtr<OrvEthernetPortLogAndSetupIStream> empty(new OrvEthernetPortLogAndSetupIStream(ecu));
    EXPECT_EQ(empty->open(&size, always), 0u);
    EXPECT_EQ(size, 0u) << "no log: nothing to download";
}

// Sizes whose sum does not fit would give a header pointing past the file: refused at opening.
TEST_F(OrvEthernetFileStreams, CombinedStreamRefusesSizesThatWrap)
{
    ecu.files[0].bytes = pattern(638, 3);
    ecu.answers[1].push_back({~std::uint64_t(0), 1024});
    orvo::RCPtr<OrvEthernetPortLogAndSetupIStream> s(new OrvEthernetPortLogAndSetupIStream(ecu));
    std::uint64_t size = 1;
    EXPECT_EQ(s->open(&size, always), std::uint32_t(orvocom::EcuErrorInvalidResponse));
    EXPECT_EQ(size, 0u);
}

TEST(CombinedLogSetupReader, RejectsOtherFiles)
{
    Bytes good(44 + 10, 0);
    std::memcpy(good.data(), "ECU LOG AND SETUP 00v01", 24);
    good[24] = 44;
    good[32] = 1;
    good[36] = 50;
    struct Case
    {
        const char* name;
        std::size_t at;
        std::uint8_t value;
        const char* message;
    } cases[] = {
        {"magic", 3, 'x', "Invalid file (not a combined log + setup)."},
        {"setup offset", 24, 40, "File does not appear to contain a valid setup area."},
        {"log offset past the end", 36, 99, "File does not appear to contain a valid setup area."},
        {"count", 32, 2, "File does not appear to contain a valid setup area."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        b[c.at] = c.value;
        orvo::TConstMemRefStream in(b.data(), std::uint32_t(b.size()));
        try {
            orvda::CombinedLogSetupReader r(in);
            ADD_FAILURE() << "accepted";
        } catch (const orvo::Exception& e) {
            EXPECT_EQ(e.message(), orvo::String(c.message));
        }
    }
    orvo::TConstMemRefStream shortFile(good.data(), 20);
    EXPECT_THROW(orvda::CombinedLogSetupReader{shortFile}, orvo::Exception);
}

// The streams over the real port, talking to an ECU on a loopback socket.
TEST(OrvEthernetFileStreamsOverThePort, ABurstWithALostDatagramDownloadsWhole)
{
    orvocom::OrvEthernetBroadcastListenerSvc::setListenPort(0);
    const Bytes file = pattern(5 * 64 + 20, 11);
    std::mutex mutex;
    std::vector<std::uint32_t> fetched;
    bool lost = false;
    orvocom::test::EcuResponder responder;
    responder.setHandler([&](const orvocom::test::Datagram& d) -> std::vector<Bytes> {
        if (d.isHello() || d.header.type != 0xFB)
            return orvocom::test::EcuResponder::reverseEcho(d);
        const Bytes& p = d.payload;
        const auto block = [&](std::uint32_t index, bool withIndex) {
            Bytes out;
            if (withIndex)
                for (int i = 0; i < 4; ++i)
                    out.push_back(std::uint8_t(index >> (8 * i)));
            const std::size_t at = std::min<std::size_t>(std::size_t(index) * 64, file.size());
            out.insert(out.end(), file.begin() + std::ptrdiff_t(at),
                       file.begin() + std::ptrdiff_t(std::min(at + 64, file.size())));
            return out;
        };
        switch (p[0]) {
        case orvocom::OrvEthernetPort::CommandQueryFile:
            return {orvocom::test::replyTo(d, {std::uint8_t(file.size()), std::uint8_t(file.size() >> 8), 0, 0, 0, 0, 0, 0, 64, 0, 0, 0})};
        case orvocom::OrvEthernetPort::CommandReadBlock: {
            const std::uint32_t index = p[2] | p[3] << 8;
            std::lock_guard lock(mutex);
            fetched.push_back(index);
            return {orvocom::test::replyTo(d, block(index, false))};
        }
        case orvocom::OrvEthernetPort::CommandStreamBlocks: {
            const std::uint32_t first = p[2] | p[3] << 8;
            std::vector<Bytes> out;
            for (std::uint32_t i = 0; i < std::uint32_t(p[6] | p[7] << 8); ++i) {
                std::lock_guard lock(mutex);
                if (first + i == 2 && !lost) {
                    lost = true;
                    continue;
                }
                out.push_back(orvocom::test::replyTo(d, block(first + i, true)));
            }
            return out;
        }
        default:
            return {orvocom::test::replyTo(d, {0})};
        }
    });
    orvocom::OrvEthernetTimings timings;
    timings.helloWaitMs = 20;
    timings.sendWaitMs = 1000;
    orvo::RefCountedGuardedPtr<orvocom::OrvEthernetPort> port(new orvocom::OrvEthernetPort("127.0.0.1", responder.port(), timings));
    ASSERT_EQ(port->open(), 0u);

    orvo::RCPtr<OrvEthernetPortFileIStream> s(new OrvEthernetPortFileIStream(*port.get(), 3));
    orvo::PortCanRunCheckerAlways always;
    std::uint64_t size = 0;
    ASSERT_EQ(s->open(&size, always), 0u);
    ASSERT_EQ(size, file.size());
    Bytes out(file.size());
    unsigned got = 0;
    std::size_t at = 0;
    while (at < out.size()) {
        ASSERT_EQ(s->read(out.data() + at, unsigned(out.size() - at), &got, always), 0u);
        at += got;
    }
    EXPECT_EQ(out, file);
    EXPECT_EQ(s->mode(), OrvEthernetPortFileIStream::StreamingConfirmed);
    std::lock_guard lock(mutex);
    EXPECT_EQ(fetched, std::vector<std::uint32_t>{2});
}

} // namespace
