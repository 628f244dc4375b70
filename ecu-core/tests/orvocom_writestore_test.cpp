#include "orvocom/orvocom_writestore.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using orvocom::EcuDataRef;
using orvocom::WriteStore;
using Bytes = std::vector<std::uint8_t>;

struct Edit
{
    std::uint32_t address;
    Bytes bytes;
};

void add(WriteStore& store, const Edit& e)
{
    store.add(EcuDataRef{e.address, std::uint32_t(e.bytes.size()), 0}, e.bytes.data());
}

TEST(WriteStore, MergesOverlappingAndTouchingEditsNewestWins)
{
    const struct
    {
        const char* name;
        std::vector<Edit> edits;
        std::vector<Edit> blocks;
    } cases[] = {
        {"inside", {{0x10, {1, 2, 3}}, {0x11, {9}}}, {{0x10, {1, 9, 3}}}},
        {"touching", {{0x10, {1, 2}}, {0x12, {3, 4}}}, {{0x10, {1, 2, 3, 4}}}},
        {"before and over", {{0x20, {1, 2}}, {0x1F, {7, 8}}}, {{0x1F, {7, 8, 2}}}},
        {"bridging two", {{0x10, {1}}, {0x13, {4}}, {0x11, {2, 3}}}, {{0x10, {1, 2, 3, 4}}}},
        {"apart, sorted", {{0x30, {3}}, {0x10, {1}}}, {{0x10, {1}}, {0x30, {3}}}},
        {"empty edit", {{0x10, {}}}, {}},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        WriteStore store;
        for (const Edit& e : t.edits)
            add(store, e);
        std::vector<Edit> blocks;
        for (const WriteStore::Block& b : store.pendingBlocks())
            blocks.push_back({std::uint32_t(b.key), b.bytes});
        ASSERT_EQ(t.blocks.size(), blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i)
        {
            EXPECT_EQ(t.blocks[i].address, blocks[i].address);
            EXPECT_EQ(t.blocks[i].bytes, blocks[i].bytes);
        }
        EXPECT_EQ(t.blocks.empty(), store.isEmpty());
    }
}

TEST(WriteStore, RetiresOnlyAcknowledgedRangesAndKeepsBatchesInOrder)
{
    WriteStore store;
    add(store, {0x10, {1, 2, 3, 4}});
    store.flush();
    add(store, {0x12, {9}}); // a later edit of bytes still in the first batch
    EXPECT_EQ(1u, store.batchCount());

    auto next = store.firstSendable();
    ASSERT_TRUE(next);
    EXPECT_EQ(0x10u, next->key);
    EXPECT_EQ((Bytes{1, 2}), store.takeForSending(next->key, 2));
    // What is in flight is still pending to the caller, and a block starting inside it waits.
    EXPECT_TRUE(store.isPending(EcuDataRef{0x10, 1, 0}));
    EXPECT_TRUE(store.isPending(EcuDataRef{0x14, 1, 0})) << "touching the end counts";
    EXPECT_FALSE(store.isPending(EcuDataRef{0x15, 1, 0}));
    EXPECT_FALSE(store.isPending(EcuDataRef{0x10, 1, 1})) << "never for a range with flags";

    next = store.firstSendable();
    ASSERT_TRUE(next);
    EXPECT_EQ((Bytes{3, 4}), store.takeForSending(next->key, 2));
    EXPECT_FALSE(store.firstSendable());

    // A failed exchange is not progress.
    store.retire(0x10, 2, false);
    EXPECT_DOUBLE_EQ(0.0, store.progress());
    store.retire(0x12, 2, true);
    // Only now does the later batch go out, so the newer byte lands last.
    ASSERT_EQ(1u, store.pendingBlocks().size());
    EXPECT_EQ(0u, store.batchCount());
    EXPECT_EQ((Bytes{9}), store.pendingBlocks().front().bytes);
    store.retire(std::uint32_t(store.pendingBlocks().front().key), 0, true); // nothing in flight: no effect
    EXPECT_FALSE(store.isEmpty());
    next = store.firstSendable();
    ASSERT_TRUE(next);
    store.takeForSending(next->key, next->length);
    store.retire(0x12, 1, true);
    EXPECT_TRUE(store.isEmpty());
}

TEST(WriteStore, FlagsKeepEqualAddressesApart)
{
    WriteStore store;
    const std::uint8_t a = 1;
    const std::uint8_t b = 2;
    store.add(EcuDataRef{0x10, 1, 0}, &a);
    store.add(EcuDataRef{0x10, 1, 3}, &b);
    ASSERT_EQ(2u, store.pendingBlocks().size());
    EXPECT_EQ(WriteStore::keyOf(EcuDataRef{0x10, 1, 3}), store.pendingBlocks().back().key);
}

} // namespace
