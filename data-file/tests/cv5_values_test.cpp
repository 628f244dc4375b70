// What a caller stores reads back the same in the session, after a file round trip and after a
// buffer round trip.

#include "cv5_test_support.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>

namespace {

using cv5test::OwnedSession;

constexpr std::uint16_t kChild = 20;
constexpr std::uint16_t kOther = 21;

void build(CV5_Item* root)
{
    std::uint8_t u8 = 0xA5;
    std::uint16_t u16 = 0xBEEF;
    std::uint32_t u32 = 0xDEADBEEF;
    double d = -1234.5678e-9;
    ASSERT_EQ(CV5_setValue(root, 1, &u8, 1), CV5_OK);
    ASSERT_EQ(CV5_setValue(root, 2, &u16, 2), CV5_OK);
    ASSERT_EQ(CV5_setValue(root, 4, &u32, 4), CV5_OK);
    ASSERT_EQ(CV5_setValue(root, 8, &d, 8), CV5_OK);
    ASSERT_EQ(CV5_setValue(root, CV5_VID_VERSION, "5.1x", 0), CV5_OK); // defined width 5
    ASSERT_EQ(CV5_setUtf16(root, CV5_VID_NAME, u"Zündung \U0001F697"), CV5_OK);
    ASSERT_EQ(CV5_setUtf8(root, 3000, "Drosselklappe \xE2\x82\xAC"), CV5_OK);
    ASSERT_EQ(CV5_setUtf16(root, 3001, u""), CV5_OK);

    ASSERT_EQ(CV5_appendItems(root, kChild, 3), CV5_OK);
    ASSERT_EQ(CV5_appendItems(root, kOther, 1), CV5_OK);
    ASSERT_EQ(CV5_appendItems(root, kChild, 1), CV5_OK); // appended after the first three
    for (std::int32_t i = 0; i < 4; ++i) {
        CV5_Item* child = CV5_getItem(root, kChild, i);
        std::uint64_t v = 1000 + i;
        ASSERT_EQ(CV5_setValue(child, 7, &v, 8), CV5_OK);
    }
    std::vector<std::uint8_t> block(70000);
    std::iota(block.begin(), block.end(), 0);
    CV5_InsertSource source;
    source.kind = CV5_INSERT_MEMORY;
    source.length = block.size();
    source.data = block.data();
    ASSERT_EQ(CV5_insertData(CV5_getItem(root, kOther, 0), &source, 0, 0), CV5_OK);
}

void verify(CV5_Item* root)
{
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
    // A value is taken only at its exact width: a smaller buffer gets nothing.
    EXPECT_EQ(CV5_getValue(root, 4, &u16, 2), 0u);
    EXPECT_EQ(CV5_getValue(root, 99, &u32, 4), 0u);

    char version[6] = {};
    EXPECT_EQ(CV5_getValue(root, CV5_VID_VERSION, version, 5), 5u);
    EXPECT_STREQ(version, "5.1x");

    char16_t text[64];
    EXPECT_EQ(CV5_getUtf16(root, CV5_VID_NAME, text, 64), 11u);
    EXPECT_EQ(std::u16string(text), u"Zündung \U0001F697");
    EXPECT_EQ(CV5_getUtf16(root, CV5_VID_NAME, text, 4), 11u); // too small: needed length, cut copy
    EXPECT_EQ(std::u16string(text), u"Zün");
    char narrow[64];
    EXPECT_EQ(CV5_getUtf8(root, 3000, narrow, 64), 18u);
    EXPECT_STREQ(narrow, "Drosselklappe \xE2\x82\xAC");
    EXPECT_EQ(CV5_getUtf16(root, 3000, text, 64), 16u); // UTF-8 value read as UTF-16
    EXPECT_EQ(std::u16string(text), u"Drosselklappe €");
    EXPECT_EQ(CV5_getUtf16(root, 3001, text, 64), 0u);
    EXPECT_NE(CV5_valueHandle(root, 3001), nullptr);
    EXPECT_EQ(CV5_valueHandle(root, 3002), nullptr);

    ASSERT_EQ(CV5_getItemCount(root, kChild), 4u);
    ASSERT_EQ(CV5_getItemCount(root, kOther), 1u);
    for (std::int32_t i = 0; i < 4; ++i) {
        std::uint64_t v = 0;
        CV5_Item* child = CV5_getItem(root, kChild, i);
        EXPECT_EQ(CV5_getValue(child, 7, &v, 8), 8u);
        EXPECT_EQ(v, 1000u + i);
        std::int32_t index = -1;
        EXPECT_EQ(CV5_getTid(child, &index), kChild);
        EXPECT_EQ(index, i);
        EXPECT_EQ(CV5_getParent(child), root);
    }
    EXPECT_EQ(CV5_getItem(root, kChild, 4), nullptr);
    EXPECT_EQ(CV5_getItem(root, kChild, -1), nullptr);
    CV5_Group* group = CV5_getGroup(root, kChild);
    EXPECT_EQ(CV5_groupItemCount(group), 4u);
    EXPECT_EQ(CV5_groupItem(group, 2), CV5_getItem(root, kChild, 2));
    std::uint16_t types[4] = {};
    EXPECT_EQ(CV5_getTypeList(root, types, 4), 2u);
    EXPECT_EQ(types[0], kChild);
    EXPECT_EQ(types[1], kOther);

    CV5_Item* blockItem = CV5_getItem(root, kOther, 0);
    std::uint32_t length = 0;
    EXPECT_EQ(CV5_getValue(blockItem, CV5_VID_DATA_LENGTH, &length, 4), 4u);
    EXPECT_EQ(length, 70000u);
    CV5_Value* handle = CV5_valueHandle(blockItem, CV5_VID_DATA);
    ASSERT_NE(handle, nullptr);
    std::vector<std::uint8_t> part(1000);
    EXPECT_EQ(CV5_readValue(blockItem, handle, 69500, part.data(), part.size()), 500u);
    EXPECT_EQ(part[0], static_cast<std::uint8_t>(69500));
    EXPECT_EQ(part[499], static_cast<std::uint8_t>(69999));
    EXPECT_EQ(CV5_readValue(blockItem, handle, 70000, part.data(), part.size()), 0u);
}

TEST(DataFileValues, ReadBackInSessionFileAndBuffer)
{
    cv5test::ScratchFolder folder;
    OwnedSession original;
    build(original.root());
    {
        SCOPED_TRACE("in session");
        verify(original.root());
    }
    {
        SCOPED_TRACE("file");
        ASSERT_EQ(cv5test::saveFile(original, folder / "a.cal"), CV5_OK) << CV5_lastErrorString(original);
        OwnedSession reopened;
        ASSERT_EQ(cv5test::openFile(reopened, folder / "a.cal"), CV5_OK) << CV5_lastErrorString(reopened);
        verify(reopened.root());
        EXPECT_EQ(folder.entryCount(), 1u); // no temporary file left behind
    }
    {
        SCOPED_TRACE("buffer");
        std::vector<std::uint8_t> image = cv5test::saveBuffer(original);
        EXPECT_EQ(image.size(), CV5_saveSize(original, nullptr));
        ASSERT_EQ(std::memcmp(image.data(), "CORVANE v", 9), 0);
        OwnedSession reopened;
        ASSERT_EQ(cv5test::openBuffer(reopened, image), CV5_OK) << CV5_lastErrorString(reopened);
        verify(reopened.root());
        // A second save of the reopened tree gives the same image.
        EXPECT_EQ(cv5test::saveBuffer(reopened), image);
    }
}

TEST(DataFileValues, SizeRuleAndRangedWrites)
{
    OwnedSession s;
    std::uint32_t v = 7;
    EXPECT_EQ(CV5_setValue(s.root(), 5000, &v, 0), CV5_E_ARGUMENT); // no size known for 5000
    EXPECT_NE(std::string(CV5_lastErrorString(s)), "");
    ASSERT_EQ(CV5_setValue(s.root(), 5000, &v, 4), CV5_OK);
    v = 9;
    EXPECT_EQ(CV5_setValue(s.root(), 5000, &v, 0), CV5_OK); // takes the stored width
    EXPECT_EQ(CV5_getValueSize(s.root(), 5000), 4u);
    CV5_defineValueSize(5001, 2);
    EXPECT_EQ(CV5_setValue(s.root(), 5001, &v, 0), CV5_OK);
    EXPECT_EQ(CV5_getValueSize(s.root(), 5001), 2u);
    CV5_defineValueSize(5001, 0);
    EXPECT_EQ(CV5_lastError(s), 0);

    ASSERT_EQ(CV5_allocData(s.root(), 16, 0), CV5_OK);
    CV5_Value* handle = CV5_valueHandle(s.root(), CV5_VID_DATA);
    EXPECT_EQ(CV5_writeValue(s.root(), handle, 12, "abcd", 4), CV5_OK);
    EXPECT_EQ(CV5_writeValue(s.root(), handle, 13, "abcd", 4), CV5_E_RANGE);
    char out[4];
    EXPECT_EQ(CV5_readValue(s.root(), handle, 12, out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "abcd");
    CV5_Stream* stream = CV5_createStream(s);
    EXPECT_EQ(CV5_readStream(stream, handle, 14, out, 4), 2u);
    CV5_destroyStream(stream);

    EXPECT_EQ(CV5_deleteValue(s.root(), CV5_VID_DATA), CV5_OK);
    EXPECT_EQ(CV5_valueHandle(s.root(), CV5_VID_DATA), nullptr);
    EXPECT_EQ(CV5_readValue(s.root(), handle, 0, out, 4), 0u); // stale handle refused, not a crash
}

TEST(DataFileValues, FileBlocksAreReadWhereTheyLieAndChecked)
{
    cv5test::ScratchFolder folder;
    std::vector<std::uint8_t> bytes(700000);
    std::iota(bytes.begin(), bytes.end(), 3);
    const std::filesystem::path source = folder / "samples.bin";
    {
        std::ofstream out(source, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::u16string path = source.u16string();
    const auto insert = [&](CV5_Item* item, std::uint64_t length) {
        CV5_InsertSource from;
        from.kind = CV5_INSERT_FILE;
        from.length = length;
        from.data = path.c_str();
        return CV5_insertData(item, &from, 0, 0);
    };
    OwnedSession s;
    ASSERT_EQ(CV5_appendItems(s.root(), kChild, 3), CV5_OK);
    ASSERT_EQ(insert(CV5_getItem(s.root(), kChild, 0), 0), CV5_OK);      // the whole file
    ASSERT_EQ(insert(CV5_getItem(s.root(), kChild, 1), 300001), CV5_OK); // its first bytes
    EXPECT_EQ(insert(CV5_getItem(s.root(), kChild, 2), bytes.size() + 1), CV5_E_IO);
    std::uint32_t count = 0;
    ASSERT_EQ(CV5_getValue(CV5_getItem(s.root(), kChild, 1), CV5_VID_DATA_LENGTH, &count, 4), 4u);
    EXPECT_EQ(count, 300001u);

    ASSERT_EQ(cv5test::saveFile(s, folder / "a.log"), CV5_OK) << CV5_lastErrorString(s);
    OwnedSession back;
    ASSERT_EQ(cv5test::openFile(back, folder / "a.log"), CV5_OK);
    for (const auto& [index, length] : {std::pair{0, bytes.size()}, std::pair{1, std::size_t(300001)}}) {
        SCOPED_TRACE(index);
        CV5_Item* item = CV5_getItem(back.root(), kChild, index);
        std::vector<std::uint8_t> read(length);
        ASSERT_EQ(CV5_getValue(item, CV5_VID_DATA, read.data(), read.size()), length);
        EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin()));
    }

    // A file changed after the insert (and before its bytes were first read) fails the read
    // rather than giving other bytes.
    OwnedSession later;
    ASSERT_EQ(insert(later.root(), 0), CV5_OK);
    {
        std::fstream out(source, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(5);
        out.put(char(0x55));
    }
    std::vector<std::uint8_t> read(16);
    EXPECT_EQ(CV5_readValue(later.root(), CV5_valueHandle(later.root(), CV5_VID_DATA), 0, read.data(), read.size()), 0u);
    EXPECT_NE(std::string(CV5_lastErrorString(later)), "");
}

} // namespace
