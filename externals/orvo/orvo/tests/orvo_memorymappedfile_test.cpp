#include "orvo/orvo_memorymappedfile.h"

#include "orvo/orvo_exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class MemoryMappedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvo_mmap_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        m_path = orvo::FromUtf8((m_dir / "data.bin").string());
        std::ofstream out(m_dir / "data.bin", std::ios::binary);
        for (int i = 0; i < 200'000; ++i)
            out.put(static_cast<char>(i % 251));
    }
    void TearDown() override
    {
        fs::remove_all(m_dir);
    }
    template <class F>
    static std::string messageOf(F&& f)
    {
        try {
            f();
        } catch (const orvo::Exception& e) {
            return orvo::ToUtf8(e.message());
        }
        return "no exception";
    }

    fs::path m_dir;
    orvo::String m_path;
};

TEST_F(MemoryMappedFileTest, ViewsAtAlignedOffsetsReadTheFile)
{
    ASSERT_EQ(orvo::MemoryMappedFile::allocationGranularity(), 65536u);
    orvo::MemoryMappedFile file(m_path, orvo::TFileStream::ModeRead);
    EXPECT_FALSE(file.writable());
    EXPECT_EQ(file.size(), 200'000u);
    EXPECT_EQ(file.alignOffset(70'000), 65'536u);
    EXPECT_EQ(file.alignOffset(65'535), 0u);

    auto* view = static_cast<const unsigned char*>(file.map(65'536, 1000));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 65'536 % 251);
    EXPECT_EQ(view[999], (65'536 + 999) % 251);

    // An unaligned offset goes through alignOffset and an index into the view.
    const std::uint64_t wanted = 131'075;
    const std::uint64_t base = file.alignOffset(wanted);
    auto* tail = static_cast<const unsigned char*>(file.map(base, 0));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail[wanted - base], wanted % 251);
    EXPECT_EQ(tail[200'000 - 1 - base], (200'000 - 1) % 251);
    EXPECT_EQ(file.views().size(), 2u);

    EXPECT_EQ(messageOf([&] { file.map(4096, 10); }), "MemoryMappedFile::map: Invalid offset alignment");
    EXPECT_EQ(file.map(196'608, 10'000), nullptr) << "past the end of the file";
    EXPECT_EQ(file.map(262'144, 0), nullptr);
    EXPECT_EQ(file.views().size(), 2u);

    file.unmap(const_cast<unsigned char*>(view));
    EXPECT_EQ(messageOf([&] { file.unmap(const_cast<unsigned char*>(view)); }), "Address is not mapped");
    file.unmapAll();
    EXPECT_TRUE(file.views().empty());
    file.close();
    EXPECT_EQ(messageOf([&] { file.map(0, 10); }), "MemoryMappedFile::map: File is not open");
    EXPECT_EQ(messageOf([&] { file.init(0); }), "MemoryMappedFile::init: File is not open");
}

TEST_F(MemoryMappedFileTest, WritableViewsReachTheFileAndCopyOnWriteDoesNot)
{
    {
        orvo::MemoryMappedFile file(m_path, orvo::TFileStream::ModeRead | orvo::TFileStream::ModeWrite);
        EXPECT_TRUE(file.writable());
        auto* all = static_cast<unsigned char*>(file.mapAll());
        ASSERT_NE(all, nullptr);
        all[10] = 0xAA;
        auto* cow = static_cast<unsigned char*>(file.map(0, 100, orvo::MemoryMappedFile::MapCopyOnWrite));
        ASSERT_NE(cow, nullptr);
        cow[20] = 0xBB;
        EXPECT_EQ(messageOf([&] { file.init(orvo::TFileStream::ModeRead); }), "MemoryMappedFile::init: Mapping already open");
        file.resize(300'000);
        EXPECT_EQ(file.size(), 300'000u);
        EXPECT_TRUE(file.views().empty());
        auto* grown = static_cast<unsigned char*>(file.map(262'144, 0));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(grown[300'000 - 262'144 - 1], 0);
    }
    std::ifstream in(m_dir / "data.bin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 300'000u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]), 0xAA);
    EXPECT_EQ(static_cast<unsigned char>(bytes[20]), 20);

    orvo::MemoryMappedFile readOnly(m_path, orvo::TFileStream::ModeRead);
    auto* view = static_cast<const unsigned char*>(readOnly.mapAll());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[10], 0xAA);
    EXPECT_EQ(readOnly.views(), std::vector<void*>{const_cast<unsigned char*>(view)});
}

TEST_F(MemoryMappedFileTest, EmptyFilesOpenButCannotBeMapped)
{
    std::ofstream(m_dir / "empty.bin").close();
    orvo::MemoryMappedFile file;
    file.open(orvo::FromUtf8((m_dir / "empty.bin").string()), orvo::TFileStream::ModeRead);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(messageOf([&] { file.map(0, 0); }), "MemoryMappedFile::map: File is zero size");
    EXPECT_THROW(orvo::MemoryMappedFile(orvo::FromUtf8((m_dir / "missing.bin").string()), orvo::TFileStream::ModeRead),
                 orvo::Exception);
}

TEST(MemoryMappedFileFaults, InPageErrorFilter)
{
    char block[100] = {};
    EXPECT_TRUE(orvo::MemoryMappedFile::isInPageErrorIn(block, 100, 0xC0000006, block + 99));
    EXPECT_FALSE(orvo::MemoryMappedFile::isInPageErrorIn(block, 100, 0xC0000006, block + 100));
    EXPECT_FALSE(orvo::MemoryMappedFile::isInPageErrorIn(block + 1, 100, 0xC0000006, block));
    EXPECT_FALSE(orvo::MemoryMappedFile::isInPageErrorIn(block, 100, 0xC0000005, block));
}

} // namespace
