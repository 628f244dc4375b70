// Tree edits: deletion and detached handles, moves, bookmarks, references and copies.

#include "cv5_test_support.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using cv5test::OwnedSession;

std::uint32_t number(CV5_Item* item, std::uint16_t vid = 7)
{
    std::uint32_t v = 0;
    return CV5_getValue(item, vid, &v, 4) == 4 ? v : 0xFFFFFFFF;
}

CV5_Item* child(CV5_Item* parent, std::uint16_t tid, std::uint32_t value)
{
    if (CV5_appendItems(parent, tid, 1) != CV5_OK)
        return nullptr;
    CV5_Item* item = CV5_getItem(parent, tid, static_cast<std::int32_t>(CV5_getItemCount(parent, tid)) - 1);
    CV5_setValue(item, 7, &value, 4);
    return item;
}

TEST(DataFileTree, DeletedItemsAreDetachedAndRefuseEdits)
{
    OwnedSession s;
    CV5_Item* a = child(s.root(), 10, 1);
    CV5_Item* b = child(s.root(), 10, 2);
    CV5_Item* grandChild = child(a, 11, 3);
    CV5_Bookmark mark = CV5_createBookmark(grandChild);
    ASSERT_GE(mark, 0);

    EXPECT_EQ(CV5_deleteItem(a), CV5_OK);
    EXPECT_TRUE(CV5_isItemDetached(a));
    EXPECT_TRUE(CV5_isItemDetached(grandChild));
    EXPECT_EQ(CV5_getBookmark(s, mark), nullptr);
    EXPECT_EQ(CV5_getItem(s.root(), 10, 0), b);
    EXPECT_NE(CV5_appendItems(a, 10, 1), CV5_OK);
    EXPECT_EQ(CV5_deleteItem(s.root()), CV5_E_ARGUMENT);

    EXPECT_EQ(CV5_deleteItems(s.root(), 10), CV5_OK);
    EXPECT_EQ(CV5_getItemCount(s.root(), 10), 0u);
    EXPECT_TRUE(CV5_isItemDetached(b));
    EXPECT_EQ(CV5_getTypeList(s.root(), nullptr, 0), 0u);
}

TEST(DataFileTree, MovesAndTypeChanges)
{
    OwnedSession s;
    for (std::uint32_t i = 0; i < 4; ++i)
        child(s.root(), 10, i);
    CV5_Item* last = CV5_getItem(s.root(), 10, 3);
    ASSERT_EQ(CV5_moveItem(last, 0), CV5_OK);
    std::vector<std::uint32_t> order;
    for (std::int32_t i = 0; i < 4; ++i)
        order.push_back(number(CV5_getItem(s.root(), 10, i)));
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 0, 1, 2}));
    EXPECT_EQ(CV5_moveItem(last, 4), CV5_E_RANGE);

    ASSERT_EQ(CV5_changeTid(last, 12), CV5_OK);
    EXPECT_EQ(CV5_getItemCount(s.root(), 10), 3u);
    EXPECT_EQ(CV5_getItem(s.root(), 12, 0), last);
    EXPECT_EQ(CV5_getTid(last, nullptr), 12);
}

TEST(DataFileTree, BookmarksSurviveEditsAndFindShallow)
{
    OwnedSession s;
    child(s.root(), 10, 1);
    CV5_Item* target = child(s.root(), 10, 2);
    CV5_setUtf16(target, CV5_VID_NAME, u"Lambda");
    CV5_Bookmark mark = CV5_createBookmark(target);
    CV5_deleteItem(CV5_getItem(s.root(), 10, 0));
    child(s.root(), 10, 3);
    EXPECT_EQ(CV5_getBookmark(s, mark), target);
    CV5_removeBookmark(s, mark);
    EXPECT_EQ(CV5_getBookmark(s, mark), nullptr);

    std::uint32_t three = 3;
    CV5_defineValueSize(7, 4);
    EXPECT_EQ(number(CV5_findShallow(s.root(), 10, 7, &three)), 3u);
    CV5_defineValueSize(7, 0);
    EXPECT_EQ(CV5_findShallow(s.root(), 10, 0, nullptr), target);
    EXPECT_EQ(CV5_findShallowUtf16(s.root(), 10, CV5_VID_NAME, u"Lambda"), target);
    EXPECT_EQ(CV5_findShallowUtf8(s.root(), 10, CV5_VID_NAME, "Lambda"), target);
    EXPECT_EQ(CV5_findShallowUtf16(s.root(), 10, CV5_VID_NAME, u"Lamb"), nullptr);
}

TEST(DataFileTree, FindShallowReadsNoMoreThanTheKeyWidth)
{
    // The key ends a readable page that an unreadable one follows, so reading past its width faults.
    OwnedSession s;
    ASSERT_EQ(CV5_appendItems(s.root(), 10, 2), CV5_OK);
    std::vector<std::uint8_t> wide(4096, 0x11);
    CV5_setValue(CV5_getItem(s.root(), 10, 0), 8, wide.data(), static_cast<std::uint32_t>(wide.size()));
    std::uint16_t wanted = 0x1111;
    CV5_setValue(CV5_getItem(s.root(), 10, 1), 8, &wanted, 2);
    const long page = ::sysconf(_SC_PAGESIZE);
    auto* pages = static_cast<std::uint8_t*>(
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(::mprotect(pages + page, page, PROT_NONE), 0);
    std::uint8_t* key = pages + page - 2;
    std::memcpy(key, &wanted, 2);

    CV5_defineValueSize(8, 2);
    EXPECT_EQ(CV5_findShallow(s.root(), 10, 8, key), CV5_getItem(s.root(), 10, 1));
    CV5_defineValueSize(8, 0);
    // Without a declared width the key's extent is unknown: refused, not guessed.
    EXPECT_EQ(CV5_findShallow(s.root(), 10, 8, key), nullptr);
    EXPECT_EQ(CV5_lastError(s), CV5_E_ARGUMENT);
    ::munmap(pages, 2 * page);
}

TEST(DataFileTree, ReferencesResolveAfterSaveAndReopen)
{
    OwnedSession s;
    CV5_Item* source = child(s.root(), 30, 1);
    CV5_Item* holder = child(s.root(), 31, 2);
    CV5_setUtf16(source, CV5_VID_NAME, u"rpm");
    ASSERT_NE(CV5_createReference(holder, 4, CV5_VID_NAME, source), 0);
    EXPECT_EQ(CV5_getReference(holder, 4), source);
    EXPECT_EQ(CV5_getReferenceVid(holder, 4), CV5_VID_NAME);
    EXPECT_EQ(CV5_getReference(holder, 5), nullptr);
    CV5_Item* refItem = CV5_getItem(holder, CV5_TID_REFERENCE, 0);
    char16_t key[8];
    EXPECT_EQ(CV5_getUtf16(refItem, CV5_VID_NAME, key, 8), 4u);

    OwnedSession reopened;
    ASSERT_EQ(cv5test::openBuffer(reopened, cv5test::saveBuffer(s)), CV5_OK);
    CV5_Item* target = CV5_getReference(CV5_getItem(reopened.root(), 31, 0), 4);
    EXPECT_EQ(target, CV5_getItem(reopened.root(), 30, 0));

    CV5_deleteItem(source);
    EXPECT_EQ(CV5_getReference(holder, 4), nullptr);
    OwnedSession again;
    ASSERT_EQ(cv5test::openBuffer(again, cv5test::saveBuffer(s)), CV5_OK);
    EXPECT_EQ(CV5_getReference(CV5_getItem(again.root(), 31, 0), 4), nullptr);
}

TEST(DataFileTree, CopiesAreDeepAndSafeOntoThemselves)
{
    OwnedSession source;
    CV5_Item* a = child(source.root(), 10, 1);
    child(a, 11, 2);
    std::uint32_t v = 9;
    CV5_setValue(source.root(), 8, &v, 4);

    OwnedSession target;
    child(target.root(), 40, 5);
    ASSERT_EQ(CV5_copyItem(target.root(), source.root()), CV5_OK);
    EXPECT_EQ(CV5_getItemCount(target.root(), 40), 0u); // replaced
    EXPECT_EQ(number(CV5_getItem(CV5_getItem(target.root(), 10, 0), 11, 0)), 2u);
    EXPECT_TRUE(CV5_areValuesEqual(target.root(), source.root()));
    EXPECT_EQ(CV5_getItemSession(CV5_getItem(target.root(), 10, 0)), target.session);

    // Copying an item into its own child terminates and copies the tree as it was.
    CV5_Item* inner = CV5_getItem(a, 11, 0);
    ASSERT_EQ(CV5_copyContents(inner, a), CV5_OK);
    EXPECT_EQ(CV5_getItemCount(inner, 11), 1u);
    EXPECT_EQ(CV5_getItemCount(CV5_getItem(inner, 11, 0), 11), 0u);
    EXPECT_EQ(number(inner), 1u); // value overwritten by the copy
}

TEST(DataFileTree, SessionsAreCounted)
{
    CV5_Session* s = CV5_newSession();
    CV5_addRefCount(s);
    CV5_addRefCount(s);
    EXPECT_EQ(CV5_remRefCount(s), 1);
    EXPECT_EQ(CV5_remRefCount(s), 0);
}

} // namespace
