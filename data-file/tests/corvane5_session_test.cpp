// The session wrapper: ownership, the cursor, typed values and item ranges.

#include "corvane5/corvane5_item.h"
#include "corvane5/corvane5_legacysession.h"
#include "corvane5/corvane5_session.h"

#include "cv5_test_support.h"

#include <stdexcept>

namespace {

constexpr std::uint16_t kTid = 50;

TEST(Corvane5Session, CloseReleasesOnceAndOpenDiscardsTheOldTree)
{
    cv5test::ScratchFolder folder;
    Corvane5::Session written;
    Corvane5::setValue32(CV5_getRoot(written.handle()), 9, 77);
    ASSERT_EQ(written.saveToFile(orvo::String((folder / "w.cal").wstring())), 0);

    Corvane5::Session session;
    CV5_Session* shared = session.handle();
    CV5_addRefCount(shared); // a second holder keeps the library session alive
    EXPECT_EQ(session.close(), 1);
    EXPECT_EQ(session.close(), 0);
    EXPECT_EQ(session.handle(), nullptr);
    EXPECT_EQ(CV5_remRefCount(shared), 0);

    session.reset();
    Corvane5::appendItem(CV5_getRoot(session.handle()), kTid);
    ASSERT_EQ(session.open(Corvane5::FileOptions(orvo::String((folder / "w.cal").wstring()))), 0);
    EXPECT_EQ(CV5_getItemCount(CV5_getRoot(session.handle()), kTid), 0u);
    std::uint32_t v = 0;
    EXPECT_EQ(CV5_getValue(CV5_getRoot(session.handle()), 9, &v, 4), 4u);
    EXPECT_EQ(v, 77u);
    EXPECT_NE(session.open(Corvane5::FileOptions(orvo::String((folder / "none.cal").wstring()))), 0);
}

TEST(Corvane5Session, LegacyCursorWritesAndReadsChildren)
{
    cv5test::ScratchFolder folder;
    orvo::String path((folder / "legacy.cal").wstring());
    {
        Corvane5::LegacySession writer;
        for (std::uint32_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(writer.appendAndEnter(kTid));
            EXPECT_TRUE(writer.writeValue<std::uint32_t>(1, i * 10));
            EXPECT_TRUE(writer.writeValue<std::uint8_t>(2, static_cast<std::uint8_t>(i)));
            EXPECT_EQ(writer.setUtf16(3, orvo::String(L"Kanal ") + orvo::IntToString(i)), 0);
            ASSERT_TRUE(writer.moveToParent());
        }
        EXPECT_FALSE(writer.moveToParent()); // the root has none; the cursor stays
        EXPECT_EQ(writer.cursor(), CV5_getRoot(writer.handle()));
        ASSERT_EQ(writer.saveToFile(path), 0);
    }
    Corvane5::LegacySession reader;
    ASSERT_EQ(reader.open(Corvane5::FileOptions(path)), 0);
    EXPECT_EQ(reader.cursor(), CV5_getRoot(reader.handle()));
    std::uint16_t count = 0;
    ASSERT_TRUE(reader.getItemCount(kTid, count));
    ASSERT_EQ(count, 3);
    for (std::int32_t i = 0; i < count; ++i) {
        ASSERT_TRUE(reader.moveToItem(kTid, i));
        bool present = false;
        EXPECT_EQ(reader.readValue<std::uint32_t>(1, 99, &present), static_cast<std::uint32_t>(i * 10));
        EXPECT_TRUE(present);
        EXPECT_EQ(reader.readValue<std::uint16_t>(1, 99, &present), 99); // wrong width: the default
        EXPECT_FALSE(present);
        orvo::String text;
        EXPECT_TRUE(reader.getUtf16(3, text));
        EXPECT_EQ(text, orvo::String(L"Kanal ") + orvo::IntToString(i));
        ASSERT_TRUE(reader.moveToParent());
    }
    EXPECT_FALSE(reader.moveToItem(kTid, 3));
    EXPECT_EQ(reader.cursor(), CV5_getRoot(reader.handle()));

    ASSERT_TRUE(reader.moveToLastItem(kTid));
    EXPECT_EQ(reader.readValue<std::uint8_t>(2, 0), 2);
    EXPECT_TRUE(reader.moveToPrevious());
    EXPECT_EQ(reader.readValue<std::uint8_t>(2, 0), 1);
    EXPECT_TRUE(reader.moveToNext());
    EXPECT_FALSE(reader.moveToNext());
    EXPECT_EQ(reader.readValue<std::uint8_t>(2, 0), 2);
    CV5_Bookmark mark = CV5_createBookmark(reader.cursor());
    ASSERT_TRUE(reader.moveToRoot());
    EXPECT_TRUE(reader.moveToBookmark(mark));
    EXPECT_EQ(reader.readValue<std::uint8_t>(2, 0), 2);
    EXPECT_FALSE(reader.moveToBookmark(mark + 1));
}

TEST(Corvane5Session, LegacyValuesAndTexts)
{
    Corvane5::LegacySession s;
    EXPECT_THROW(
        {
            orvo::String text;
            s.getUtf16(Corvane5::VID_VERSION, text);
        },
        std::domain_error);

    orvo::String text = L"kept";
    EXPECT_FALSE(s.getUtf16IfPresent(4, text));
    EXPECT_EQ(text, orvo::String(L"kept"));
    orvo::String longText(300, L'\u00e9'); // longer than the first buffer offered
    ASSERT_EQ(s.setUtf16(4, longText), 0);
    EXPECT_TRUE(s.getUtf16IfPresent(4, text));
    EXPECT_EQ(text, longText);
    EXPECT_EQ(s.setUtf16(4, orvo::String()), 0); // empty deletes
    EXPECT_EQ(CV5_valueHandle(s.cursor(), 4), nullptr);

    std::uint64_t big = 0x1122334455667788ull;
    ASSERT_TRUE(s.setValue(5, &big, 8));
    std::uint32_t small = 0;
    EXPECT_FALSE(s.getValue(5, &small, sizeof small)); // would not fit: refused, not overrun
    std::uint64_t out = 0;
    EXPECT_TRUE(s.getValue(5, &out, sizeof out));
    EXPECT_EQ(out, big);
    EXPECT_FALSE(s.setValue(6, &big)); // size 0 with no size known for the id

    EXPECT_EQ(s.appendItem(kTid), 0);
    EXPECT_EQ(s.appendItem(kTid), 1);
}

TEST(Corvane5Item, FreeOperations)
{
    Corvane5::Session s;
    Corvane5::ItemRef root = CV5_getRoot(s.handle());

    struct Case
    {
        const char* name;
        const char* text;
        std::array<char, 5> stored;
    };
    for (const Case& c : {Case{"long", "1.2345678", {'1', '.', '2', '3', '4'}},
                          Case{"short", "v2", {'v', '2', 0, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        Corvane5::setVersionText(root, c.text);
        std::array<char, 5> stored{};
        ASSERT_EQ(CV5_getValue(root, Corvane5::VID_VERSION, stored.data(), 5), 5u);
        EXPECT_EQ(stored, c.stored);
    }

    EXPECT_TRUE(Corvane5::setValue8(root, 1, 0xAB));
    EXPECT_TRUE(Corvane5::setValue16(root, 2, 0xABCD));
    EXPECT_TRUE(Corvane5::setValue64(root, 8, 1ull << 40));
    EXPECT_TRUE(Corvane5::setValueDouble(root, 9, 0.25));
    EXPECT_EQ(CV5_getValueSize(root, 1), 1u);
    EXPECT_EQ(CV5_getValueSize(root, 2), 2u);
    double d = 0;
    EXPECT_EQ(CV5_getValue(root, 9, &d, 8), 8u);
    EXPECT_EQ(d, 0.25);

    EXPECT_EQ(Corvane5::setUtf16(root, 3, L"Zündwinkel"), 0);
    EXPECT_EQ(Corvane5::getString(root, 3), orvo::String(L"Zündwinkel"));
    EXPECT_EQ(Corvane5::getString(root, 4), orvo::String());

    const char block[] = "payload";
    ASSERT_EQ(Corvane5::insertData(root, block, 7), 0);
    std::uint32_t length = 0;
    EXPECT_EQ(CV5_getValue(root, CV5_VID_DATA_LENGTH, &length, 4), 4u);
    EXPECT_EQ(length, 7u);

    CV5_Item* first = Corvane5::appendItem(root, kTid);
    CV5_Item* second = Corvane5::appendItem(root, kTid);
    EXPECT_EQ(CV5_getItem(root, kTid, 1), second);
    CV5_deleteItem(first);
    EXPECT_EQ(Corvane5::appendItem(first, kTid), nullptr); // refused on a detached item: not an old child
}

TEST(Corvane5Item, RangesReadTheCountOnceAndStopAtDetachedItems)
{
    Corvane5::Session s;
    CV5_Item* root = CV5_getRoot(s.handle());
    int visited = 0;
    for (CV5_Item* item : Corvane5::ItemRange(root, kTid)) {
        (void)item;
        ++visited;
    }
    EXPECT_EQ(visited, 0);

    CV5_appendItems(root, kTid, 3);
    std::vector<CV5_Item*> seen;
    for (CV5_Item* item : Corvane5::ItemRange(root, kTid)) {
        seen.push_back(item);
        CV5_appendItems(root, kTid, 1); // not visited: the count was read when the range was built
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], CV5_getItem(root, kTid, 2));

    Corvane5::ItemRange range(root, kTid);
    CV5_Item* firstItem = range.next();
    EXPECT_EQ(firstItem, CV5_getItem(root, kTid, 0));
    CV5_deleteItems(root, kTid);
    EXPECT_EQ(range.next(), nullptr);
    EXPECT_EQ(range.current(), nullptr);
}

} // namespace
