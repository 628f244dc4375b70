// Files opened in place: large values are read from the file when asked for and checked then, a
// damaged chunk is found when read and named by its item, files larger than the address space left
// open, readers of a file that is saved over keep their whole old file, and streams read on several
// threads at once.

#include "cv5_test_support.h"

#include "../src/cv5_internal.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using cv5test::OwnedSession;

constexpr std::uint16_t kBlockTid = 21;
constexpr std::size_t kBlock = 300 * 1024; // more than a chunk, so every block spans chunks

// The bytes of block `item`: its number first, so each block can be found in the file.
std::uint8_t patternByte(std::uint32_t item, std::size_t at)
{
    if (at < 4)
        return static_cast<std::uint8_t>(item >> (8 * at));
    return static_cast<std::uint8_t>((at * 2654435761u + item * 40503u) >> 13);
}

std::vector<std::uint8_t> pattern(std::uint32_t item, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = patternByte(item, i);
    return bytes;
}

std::u16string nameOf(std::uint32_t item)
{
    std::string narrow = "block " + std::to_string(item);
    return std::u16string(narrow.begin(), narrow.end());
}

// A log-like tree: `items` blocks, each with a name, a number and its data.
void buildBlocks(CV5_Item* root, std::uint32_t items, std::size_t size)
{
    ASSERT_EQ(CV5_appendItems(root, kBlockTid, static_cast<std::uint16_t>(items)), CV5_OK);
    for (std::uint32_t i = 0; i < items; ++i) {
        CV5_Item* item = CV5_getItem(root, kBlockTid, static_cast<std::int32_t>(i));
        ASSERT_EQ(CV5_setUtf16(item, CV5_VID_NAME, nameOf(i).c_str()), CV5_OK);
        ASSERT_EQ(CV5_setValue(item, 9, &i, 4), CV5_OK);
        std::vector<std::uint8_t> data = pattern(i, size);
        CV5_InsertSource source;
        source.kind = CV5_INSERT_MEMORY;
        source.length = data.size();
        source.data = data.data();
        ASSERT_EQ(CV5_insertData(item, &source, 0, 0), CV5_OK);
    }
}

void saveBlocks(const std::filesystem::path& path, std::uint32_t items, std::size_t size = kBlock)
{
    OwnedSession s;
    buildBlocks(s.root(), items, size);
    ASSERT_EQ(cv5test::saveFile(s, path), CV5_OK) << CV5_lastErrorString(s);
}

// Reads block `i` through the handle in parts; false on any difference or failure.
bool blockReadsBack(CV5_Item* root, std::uint32_t i, std::size_t size = kBlock)
{
    CV5_Item* item = CV5_getItem(root, kBlockTid, static_cast<std::int32_t>(i));
    CV5_Value* handle = CV5_valueHandle(item, CV5_VID_DATA);
    if (!handle || CV5_getValueSize(item, CV5_VID_DATA) != size)
        return false;
    std::vector<std::uint8_t> part(70001);
    for (std::size_t at = 0; at < size; at += part.size()) {
        std::uint64_t got = CV5_readValue(item, handle, at, part.data(), part.size());
        if (got != std::min(part.size(), size - at))
            return false;
        for (std::size_t k = 0; k < got; ++k)
            if (part[k] != patternByte(i, at + k))
                return false;
    }
    return true;
}

std::vector<std::uint8_t> readStoredFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// File offset of block `item`'s bytes, found by their content.
std::size_t offsetOfBlock(const std::vector<std::uint8_t>& file, std::uint32_t item)
{
    std::vector<std::uint8_t> start = pattern(item, 64);
    auto at = std::search(file.begin(), file.end(), start.begin(), start.end());
    return at == file.end() ? 0 : static_cast<std::size_t>(at - file.begin());
}

void patchFile(const std::filesystem::path& path, std::size_t offset, std::uint8_t flip)
{
    int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::uint8_t byte = 0;
    ASSERT_EQ(::pread(fd, &byte, 1, static_cast<off_t>(offset)), 1);
    byte ^= flip;
    ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(offset)), 1);
    ::close(fd);
}

TEST(DataFileStorage, ValuesAreReadInPlaceUntilMovedIntoMemory)
{
    cv5test::ScratchFolder folder;
    saveBlocks(folder / "log.stf", 6);
    auto bytes = readStoredFile(folder / "log.stf");
    EXPECT_EQ(bytes[16], 2); // written in the current layout

    OwnedSession s;
    ASSERT_EQ(cv5test::openFile(s, folder / "log.stf"), CV5_OK) << CV5_lastErrorString(s);
    EXPECT_TRUE(CV5_isStreamed(s));
    ASSERT_EQ(CV5_getItemCount(s.root(), kBlockTid), 6u);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(blockReadsBack(s.root(), i)) << "block " << i;

    CV5_Item* third = CV5_getItem(s.root(), kBlockTid, 2);
    std::uint32_t length = 0;
    EXPECT_EQ(CV5_getValue(third, CV5_VID_DATA_LENGTH, &length, 4), 4u);
    EXPECT_EQ(length, kBlock);
    const auto* pointer = static_cast<const std::uint8_t*>(CV5_getValuePtr(third, CV5_VID_DATA));
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(std::memcmp(pointer, pattern(2, kBlock).data(), kBlock), 0);
    CV5_Stream* stream = CV5_createStream(s);
    std::vector<std::uint8_t> tail(100);
    EXPECT_EQ(CV5_readStream(stream, CV5_valueHandle(third, CV5_VID_DATA), kBlock - 40, tail.data(), 100), 40u);
    EXPECT_EQ(tail[0], patternByte(2, kBlock - 40));
    CV5_destroyStream(stream);

    CV5_moveToRam(s);
    EXPECT_EQ(CV5_lastError(s), CV5_OK);
    EXPECT_FALSE(CV5_isStreamed(s));
    pointer = static_cast<const std::uint8_t*>(CV5_getValuePtr(third, CV5_VID_DATA)); // fetched again
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(std::memcmp(pointer, pattern(2, kBlock).data(), kBlock), 0);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(blockReadsBack(s.root(), i)) << "block " << i;

    // An image opened from memory is a copy: nothing is read from the caller's buffer later.
    OwnedSession fromMemory;
    ASSERT_EQ(cv5test::openBuffer(fromMemory, bytes), CV5_OK) << CV5_lastErrorString(fromMemory);
    std::fill(bytes.begin(), bytes.end(), 0);
    EXPECT_FALSE(CV5_isStreamed(fromMemory));
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(blockReadsBack(fromMemory.root(), i)) << "block " << i;
}

TEST(DataFileStorage, DamageIsFoundWhenTheDamagedChunkIsRead)
{
    struct Case
    {
        const char* name;
        bool truncate; // cut the file short while it is open instead of flipping a byte
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {"flipped byte", false, CV5_E_FORMAT, "does not match its checksum"},
        {"file cut short behind the reader", true, CV5_E_IO, "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cv5test::ScratchFolder folder;
        saveBlocks(folder / "log.stf", 6);
        auto file = readStoredFile(folder / "log.stf");
        std::size_t damaged = offsetOfBlock(file, 4);
        ASSERT_GT(damaged, 0u);
        if (!c.truncate)
            patchFile(folder / "log.stf", damaged + kBlock / 2, 0x40);

        OwnedSession s;
        ASSERT_EQ(cv5test::openFile(s, folder / "log.stf"), CV5_OK) << CV5_lastErrorString(s);
        if (c.truncate) // at the first chunk boundary in block 4, so that block 3 stays whole
            std::filesystem::resize_file(folder / "log.stf", ((damaged >> 18) + 1) << 18);
        CV5_Item* bad = CV5_getItem(s.root(), kBlockTid, 4);
        auto expectError = [&](const char* what) {
            SCOPED_TRACE(what);
            EXPECT_EQ(CV5_lastError(s), c.code);
            std::string error = CV5_lastErrorString(s);
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
            EXPECT_NE(error.find("value 1063 of item 21[4] (\"block 4\")"), std::string::npos) << error;
        };

        EXPECT_FALSE(blockReadsBack(s.root(), 4));
        expectError("read in parts");
        std::vector<std::uint8_t> whole(kBlock);
        EXPECT_EQ(CV5_getValue(bad, CV5_VID_DATA, whole.data(), whole.size()), 0u);
        expectError("read whole");
        EXPECT_EQ(CV5_getValuePtr(bad, CV5_VID_DATA), nullptr);
        expectError("by address");
        CV5_Stream* stream = CV5_createStream(s);
        EXPECT_EQ(CV5_readStream(stream, CV5_valueHandle(bad, CV5_VID_DATA), 0, whole.data(), whole.size()), 0u);
        CV5_destroyStream(stream);
        expectError("through a stream");

        // Blocks in other chunks read on; the item's small values were checked at open.
        EXPECT_TRUE(blockReadsBack(s.root(), 1));
        std::uint32_t number = 0;
        EXPECT_EQ(CV5_getValue(bad, 9, &number, 4), 4u);

        // Saving refuses to write damage into a new file and leaves nothing behind.
        EXPECT_EQ(cv5test::saveFile(s, folder / "copy.stf"), c.code);
        expectError("saved");
        EXPECT_FALSE(std::filesystem::exists(folder / "copy.stf"));
        EXPECT_EQ(folder.entryCount(), 1u);
        CV5_moveToRam(s);
        expectError("moved into memory");
    }
}

TEST(DataFileStorage, EveryByteIsCheckedAtOpenOrWhenItsChunkIsRead)
{
    cv5test::ScratchFolder folder;
    saveBlocks(folder / "log.stf", 3, 5000);
    const auto file = readStoredFile(folder / "log.stf");
    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        auto damaged = file;
        std::size_t at = random() % damaged.size();
        damaged[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
        OwnedSession s;
        if (cv5test::openBuffer(s, damaged) != CV5_OK) {
            EXPECT_NE(std::string(CV5_lastErrorString(s)), "");
            continue;
        }
        // Opened: the damage lies in the data region, so reading every block must find it.
        bool allRead = true;
        for (std::uint32_t i = 0; i < 3; ++i)
            allRead = blockReadsBack(s.root(), i, 5000) && allRead;
        EXPECT_FALSE(allRead) << "byte " << at << " changed unnoticed";
        EXPECT_EQ(CV5_lastError(s), CV5_E_FORMAT) << "byte " << at;
    }
}

TEST(DataFileStorage, FileLargerThanTheAddressSpaceLeftOpensAndReads)
{
    constexpr std::uint32_t kItems = 40;
    constexpr std::size_t kSize = 4 << 20; // 160 MiB in all
    cv5test::ScratchFolder folder;
    saveBlocks(folder / "big.stf", kItems, kSize);

    ::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Leave 64 MiB of address space: the file cannot be mapped whole.
        std::ifstream status("/proc/self/status");
        std::string line;
        std::uint64_t kilobytes = 0;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                kilobytes = std::stoull(line.substr(7));
        struct rlimit limit{};
        limit.rlim_cur = limit.rlim_max = kilobytes * 1024 + (64u << 20);
        if (kilobytes == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(10);
        int fd = ::open((folder / "big.stf").c_str(), O_RDONLY);
        void* whole = ::mmap(nullptr, kItems * kSize, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        if (whole != MAP_FAILED)
            ::_exit(11); // the limit would not hold the file out
        CV5_Session* s = CV5_newSession();
        CV5_addRefCount(s);
        if (cv5test::openFile(s, folder / "big.stf") != CV5_OK) {
            std::fprintf(stderr, "%s\n", CV5_lastErrorString(s));
            ::_exit(12);
        }
        for (std::uint32_t i = 0; i < kItems; ++i)
            if (!blockReadsBack(CV5_getRoot(s), i, kSize)) {
                std::fprintf(stderr, "block %u: %s\n", i, CV5_lastErrorString(s));
                ::_exit(13);
            }
        const auto* p = static_cast<const std::uint8_t*>(CV5_getValuePtr(CV5_getItem(CV5_getRoot(s), kBlockTid, 7),
                                                                         CV5_VID_DATA));
        if (!p || p[kSize - 1] != patternByte(7, kSize - 1))
            ::_exit(14);
        CV5_remRefCount(s);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DataFileStorage, ReaderKeepsItsWholeFileWhenAnotherProcessSavesOverIt)
{
    cv5test::ScratchFolder folder;
    saveBlocks(folder / "log.stf", 5);
    OwnedSession reader;
    ASSERT_EQ(cv5test::openFile(reader, folder / "log.stf"), CV5_OK);

    ::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CV5_Session* writer = CV5_newSession();
        CV5_addRefCount(writer);
        std::vector<std::uint8_t> other(kBlock * 3, 0xEE);
        CV5_setValue(CV5_getRoot(writer), 5, other.data(), static_cast<std::uint32_t>(other.size()));
        ::_exit(cv5test::saveFile(writer, folder / "log.stf") == CV5_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(blockReadsBack(reader.root(), i)) << "block " << i << ": " << CV5_lastErrorString(reader);
    OwnedSession later;
    ASSERT_EQ(cv5test::openFile(later, folder / "log.stf"), CV5_OK);
    EXPECT_EQ(CV5_getItemCount(later.root(), kBlockTid), 0u);
    EXPECT_EQ(CV5_getValueSize(later.root(), 5), kBlock * 3);

    // The reader saves its own tree back over the path while its values still come from the old file.
    ASSERT_EQ(cv5test::saveFile(reader, folder / "log.stf"), CV5_OK) << CV5_lastErrorString(reader);
    OwnedSession again;
    ASSERT_EQ(cv5test::openFile(again, folder / "log.stf"), CV5_OK);
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(blockReadsBack(again.root(), i)) << "block " << i;
}

TEST(DataFileStorage, StreamsReadOnSeveralThreadsAtOnce)
{
    constexpr std::uint32_t kItems = 8;
    cv5test::ScratchFolder folder;
    saveBlocks(folder / "log.stf", kItems);
    OwnedSession s;
    ASSERT_EQ(cv5test::openFile(s, folder / "log.stf"), CV5_OK);
    std::vector<CV5_Value*> handles;
    for (std::uint32_t i = 0; i < kItems; ++i)
        handles.push_back(CV5_valueHandle(CV5_getItem(s.root(), kBlockTid, static_cast<std::int32_t>(i)), CV5_VID_DATA));

    // Each thread reads every block from its own starting block, so threads meet on the same chunks.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (std::uint32_t t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            CV5_Stream* stream = CV5_createStream(s);
            std::vector<std::uint8_t> part(4096 + t * 1000);
            for (std::uint32_t n = 0; n < kItems; ++n) {
                std::uint32_t i = (n + t) % kItems;
                for (std::size_t at = 0; at < kBlock; at += part.size()) {
                    std::uint64_t got = CV5_readStream(stream, handles[i], at, part.data(), part.size());
                    if (got != std::min(part.size(), kBlock - at))
                        ++mismatches;
                    for (std::size_t k = 0; k < got; ++k)
                        if (part[k] != patternByte(i, at + k)) {
                            ++mismatches;
                            break;
                        }
                }
            }
            CV5_destroyStream(stream);
        });
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(DataFileStorage, StoredValuesCopiedToAnotherSessionOutliveTheirFile)
{
    cv5test::ScratchFolder folder;
    saveBlocks(folder / "log.stf", 3);
    OwnedSession copy;
    {
        OwnedSession source;
        ASSERT_EQ(cv5test::openFile(source, folder / "log.stf"), CV5_OK);
        ASSERT_EQ(CV5_copyItem(copy.root(), source.root()), CV5_OK) << CV5_lastErrorString(copy);
        EXPECT_TRUE(CV5_areValuesEqual(CV5_getItem(copy.root(), kBlockTid, 1), CV5_getItem(source.root(), kBlockTid, 1)));
        EXPECT_FALSE(CV5_areValuesEqual(CV5_getItem(copy.root(), kBlockTid, 1), CV5_getItem(source.root(), kBlockTid, 2)));
    }
    std::filesystem::remove(folder / "log.stf");
    EXPECT_TRUE(CV5_isStreamed(copy));
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(blockReadsBack(copy.root(), i)) << "block " << i;
    // Changing a stored value in place gives it bytes of its own first.
    CV5_Item* first = CV5_getItem(copy.root(), kBlockTid, 0);
    CV5_Value* handle = CV5_valueHandle(first, CV5_VID_DATA);
    ASSERT_EQ(CV5_writeValue(first, handle, 10, "xyz", 3), CV5_OK);
    char back[3];
    EXPECT_EQ(CV5_readValue(first, handle, 10, back, 3), 3u);
    EXPECT_EQ(std::string(back, 3), "xyz");
    EXPECT_EQ(CV5_readValue(first, handle, 13, back, 1), 1u);
    EXPECT_EQ(static_cast<std::uint8_t>(back[0]), patternByte(0, 13));

    ASSERT_EQ(cv5test::saveFile(copy, folder / "copy.stf"), CV5_OK) << CV5_lastErrorString(copy);
    OwnedSession reopened;
    ASSERT_EQ(cv5test::openFile(reopened, folder / "copy.stf"), CV5_OK);
    EXPECT_TRUE(blockReadsBack(reopened.root(), 2));
    EXPECT_TRUE(CV5_areValuesEqual(CV5_getItem(reopened.root(), kBlockTid, 0), first));
}

TEST(DataFileStorage, FilesOfTheFirstLayoutStillOpen)
{
    auto check = [](CV5_Item* root) {
        std::uint8_t u8 = 0;
        std::uint16_t u16 = 0;
        std::uint32_t u32 = 0;
        double d = 0;
        EXPECT_EQ(CV5_getValue(root, 1, &u8, 1), 1u);
        EXPECT_EQ(u8, 0xA5);
        EXPECT_EQ(CV5_getValue(root, 2, &u16, 2), 2u);
        EXPECT_EQ(u16, 0xBEEF);
        EXPECT_EQ(CV5_getValue(root, 4, &u32, 4), 4u);
        EXPECT_EQ(u32, 0xDEADBEEFu);
        EXPECT_EQ(CV5_getValue(root, 8, &d, 8), 8u);
        EXPECT_EQ(d, -1234.5678e-9);
        char version[6] = {};
        EXPECT_EQ(CV5_getValue(root, CV5_VID_VERSION, version, 5), 5u);
        EXPECT_STREQ(version, "5.1x");
        char16_t text[32];
        EXPECT_EQ(CV5_getUtf16(root, CV5_VID_NAME, text, 32), 8u);
        EXPECT_EQ(std::u16string(text), u"Zündung");
        char narrow[32];
        EXPECT_EQ(CV5_getUtf8(root, 3000, narrow, 32), 12u);
        EXPECT_STREQ(narrow, "Drossel \xE2\x82\xAC");
        EXPECT_EQ(CV5_getUtf16(root, 3001, text, 32), 0u);
        ASSERT_EQ(CV5_getItemCount(root, 20), 3u);
        for (std::int32_t i = 0; i < 3; ++i) {
            std::uint64_t v = 0;
            EXPECT_EQ(CV5_getValue(CV5_getItem(root, 20, i), 7, &v, 8), 8u);
            EXPECT_EQ(v, 1000u + i);
        }
        CV5_Item* inner = CV5_getItem(CV5_getItem(root, 20, 1), 22, 0);
        EXPECT_EQ(CV5_getReference(root, 1), inner);
        CV5_Item* block = CV5_getItem(root, 21, 0);
        std::uint32_t length = 0;
        EXPECT_EQ(CV5_getValue(block, CV5_VID_DATA_LENGTH, &length, 4), 4u);
        ASSERT_EQ(length, 4000u);
        const auto* data = static_cast<const std::uint8_t*>(CV5_getValuePtr(block, CV5_VID_DATA));
        ASSERT_NE(data, nullptr);
        for (std::size_t i = 0; i < 4000; ++i)
            ASSERT_EQ(data[i], static_cast<std::uint8_t>(i * 7)) << i;
    };
    const std::filesystem::path sample = std::filesystem::path(CV5_TEST_DATA) / "first-format-sample.cal";
    OwnedSession s;
    ASSERT_EQ(cv5test::openFile(s, sample), CV5_OK) << CV5_lastErrorString(s);
    EXPECT_FALSE(CV5_isStreamed(s));
    check(s.root());
    // Saved again, it takes the current layout and reads the same.
    OwnedSession resaved;
    ASSERT_EQ(cv5test::openBuffer(resaved, cv5test::saveBuffer(s)), CV5_OK) << CV5_lastErrorString(resaved);
    check(resaved.root());
}

TEST(DataFileStorage, EmptyValueInAnEmptyDataRegionReadsByAddress)
{
    // A writer may place an empty value in the data region even when the region holds no byte.
    OwnedSession s;
    ASSERT_EQ(CV5_allocData(s.root(), 0, 0), CV5_OK);
    std::vector<std::uint8_t> image = cv5test::saveBuffer(s);
    const std::uint8_t record[] = {0x27, 0x04, 0, 0, 0, 0, 0, 0}; // vid 1063, bytes, inline, empty
    auto at = std::search(image.begin(), image.end(), std::begin(record), std::end(record));
    ASSERT_NE(at, image.end());
    at[3] = 1;                                 // in the data region
    std::uint64_t location = 80;               // where the (empty) region begins
    std::memcpy(&*at + 8, &location, 8);
    std::uint64_t dataLength = 0;
    std::memcpy(&dataLength, image.data() + 48, 8);
    ASSERT_EQ(dataLength, 0u);
    std::uint32_t index = cv5::crc32c(0, image.data() + 48, image.size() - 48);
    std::memcpy(image.data() + 40, &index, 4);
    std::uint32_t header = cv5::crc32(0, image.data(), 44);
    std::memcpy(image.data() + 44, &header, 4);

    OwnedSession reopened;
    ASSERT_EQ(cv5test::openBuffer(reopened, image), CV5_OK) << CV5_lastErrorString(reopened);
    EXPECT_EQ(CV5_getValueSize(reopened.root(), CV5_VID_DATA), 0u);
    EXPECT_NE(CV5_getValuePtr(reopened.root(), CV5_VID_DATA), nullptr);
    EXPECT_EQ(CV5_lastError(reopened), CV5_OK);
}

TEST(DataFileStorage, ChecksumsMatchPublishedValues)
{
    const std::string digits = "123456789";
    EXPECT_EQ(cv5::crc32(0, digits.data(), digits.size()), 0xCBF43926u);
    EXPECT_EQ(cv5::crc32c(0, digits.data(), digits.size()), 0xE3069283u);
    EXPECT_EQ(cv5::crc32cPortable(0, digits.data(), digits.size()), 0xE3069283u);
    std::vector<std::uint8_t> zeros(32, 0);
    EXPECT_EQ(cv5::crc32c(0, zeros.data(), zeros.size()), 0x8A9136AAu);
    std::vector<std::uint8_t> ones(32, 0xFF);
    EXPECT_EQ(cv5::crc32c(0, ones.data(), ones.size()), 0x62A8AB43u);
    // The fast form agrees with the table at every alignment and length, also when continued, about
    // the lengths where it changes how many lanes it runs.
    std::vector<std::uint8_t> bytes = pattern(3, 70000);
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size < 300; size += 7)
        sizes.push_back(size);
    for (std::size_t size : {767, 768, 769, 1600, 24575, 24576, 24577, 49160, 69990})
        sizes.push_back(size);
    for (std::size_t start = 0; start < 9; ++start)
        for (std::size_t size : sizes) {
            ASSERT_EQ(cv5::crc32c(0, bytes.data() + start, size), cv5::crc32cPortable(0, bytes.data() + start, size));
            std::uint32_t half = cv5::crc32c(0, bytes.data() + start, size / 2);
            ASSERT_EQ(cv5::crc32c(half, bytes.data() + start + size / 2, size - size / 2),
                      cv5::crc32cPortable(0, bytes.data() + start, size))
                << start << " " << size;
        }
}

} // namespace
