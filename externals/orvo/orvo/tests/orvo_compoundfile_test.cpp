#include "orvo/orvo_compoundfile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "orvo/orvo_compoundfileexception.h"

namespace {

namespace fs = std::filesystem;
using orvo::CompoundFile;
using orvo::CompoundFileEntry;
using orvo::CompoundFileException;
using orvo::CompoundStreamReader;
using orvo::CompoundStreamWriter;
using orvo::String;
using Bytes = std::vector<std::uint8_t>;

Bytes pattern(std::size_t count, std::uint32_t seed)
{
    Bytes b(count);
    std::mt19937 rng(seed);
    for (auto& x : b)
        x = std::uint8_t(rng());
    return b;
}

std::uint64_t le64(const Bytes& b, std::size_t at)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b.at(at + i);
    return v;
}

std::uint32_t le32(const Bytes& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | b.at(at + i);
    return v;
}

void setLe(Bytes& b, std::size_t at, std::uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        b.at(at + i) = std::uint8_t(v >> (8 * i));
}

// File offsets of the first entry of a container whose directory holds only it.
constexpr std::size_t kEntry = 8 + 54;
constexpr std::size_t kEntryLengths = kEntry + 8;
constexpr std::size_t kEntryRest = kEntry + 36;

class CompoundFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The damaged-file tests rewrite a file a few thousand times: keep that off the disk.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = base / ("orvo-cf-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        path = String((dir / "c.orvcf").string());
    }
    void TearDown() override
    {
        fs::remove_all(dir);
    }
    std::string raw() const
    {
        return orvo::ToUtf8(path);
    }
    Bytes contents() const
    {
        std::ifstream in(raw(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void store(const Bytes& b) const
    {
        std::ofstream out(raw(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // A container with one stream holding data, written through a writer that is then closed.
    void makeSingle(const Bytes& data, std::uint32_t blockSize = 4096, const char* name = "s")
    {
        CompoundFile f;
        ASSERT_TRUE(f.create(path));
        CompoundStreamWriter* w = f.createStream(name, blockSize);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->write(data.data(), data.size()));
        ASSERT_TRUE(f.closeStream(w));
        f.close();
    }
    Bytes readAll(CompoundFile& f, const std::string& name)
    {
        CompoundStreamReader* r = f.openStream(name);
        if (!r)
            return {};
        Bytes out(std::size_t(r->length()));
        EXPECT_TRUE(r->read(out.data(), out.size()));
        EXPECT_TRUE(r->atEnd());
        f.closeStream(r);
        return out;
    }

    fs::path dir;
    String path;
};

TEST_F(CompoundFileTest, NewContainerHoldsTheHeaderInOneBlock)
{
    {
        CompoundFile f;
        ASSERT_TRUE(f.create(path));
        EXPECT_FALSE(f.isReadOnly());
        EXPECT_EQ(f.path(), path);
    }
    const Bytes b = contents();
    ASSERT_EQ(b.size(), 4096u);
    EXPECT_EQ(le64(b, 0), 0u);
    EXPECT_EQ(le64(b, 8), 54u);
    EXPECT_EQ(le64(b, 16), 54u);
    EXPECT_EQ(le64(b, 24), 54u);
    EXPECT_EQ(le32(b, 32), 4096u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[36]), 26), std::string("ORVO COMPOUND FILE v01.00", 26));

    CompoundFile f;
    ASSERT_TRUE(f.open(path));
    EXPECT_TRUE(f.isReadOnly());
    EXPECT_TRUE(f.entries().empty());
    EXPECT_TRUE(f.flush());
    EXPECT_EQ(f.createStream("x", 4096), nullptr);
}

TEST_F(CompoundFileTest, BlocksAreAppendedAsTheStreamGrows)
{
    struct Case
    {
        const char* name;
        std::uint32_t blockSize;
        std::size_t bytes;
        std::size_t blocks;
    } cases[] = {
        {"two blocks", 4096, 5000, 2},
        {"exact payload appends an empty block", 4096, 4088, 2},
        {"one byte short of the payload", 4096, 4087, 1},
        {"small blocks keep 1016 bytes", 1024, 1016, 2},
        {"small blocks, 1015 bytes", 1024, 1015, 1},
        {"many blocks", 64, 56 * 20 + 3, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data = pattern(c.bytes, 7);
        makeSingle(data, c.blockSize);
        const Bytes b = contents();
        ASSERT_EQ(b.size(), 4096 + c.blocks * c.blockSize);
        EXPECT_EQ(le64(b, kEntry), 4096u);
        EXPECT_EQ(le64(b, kEntryLengths), c.bytes);
        EXPECT_EQ(le64(b, kEntryLengths + 16), c.bytes);
        EXPECT_EQ(le32(b, kEntry + 32), c.blockSize);
        // Each block links to the next one appended after it; the last links nowhere.
        Bytes payload;
        for (std::size_t k = 0; k < c.blocks; ++k) {
            const std::size_t at = 4096 + k * c.blockSize;
            EXPECT_EQ(le64(b, at), k + 1 < c.blocks ? at + c.blockSize : 0u);
            payload.insert(payload.end(), b.begin() + at + 8, b.begin() + at + c.blockSize);
        }
        payload.resize(c.bytes);
        EXPECT_EQ(payload, data);

        CompoundFile f;
        ASSERT_TRUE(f.open(path));
        ASSERT_EQ(f.entries().size(), 1u);
        EXPECT_EQ(f.entries()[0].length, c.bytes);
        EXPECT_EQ(readAll(f, "s"), data);
    }
}

TEST_F(CompoundFileTest, WriterSeekFollowsTheChain)
{
    CompoundFile f;
    ASSERT_TRUE(f.create(path));
    CompoundStreamWriter* w = f.createStream("s", 64); // 56 bytes of payload
    ASSERT_NE(w, nullptr);
    const Bytes data = pattern(56 * 3 + 10, 1);
    ASSERT_TRUE(w->write(data.data(), data.size()));
    const std::uint64_t first = w->firstBlock();
    ASSERT_EQ(first, 4096u);
    const auto block = [&](int k) { return first + 64u * k; };
    EXPECT_EQ(w->currentBlock(), block(3));
    EXPECT_EQ(w->filePosition(), block(3) + 8 + 10);

    // A multiple of the payload lands after the link of the following block.
    ASSERT_TRUE(w->seek(56));
    EXPECT_EQ(w->currentBlock(), block(1));
    EXPECT_EQ(w->filePosition(), block(1) + 8);
    ASSERT_TRUE(w->seek(112));
    EXPECT_EQ(w->filePosition(), block(2) + 8);
    ASSERT_TRUE(w->seek(115));
    EXPECT_EQ(w->filePosition(), block(2) + 11);
    // Backwards across blocks: walked again from the first block.
    ASSERT_TRUE(w->seek(20));
    EXPECT_EQ(w->currentBlock(), block(0));
    EXPECT_EQ(w->filePosition(), block(0) + 28);
    EXPECT_EQ(w->position(), 20u);

    // Off the end of the chain: refused, cursor untouched.
    EXPECT_FALSE(w->seek(56 * 4));
    EXPECT_FALSE(w->seek(56 * 9 + 1));
    EXPECT_EQ(w->position(), 20u);
    EXPECT_EQ(w->filePosition(), block(0) + 28);

    CompoundStreamWriter* one = f.createStream("one", 64);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->seek(0));
    EXPECT_FALSE(one->seek(1));
    ASSERT_TRUE(one->write(data.data(), 20));
    EXPECT_TRUE(one->seek(55));
    EXPECT_FALSE(one->seek(56));
    EXPECT_FALSE(one->seek(57));
    EXPECT_FALSE(one->seek(1000));
    EXPECT_EQ(one->position(), 55u);
}

TEST_F(CompoundFileTest, RewritingInsideKeepsTheLength)
{
    Bytes expected = pattern(300, 2);
    {
        CompoundFile f;
        ASSERT_TRUE(f.create(path));
        CompoundStreamWriter* w = f.createStream("s", 64);
        ASSERT_TRUE(w->write(expected.data(), 100));
        EXPECT_EQ(w->length(), 100u);
        ASSERT_TRUE(w->write(expected.data() + 100, 200));
        EXPECT_EQ(w->length(), 300u);

        // Across two block boundaries, inside the data.
        const Bytes patch = pattern(130, 3);
        ASSERT_TRUE(w->seek(50));
        ASSERT_TRUE(w->write(patch.data(), patch.size()));
        std::copy(patch.begin(), patch.end(), expected.begin() + 50);
        EXPECT_EQ(w->length(), 300u);
        EXPECT_EQ(w->position(), 180u);

        // Ending exactly at a block boundary inside the data follows the existing link.
        ASSERT_TRUE(w->seek(0));
        ASSERT_TRUE(w->write(patch.data(), 112));
        std::copy(patch.begin(), patch.begin() + 112, expected.begin());
        EXPECT_EQ(w->length(), 300u);
        EXPECT_EQ(w->currentBlock(), w->firstBlock() + 128);

        // Running past the end grows it to the new end.
        ASSERT_TRUE(w->seek(290));
        ASSERT_TRUE(w->write(patch.data(), 30));
        expected.resize(290);
        expected.insert(expected.end(), patch.begin(), patch.begin() + 30);
        EXPECT_EQ(w->length(), 320u);
        f.close();
    }
    EXPECT_EQ(contents().size(), 4096u + 6 * 64); // 320 bytes in 56-byte payloads

    CompoundFile f;
    ASSERT_TRUE(f.open(path));
    EXPECT_EQ(readAll(f, "s"), expected);
}

TEST_F(CompoundFileTest, InterleavedStreamsRoundTrip)
{
    struct Spec
    {
        std::string name;
        std::uint32_t blockSize;
        std::size_t bytes;
    };
    const std::vector<Spec> specs = {{"notes", 4096, 20000}, {"ecu_info", 1024, 3000}, {"tiny", 9, 500},
                                     {"markers.orvlm", 100, 7777}, {"empty", 4096, 0}};
    std::vector<Bytes> data;
    for (std::size_t i = 0; i < specs.size(); ++i)
        data.push_back(pattern(specs[i].bytes, std::uint32_t(10 + i)));
    {
        CompoundFile f;
        ASSERT_TRUE(f.create(path));
        std::vector<CompoundStreamWriter*> writers;
        for (const auto& s : specs)
            writers.push_back(f.createStream(s.name, s.blockSize));
        std::vector<std::size_t> done(specs.size(), 0);
        std::mt19937 rng(5);
        for (bool more = true; more;) {
            more = false;
            for (std::size_t i = 0; i < specs.size(); ++i) {
                const std::size_t n = std::min<std::size_t>(rng() % 5000, specs[i].bytes - done[i]);
                ASSERT_TRUE(writers[i]->write(data[i].data() + done[i], n));
                done[i] += n;
                more = more || done[i] < specs[i].bytes;
            }
        }
        // Left open on purpose: close() records their lengths.
    }

    CompoundFile f;
    ASSERT_TRUE(f.open(path));
    ASSERT_EQ(f.entries().size(), specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
        SCOPED_TRACE(specs[i].name);
        EXPECT_EQ(f.entries()[i].name, specs[i].name);
        EXPECT_EQ(f.entries()[i].blockSize, specs[i].blockSize);
        EXPECT_EQ(readAll(f, specs[i].name), data[i]);
    }

    // Random access through seeks, forwards and backwards.
    CompoundStreamReader* r = f.openStream("markers.orvlm");
    ASSERT_NE(r, nullptr);
    std::mt19937 rng(9);
    for (int k = 0; k < 200; ++k) {
        const std::size_t at = rng() % data[3].size();
        const std::size_t n = std::min<std::size_t>(rng() % 300, data[3].size() - at);
        ASSERT_TRUE(r->seek(at));
        EXPECT_EQ(r->position(), at);
        Bytes got(n);
        ASSERT_TRUE(r->read(got.data(), n));
        ASSERT_EQ(got, Bytes(data[3].begin() + at, data[3].begin() + at + n));
    }
}

TEST_F(CompoundFileTest, DirectorySpansBlocksWithPaddedEntries)
{
    std::vector<std::string> names;
    {
        CompoundFile f;
        ASSERT_TRUE(f.create(path));
        for (int i = 0; i < 300; ++i) {
            names.push_back("stream-" + std::string(std::size_t(i % 23), 'x') + std::to_string(i));
            CompoundStreamWriter* w = f.createStream(names.back(), 128);
            ASSERT_NE(w, nullptr);
            const Bytes d = pattern(std::size_t(i), std::uint32_t(i));
            ASSERT_TRUE(w->write(d.data(), d.size()));
        }
    }
    CompoundFile f;
    ASSERT_TRUE(f.open(path));
    ASSERT_EQ(f.entries().size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_EQ(f.entries()[i].name, names[i]);
        EXPECT_EQ(readAll(f, names[i]), pattern(i, std::uint32_t(i)));
    }
}

TEST_F(CompoundFileTest, EntriesArePaddedWhenLittleOfTheirBlockWouldRemain)
{
    // The first entry starts at directory position 54 of a 4088-byte payload.
    struct Case
    {
        std::size_t nameLength;
        std::size_t padding;
    } cases[] = {{3958, 0}, {3959, 31}, {3989, 1}, {3990, 0}, {10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameLength);
        const std::string name(c.nameLength, 'n');
        {
            CompoundFile f;
            ASSERT_TRUE(f.create(path));
            ASSERT_NE(f.createStream(name, 64), nullptr);
            CompoundStreamWriter* next = f.createStream("next", 64);
            ASSERT_TRUE(next->write("abc", 3));
        }
        const Bytes b = contents();
        EXPECT_EQ(le32(b, kEntryRest), 4 + c.nameLength + c.padding);
        EXPECT_EQ(le64(b, 8), 54 + 2 * 44 + c.nameLength + c.padding + 4);
        CompoundFile f;
        ASSERT_TRUE(f.open(path));
        ASSERT_EQ(f.entries().size(), 2u);
        EXPECT_EQ(f.entries()[0].name, name);
        EXPECT_EQ(readAll(f, "next"), Bytes({'a', 'b', 'c'}));
    }
}

TEST_F(CompoundFileTest, LengthsTrailTheDataUntilFlushed)
{
    CompoundFile f;
    ASSERT_TRUE(f.create(path));
    CompoundStreamWriter* w = f.createStream("s", 4096);
    const Bytes d = pattern(100, 4);
    ASSERT_TRUE(w->write(d.data(), d.size()));
    EXPECT_EQ(le64(contents(), kEntryLengths), 0u);
    EXPECT_EQ(le64(contents(), kEntry), 4096u);
    ASSERT_TRUE(w->flush());
    EXPECT_EQ(le64(contents(), kEntryLengths), 100u);
    EXPECT_EQ(le64(contents(), kEntryLengths + 8), 100u);
    EXPECT_EQ(le64(contents(), 8), 54u + 44 + 1);
    // Readable from the container that writes it once the length is recorded.
    EXPECT_EQ(readAll(f, "s"), d);
}

TEST_F(CompoundFileTest, LengthCopiesAreReadByMajority)
{
    struct Case
    {
        std::uint64_t a, b, c, expected;
    } cases[] = {{10, 20, 20, 20}, {10, 20, 10, 10}, {10, 20, 30, 20}, {10, 10, 30, 10}};
    makeSingle(pattern(30, 1));
    const Bytes good = contents();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b << "," << c.c);
        Bytes b = good;
        setLe(b, kEntryLengths, c.a, 8);
        setLe(b, kEntryLengths + 8, c.b, 8);
        setLe(b, kEntryLengths + 16, c.c, 8);
        store(b);
        CompoundFile f;
        ASSERT_TRUE(f.open(path));
        EXPECT_EQ(f.entries().at(0).length, c.expected);
    }
}

TEST_F(CompoundFileTest, ReaderRefusesWhatTheStreamDoesNotHold)
{
    {
        CompoundFile f;
        ASSERT_TRUE(f.create(path));
        CompoundStreamWriter* w = f.createStream("s", 64);
        const Bytes d = pattern(120, 6);
        ASSERT_TRUE(w->write(d.data(), d.size()));
        f.createStream("never", 64);
    }
    CompoundFile f;
    ASSERT_TRUE(f.open(path));

    EXPECT_EQ(f.openStream("S"), nullptr);
    EXPECT_EQ(f.lastError(), CompoundFile::StreamNotFound);

    CompoundStreamReader* never = f.openStream("never");
    ASSERT_NE(never, nullptr);
    std::uint8_t byte = 0x5A;
    EXPECT_TRUE(never->atEnd());
    EXPECT_FALSE(never->read(&byte, 1));
    EXPECT_FALSE(never->seek(0));
    EXPECT_TRUE(never->read(&byte, 0));

    CompoundStreamReader* r = f.openStream("s");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->position(), 0u);
    EXPECT_FALSE(r->seek(120));
    Bytes buf(121, 0xEE);
    EXPECT_FALSE(r->read(buf.data(), 121));
    EXPECT_EQ(buf, Bytes(121, 0xEE));
    EXPECT_EQ(r->position(), 0u);

    ASSERT_TRUE(r->seek(56));
    EXPECT_EQ(r->filePosition(), 4096u + 64 + 8);
    ASSERT_TRUE(r->read(buf.data(), 64));
    EXPECT_TRUE(r->atEnd());
    EXPECT_FALSE(r->read(buf.data(), 1));
    EXPECT_TRUE(f.closeStream(r));
    EXPECT_FALSE(f.closeStream(r));
}

TEST_F(CompoundFileTest, OpenRejectsAForeignOrDamagedDirectory)
{
    {
        CompoundFile f;
        ASSERT_TRUE(f.create(path));
        for (const char* name : {"a", "b", "c"}) {
            CompoundStreamWriter* w = f.createStream(name, 64);
            ASSERT_TRUE(w->write(name, 1));
        }
    }
    const Bytes good = contents();
    const std::size_t secondRest = kEntryRest + 45; // entries of one-letter names are 45 bytes
    struct Case
    {
        const char* name;
        std::size_t at;
        std::uint64_t value;
        int width;
        std::size_t entriesKept;
    } cases[] = {
        {"magic", 36, 'X', 1, 0},
        {"magic without its zero", 61, 'X', 1, 0},
        {"rest size above 2^28", secondRest, 268435457, 4, 1},
        {"rest size below the name", secondRest, 4, 4, 1},
        {"rest size beyond the directory", secondRest, 1000, 4, 1},
        {"block size without payload", kEntry + 32, 8, 4, 0},
        {"directory shorter than its header", 8, 53, 8, 0},
        {"directory block too small for the header", 32, 61, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        setLe(b, c.at, c.value, c.width);
        if (c.at == 8) {
            setLe(b, 16, c.value, 8);
            setLe(b, 24, c.value, 8);
        }
        store(b);
        CompoundFile f;
        EXPECT_FALSE(f.open(path));
        EXPECT_EQ(f.lastError(), CompoundFile::ReadFailed);
        EXPECT_EQ(f.entries().size(), c.entriesKept);
    }

    store(good);
    CompoundFile f;
    ASSERT_TRUE(f.open(path));
    EXPECT_EQ(f.entries().size(), 3u);
    EXPECT_FALSE(f.open(String((dir / "missing").string())));
    EXPECT_EQ(f.lastError(), CompoundFile::OpenFailed);
    EXPECT_EQ(f.lastSystemError(), 2u);
    EXPECT_FALSE(f.create(String((dir / "no" / "such" / "dir").string())));
    EXPECT_EQ(f.lastError(), CompoundFile::OpenFailed);
    EXPECT_NE(f.lastSystemError(), 0u);
}

TEST(CompoundFileException, MessageNamesTheCodeAndTheSystemError)
{
    struct Case
    {
        std::uint32_t code;
        std::uint32_t system;
        const char* message;
    } cases[] = {
        {0, 5, "No error"},
        {1, 2, "Unknown Error.  System error: The system cannot find the file specified.\r\n"},
        {2, 87, "Failed to seek to specified file offset.  System error: The parameter is incorrect.\r\n"},
        {3, 6, "Failed to obtain current file offset.  System error: The handle is invalid.\r\n"},
        {4, 5, "Failed to flush file buffers.  System error: Access is denied.\r\n"},
        {5, 38, "Read failure.  System error: Reached the end of the file.\r\n"},
        {6, 112, "Write failure.  System error: There is not enough space on the disk.\r\n"},
        {7, 0, "Failed to find stream.  System error: The operation completed successfully.\r\n"},
        {8, 13, "Unknown Error.  System error: The data is invalid.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const CompoundFileException e(c.code, std::error_code(int(c.system), CompoundFileException::systemCategory()));
        EXPECT_EQ(e.message(), String(c.message));
        const CompoundFileException copy(e);
        EXPECT_EQ(copy.message(), e.message());
        EXPECT_EQ(copy.code(), c.code);
        EXPECT_EQ(copy.systemError(), e.systemError());
        EXPECT_EQ(copy.systemError().value(), int(c.system));
    }
}

// Reads every stream of a possibly damaged container; returns the streams read in full. With
// exact set (no byte was altered), whatever a reader delivers must be the original bytes.
std::size_t drain(CompoundFile& f, const std::map<std::string, Bytes>& original, bool exact)
{
    std::size_t whole = 0;
    const auto entries = f.entries();
    for (const auto& e : entries) {
        CompoundStreamReader* r = f.openStream(e.name);
        if (!r)
            continue;
        const auto it = original.find(e.name);
        Bytes got;
        try {
            std::uint8_t chunk[777];
            while (!r->atEnd()) {
                const std::size_t n = std::size_t(std::min<std::uint64_t>(sizeof chunk, r->length() - r->position()));
                if (!r->read(chunk, n))
                    break;
                got.insert(got.end(), chunk, chunk + n);
                if (got.size() > (1u << 20))
                    break;
            }
            if (r->length() > 7)
                r->seek(r->length() - 7);
            r->seek(1);
        } catch (const CompoundFileException& x) {
            EXPECT_NE(x.code(), 0u);
        }
        if (exact && it != original.end()) {
            EXPECT_EQ(e.length, it->second.size());
            EXPECT_LE(got.size(), it->second.size());
            got.resize(std::min(got.size(), it->second.size()));
            EXPECT_TRUE(std::equal(got.begin(), got.end(), it->second.begin())) << e.name;
            if (got.size() == it->second.size())
                ++whole;
        }
        f.closeStream(r);
    }
    return whole;
}

class DamagedCompoundFileTest : public CompoundFileTest
{
protected:
    void SetUp() override
    {
        CompoundFileTest::SetUp();
        original = {{"alpha", pattern(3000, 1)}, {"beta", pattern(500, 2)}, {"gamma", pattern(9000, 3)}};
        CompoundFile f;
        ASSERT_TRUE(f.create(path));
        std::map<std::string, CompoundStreamWriter*> w;
        w["alpha"] = f.createStream("alpha", 512);
        w["beta"] = f.createStream("beta", 64);
        w["gamma"] = f.createStream("gamma", 1024);
        for (std::size_t at = 0; at < 9000; at += 250)
            for (auto& [name, writer] : w) {
                const Bytes& d = original[name];
                if (at < d.size()) {
                    ASSERT_TRUE(writer->write(d.data() + at, std::min<std::size_t>(250, d.size() - at)));
                }
            }
        f.close();
        good = contents();
    }

    std::map<std::string, Bytes> original;
    Bytes good;
};

TEST_F(DamagedCompoundFileTest, TruncationFailsCleanly)
{
    for (std::size_t size = 0; size < good.size(); size += (size < 4200 ? 7 : 61)) {
        SCOPED_TRACE(size);
        store(Bytes(good.begin(), good.begin() + std::ptrdiff_t(size)));
        for (bool throwing : {true, false}) {
            CompoundFile f;
            f.setThrowOnError(throwing);
            const bool opened = f.open(path);
            // The directory ends at file offset 8 + 54 + 3 * (44 + 5).
            EXPECT_EQ(opened, size >= 209);
            const std::size_t whole = drain(f, original, true);
            if (size + 1024 <= good.size()) {
                EXPECT_LT(whole, 3u);
            }
        }
    }
    store(good);
    CompoundFile f;
    ASSERT_TRUE(f.open(path));
    EXPECT_EQ(drain(f, original, true), 3u);
}

TEST_F(DamagedCompoundFileTest, FlippedBytesFailCleanly)
{
    std::mt19937 rng(11);
    for (std::size_t at = 0; at < good.size(); at += (at < 256 ? 1 : 1 + rng() % 40)) {
        SCOPED_TRACE(at);
        Bytes b = good;
        b[at] ^= std::uint8_t(1u << (rng() % 8));
        store(b);
        CompoundFile f;
        f.setThrowOnError(at % 2 == 0);
        f.open(path);
        drain(f, original, false);
    }
}

TEST_F(DamagedCompoundFileTest, LinksThatLoopOrLeaveTheFileAreDetected)
{
    const std::uint64_t first = le64(good, kEntry); // alpha's first block
    const std::uint64_t second = le64(good, std::size_t(first));
    ASSERT_GT(second, first);
    struct Case
    {
        const char* name;
        std::uint64_t at;
        std::uint64_t link;
    } cases[] = {
        {"block links to itself", second, second},
        {"block links back", second, first},
        {"block links into itself", second, second + 8},
        {"block links past the file", second, good.size() + 4096},
        {"block links to the top of the offsets", second, ~std::uint64_t(0) - 100},
        {"chain ends early", second, 0},
        {"first block past the file", kEntry, good.size() * 2},
        {"directory links to itself", 0, 0 + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        setLe(b, std::size_t(c.at), c.link, 8);
        store(b);
        for (bool throwing : {true, false}) {
            CompoundFile f;
            f.setThrowOnError(throwing);
            if (!f.open(path)) {
                EXPECT_EQ(f.lastError(), CompoundFile::ReadFailed);
                continue;
            }
            CompoundStreamReader* r = f.openStream("alpha");
            ASSERT_NE(r, nullptr);
            Bytes buf(3000);
            if (throwing) {
                try {
                    r->read(buf.data(), buf.size());
                    ADD_FAILURE() << "read succeeded";
                } catch (const CompoundFileException& e) {
                    EXPECT_EQ(e.code(), CompoundFile::ReadFailed);
                }
            } else {
                EXPECT_FALSE(r->read(buf.data(), buf.size()));
                EXPECT_EQ(f.lastError(), CompoundFile::ReadFailed);
                EXPECT_EQ(r->position(), 0u);
                EXPECT_FALSE(r->seek(2999));
            }
        }
    }
}

} // namespace
