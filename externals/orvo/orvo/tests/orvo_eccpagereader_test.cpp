#include "orvo/orvo_eccpagereader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using orvo::ECCPageLayout;
using orvo::ECCPageReader;
using orvo::String;
using Bytes = std::vector<std::uint8_t>;

struct Recorder : orvo::ECCStreamMessage
{
    std::vector<String> messages;
    void message(const String& text) override
    {
        messages.push_back(text);
    }
};

// Pages of 512 data bytes + 6 ECC bytes, with known data.
struct PageFile
{
    static constexpr std::uint32_t kData = 512;
    static constexpr std::uint32_t kEcc = 6;
    Bytes data;
    Bytes raw;

    explicit PageFile(int pages)
    {
        std::mt19937 rng(11);
        data.resize(std::size_t(pages) * kData);
        for (auto& b : data)
            b = std::uint8_t(rng());
        for (int p = 0; p < pages; ++p) {
            const std::uint8_t* d = data.data() + std::size_t(p) * kData;
            raw.insert(raw.end(), d, d + kData);
            for (int k = 0; k < 2; ++k) {
                std::uint8_t ecc[3];
                orvo::EccCalculate256(d + 256 * k, ecc);
                raw.insert(raw.end(), ecc, ecc + 3);
            }
        }
    }
    void flipData(int page, std::uint32_t offset, int bitNo)
    {
        raw[std::size_t(page) * (kData + kEcc) + offset] ^= std::uint8_t(1 << bitNo);
    }
    void flipEcc(int page, std::uint32_t offset, int bitNo)
    {
        raw[std::size_t(page) * (kData + kEcc) + kData + offset] ^= std::uint8_t(1 << bitNo);
    }
};

const ECCPageLayout kLayout{PageFile::kData, PageFile::kEcc, 0};

TEST(EccChunk, CodesOfTheHammingCheck)
{
    std::uint8_t zero[256] = {};
    std::uint8_t ecc[3];
    orvo::EccCalculate256(zero, ecc);
    EXPECT_EQ(ecc[0], 0xFF);
    EXPECT_EQ(ecc[1], 0xFF);
    EXPECT_EQ(ecc[2], 0xFF);

    std::uint8_t chunk[256];
    for (int i = 0; i < 256; ++i)
        chunk[i] = std::uint8_t(i * 37 + 5);
    std::uint8_t good[3];
    orvo::EccCalculate256(chunk, good);
    EXPECT_EQ(good[2] & 3, 3);
    // Every single data bit is found and repaired.
    for (int i = 0; i < 256; i += 17) {
        for (int b = 0; b < 8; ++b) {
            std::uint8_t copy[256];
            std::memcpy(copy, chunk, 256);
            copy[i] ^= std::uint8_t(1 << b);
            ASSERT_EQ(orvo::EccCorrect256(copy, good), 1) << i << "/" << b;
            ASSERT_EQ(0, std::memcmp(copy, chunk, 256));
        }
    }
    std::uint8_t badEcc[3] = {good[0], std::uint8_t(good[1] ^ 0x10), good[2]};
    EXPECT_EQ(orvo::EccCorrect256(chunk, badEcc), 2);
    chunk[3] ^= 0x81;
    EXPECT_EQ(orvo::EccCorrect256(chunk, good), 3);
}

TEST(EccPageReader, CleanAndRepairedPages)
{
    PageFile f(4);
    f.flipData(2, 300, 5); // chunk 1 of page 2
    orvo::TConstMemRefStream s(f.raw.data(), f.raw.size());
    Recorder rec;
    ECCPageReader reader(s, kLayout, &rec);
    EXPECT_EQ(reader.payloadSize(), 4u * 512u);
    Bytes out(f.data.size());
    // Odd-sized reads cross page boundaries.
    std::uint32_t done = 0;
    for (std::uint32_t n : {1u, 700u, 333u, 1014u}) {
        ASSERT_TRUE(reader.read(out.data() + done, n));
        done += n;
    }
    EXPECT_EQ(out, f.data);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], String("Page 2: recovered single bit corruption."));
    EXPECT_TRUE(reader.lastError().empty());
    EXPECT_THROW(reader.read(out.data(), 1), orvo::EReadError) << "past the last page";
}

TEST(EccPageReader, UncorrectableFirstPageFailsTheRead)
{
    PageFile f(2);
    f.flipData(0, 10, 1);
    f.flipData(0, 10, 2);
    orvo::TConstMemRefStream s(f.raw.data(), f.raw.size());
    Recorder rec;
    ECCPageReader reader(s, kLayout, &rec);
    Bytes out(16);
    EXPECT_FALSE(reader.read(out.data(), 16));
    EXPECT_EQ(reader.lastError(), String("Page 0 corrupted."));
    EXPECT_EQ(rec.messages, std::vector<String>{String("Page 0 corrupted.")});
    EXPECT_FALSE(reader.read(out.data(), 16)) << "the failed page's bytes are never handed out";
}

// Damage in one chunk neither stops the repair of the page's later chunks nor, when only an ECC
// byte is hit, the reading of the file; each finding is named for what it is.
TEST(EccPageReader, EveryChunkIsRepairedAndEachFindingReported)
{
    struct Case
    {
        const char* name;
        void (*damage)(PageFile&);
        std::vector<const char*> messages;
    };
    const Case cases[] = {
        {"ECC bit on the first page, data bit after it",
         [](PageFile& f) {
             f.flipEcc(0, 1, 6);    // chunk 0
             f.flipData(0, 300, 2); // chunk 1
         },
         {"Page 0: recovered single bit corruption.", "Page 0: ECC bytes damaged, data intact."}},
        {"ECC bit on a later page", [](PageFile& f) { f.flipEcc(3, 4, 0); }, {"Page 3: ECC bytes damaged, data intact."}},
        {"uncorrectable chunk, data bit after it",
         [](PageFile& f) {
             f.flipData(1, 5, 0);
             f.flipData(1, 5, 1);
             f.flipData(1, 400, 3);
         },
         {"Page 1: recovered single bit corruption.", "Page 1: multiple bits corrupted, continuing."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageFile f(4);
        c.damage(f);
        orvo::TConstMemRefStream s(f.raw.data(), f.raw.size());
        Recorder rec;
        ECCPageReader reader(s, kLayout, &rec);
        Bytes out(f.data.size());
        ASSERT_TRUE(reader.read(out.data(), std::uint32_t(out.size())));
        EXPECT_TRUE(reader.lastError().empty());
        std::vector<String> want;
        for (const char* m : c.messages)
            want.emplace_back(m);
        EXPECT_EQ(rec.messages, want);
        // Only the two bits that no code can repair differ.
        Bytes expected = f.data;
        if (std::string(c.name).rfind("uncorrectable", 0) == 0)
            expected[512 + 5] ^= 3;
        EXPECT_EQ(out, expected);
    }

    std::uint8_t page[512];
    for (int i = 0; i < 512; ++i)
        page[i] = std::uint8_t(i * 13);
    std::uint8_t ecc[6];
    orvo::EccCalculate256(page, ecc);
    orvo::EccCalculate256(page + 256, ecc + 3);
    ecc[0] ^= 0x04;
    page[300] ^= 0x01;
    EXPECT_EQ(orvo::EccCheckPage(page, 512, ecc), orvo::EccCodeError);
    EXPECT_EQ(page[300], std::uint8_t(300 * 13)) << "the chunk after the damaged code is still repaired";
}

TEST(EccPageReader, UncheckedLayoutAndSizes)
{
    Bytes raw(1000);
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = std::uint8_t(i);
    orvo::TConstMemRefStream s(raw.data(), raw.size());
    Recorder rec;
    EXPECT_EQ(ECCPageReader(s, ECCPageLayout{256, 3, 0}, &rec).payloadSize(), 768u);
    EXPECT_EQ(ECCPageReader(s, ECCPageLayout{256, 3, 520}, &rec).payloadSize(), 512u);

    ECCPageReader plain(s, ECCPageLayout{256, 0, 0}, &rec);
    Bytes out(768);
    ASSERT_TRUE(plain.read(out.data(), 768));
    EXPECT_EQ(out, Bytes(raw.begin(), raw.begin() + 768));
    EXPECT_TRUE(rec.messages.empty());

    EXPECT_THROW(ECCPageReader(s, ECCPageLayout{300, 3, 0}, &rec), orvo::Exception);
    EXPECT_THROW(ECCPageReader(s, ECCPageLayout{512, 3, 0}, &rec), orvo::Exception);
}

} // namespace
