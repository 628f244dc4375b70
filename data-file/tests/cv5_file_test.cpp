// Files: empty, large and deep trees survive save and reopen; damaged images are refused with a
// clear error and leave the session as it was; saving replaces a file only when complete.

#include "cv5_test_support.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using cv5test::OwnedSession;

std::vector<std::uint8_t> readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> smallImage()
{
    OwnedSession s;
    CV5_setUtf16(s.root(), CV5_VID_NAME, u"engine");
    CV5_appendItems(s.root(), 5, 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        CV5_Item* item = CV5_getItem(s.root(), 5, i);
        std::uint32_t v = 100u + i;
        CV5_setValue(item, 9, &v, 4);
        CV5_setUtf8(item, 10, "x");
        CV5_appendItems(item, 6, 1);
    }
    CV5_createReference(s.root(), 1, CV5_VID_NAME, CV5_getItem(s.root(), 5, 1));
    return cv5test::saveBuffer(s);
}

TEST(DataFileFiles, EmptySessionRoundTrips)
{
    cv5test::ScratchFolder folder;
    OwnedSession s;
    ASSERT_EQ(cv5test::saveFile(s, folder / "empty.cal"), CV5_OK) << CV5_lastErrorString(s);
    auto bytes = readAll(folder / "empty.cal");
    ASSERT_GE(bytes.size(), 9u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), "CORVANE v");

    OwnedSession reopened;
    CV5_appendItems(reopened.root(), 3, 1); // discarded by the open
    ASSERT_EQ(cv5test::openFile(reopened, folder / "empty.cal"), CV5_OK) << CV5_lastErrorString(reopened);
    EXPECT_EQ(CV5_getTypeList(reopened.root(), nullptr, 0), 0u);
    EXPECT_EQ(CV5_getValueList(reopened.root(), nullptr, 0), 0u);
}

TEST(DataFileFiles, HundredMegabytesOfValuesRoundTrip)
{
    constexpr std::size_t kValues = 100;
    constexpr std::size_t kSize = 1 << 20;
    cv5test::ScratchFolder folder;
    // One pattern for all values, each marked with its number in its first and last 8 bytes.
    std::vector<std::uint8_t> pattern(kSize);
    std::mt19937_64 random(7);
    for (std::size_t i = 0; i < kSize; i += 8) {
        std::uint64_t word = random();
        std::memcpy(pattern.data() + i, &word, 8);
    }
    auto mark = [&](std::uint64_t v) {
        std::memcpy(pattern.data(), &v, 8);
        std::memcpy(pattern.data() + kSize - 8, &v, 8);
    };
    {
        OwnedSession s;
        ASSERT_EQ(CV5_appendItems(s.root(), 1, kValues), CV5_OK);
        for (std::size_t v = 0; v < kValues; ++v) {
            mark(v);
            ASSERT_EQ(CV5_setValue(CV5_getItem(s.root(), 1, static_cast<std::int32_t>(v)), 2, pattern.data(), kSize),
                      CV5_OK);
        }
        ASSERT_EQ(cv5test::saveFile(s, folder / "big.cal"), CV5_OK) << CV5_lastErrorString(s);
    }
    OwnedSession reopened;
    ASSERT_EQ(cv5test::openFile(reopened, folder / "big.cal"), CV5_OK) << CV5_lastErrorString(reopened);
    ASSERT_EQ(CV5_getItemCount(reopened.root(), 1), kValues);
    std::vector<std::uint8_t> part(4096);
    for (std::size_t v = 0; v < kValues; ++v) {
        CV5_Item* item = CV5_getItem(reopened.root(), 1, static_cast<std::int32_t>(v));
        ASSERT_EQ(CV5_getValueSize(item, 2), kSize);
        mark(v);
        ASSERT_EQ(std::memcmp(CV5_getValuePtr(item, 2), pattern.data(), kSize), 0) << "value " << v;
        // Read in parts through the handle as well: the tail comes back short.
        std::uint64_t offset = kSize - 1000;
        ASSERT_EQ(CV5_readValue(item, CV5_valueHandle(item, 2), offset, part.data(), part.size()), 1000u);
        ASSERT_EQ(std::memcmp(part.data(), pattern.data() + offset, 1000), 0);
    }
}

TEST(DataFileFiles, DeeplyNestedTreeRoundTrips)
{
    constexpr std::uint32_t kDepth = 100000;
    OwnedSession s;
    CV5_Item* item = s.root();
    for (std::uint32_t depth = 0; depth < kDepth; ++depth) {
        ASSERT_EQ(CV5_appendItems(item, 4, 1), CV5_OK);
        item = CV5_getItem(item, 4, 0);
        CV5_setValue(item, 1, &depth, 4);
    }
    OwnedSession reopened;
    ASSERT_EQ(cv5test::openBuffer(reopened, cv5test::saveBuffer(s)), CV5_OK) << CV5_lastErrorString(reopened);
    item = reopened.root();
    for (std::uint32_t depth = 0; depth < kDepth; ++depth) {
        item = CV5_getItem(item, 4, 0);
        ASSERT_NE(item, nullptr) << depth;
        std::uint32_t stored = 0;
        ASSERT_EQ(CV5_getValue(item, 1, &stored, 4), 4u);
        ASSERT_EQ(stored, depth);
    }
    EXPECT_EQ(CV5_getItemCount(item, 4), 0u);
}

TEST(DataFileFiles, EveryTruncationIsRefused)
{
    std::vector<std::uint8_t> image = smallImage();
    for (std::size_t size = 0; size < image.size(); ++size) {
        std::vector<std::uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size));
        OwnedSession s;
        CV5_Item* before = s.root();
        ASSERT_NE(cv5test::openBuffer(s, cut), CV5_OK) << "size " << size;
        std::string error = CV5_lastErrorString(s);
        EXPECT_TRUE(error.find("truncated") != std::string::npos || error.find("Not a data file") != std::string::npos)
            << "size " << size << ": " << error;
        EXPECT_EQ(s.root(), before); // the session is untouched
    }
}

TEST(DataFileFiles, ByteFlipsAreRefused)
{
    std::vector<std::uint8_t> image = smallImage();
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> damaged = image;
        std::size_t at = random() % damaged.size();
        damaged[at] ^= static_cast<std::uint8_t>(1 + random() % 255);
        OwnedSession s;
        EXPECT_NE(cv5test::openBuffer(s, damaged), CV5_OK) << "byte " << at;
        EXPECT_NE(std::string(CV5_lastErrorString(s)), "");
    }
    // Bytes after the end are refused too.
    image.push_back(0);
    OwnedSession s;
    EXPECT_EQ(cv5test::openBuffer(s, image), CV5_E_FORMAT);
}

TEST(DataFileFiles, RefusesOtherFilesAndNewerVersions)
{
    cv5test::ScratchFolder folder;
    OwnedSession s;
    writeAll(folder / "text.cal", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    EXPECT_EQ(cv5test::openFile(s, folder / "text.cal"), CV5_E_FORMAT);
    EXPECT_NE(std::string(CV5_lastErrorString(s)).find("CORVANE v"), std::string::npos);
    EXPECT_EQ(cv5test::openFile(s, folder / "missing.cal"), CV5_E_IO);
    EXPECT_NE(std::string(CV5_lastErrorString(s)).find("missing.cal"), std::string::npos);
    EXPECT_EQ(cv5test::openFile(s, folder.path()), CV5_E_IO);

    // A future major version, with a header checksum that is right for it.
    std::vector<std::uint8_t> image = smallImage();
    image[16] = 3;
    std::uint32_t crc = 0;
    {
        // CRC-32 of the first 44 header bytes, as the library computes it.
        crc = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < 44; ++i) {
            crc ^= image[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        crc = ~crc;
    }
    std::memcpy(image.data() + 44, &crc, 4);
    EXPECT_EQ(cv5test::openBuffer(s, image), CV5_E_VERSION);
    EXPECT_NE(std::string(CV5_lastErrorString(s)).find("version 3.0"), std::string::npos);
}

TEST(DataFileFiles, FailedRenameLeavesNoTemporaryFile)
{
    cv5test::ScratchFolder folder;
    std::filesystem::create_directories(folder / "taken" / "inner");
    OwnedSession s;
    EXPECT_EQ(cv5test::saveFile(s, folder / "taken"), CV5_E_IO);
    EXPECT_NE(std::string(CV5_lastErrorString(s)).find("taken"), std::string::npos);
    EXPECT_EQ(folder.entryCount(), 1u);
    EXPECT_EQ(cv5test::saveFile(s, folder / "no-such-folder" / "x.cal"), CV5_E_IO);
}

TEST(DataFileFiles, FullDiskKeepsTheOldFile)
{
    // A file size limit makes writes fail part way, as a full disk does.
    cv5test::ScratchFolder folder;
    OwnedSession s;
    ASSERT_EQ(cv5test::saveFile(s, folder / "full.cal"), CV5_OK);
    auto before = readAll(folder / "full.cal");
    std::vector<std::uint8_t> bulk(1 << 20, 0x5A);
    CV5_setValue(s.root(), 1, bulk.data(), static_cast<std::uint32_t>(bulk.size()));

    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::int32_t status = cv5test::saveFile(s, folder / "full.cal");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(status, CV5_E_IO);
    EXPECT_NE(std::string(CV5_lastErrorString(s)).find("Cannot write"), std::string::npos);
    EXPECT_EQ(readAll(folder / "full.cal"), before);
    EXPECT_EQ(folder.entryCount(), 1u);
}

TEST(DataFileFiles, ShortBufferIsRefusedUntouched)
{
    OwnedSession s;
    CV5_appendItems(s.root(), 1, 3);
    std::vector<std::uint8_t> small(CV5_saveSize(s, nullptr) - 1, 0xEE);
    CV5_Options options;
    options.flags = CV5_FLAG_MEMORY;
    options.source = small.data();
    options.size = small.size();
    EXPECT_EQ(CV5_save(s, &options), CV5_E_BUFFER);
    EXPECT_EQ(small, std::vector<std::uint8_t>(small.size(), 0xEE));
}

} // namespace
