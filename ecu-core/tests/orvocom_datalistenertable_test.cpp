#include "orvocom/orvocom_datalistenertable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using orvocom::DataListener;
using orvocom::DataListenerSample;
using orvocom::DataListenerTable;
using orvocom::DataRequestLimits;
using orvocom::DataRequestList;
using orvocom::EcuDataRef;

struct Got
{
    std::uint32_t userValue;
    EcuDataRef range;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
};

class Recorder : public orvo::GuardedObject
{
public:
    DataListener listener(std::uint32_t address, std::uint32_t size, std::uint32_t user = 0, std::uint32_t rate = 0,
                          bool optional = false, std::uint16_t extension = 0)
    {
        DataListener l;
        l.receiver = static_cast<orvo::GuardedObject*>(this);
        l.function = &Recorder::receive;
        l.range = EcuDataRef{address, size, extension};
        l.userValue = user;
        l.rate = rate;
        l.optional = optional;
        return l;
    }

    std::vector<Got> got;
    /// Run inside the callback, after recording.
    std::function<void(const DataListenerSample&)> hook;

private:
    static void receive(orvo::GuardedObject& self, const DataListenerSample& s)
    {
        auto& me = static_cast<Recorder&>(self);
        me.got.push_back({s.userValue, s.range, s.offset, std::vector<std::uint8_t>(s.bytes(), s.bytes() + s.range.size)});
        if (me.hook)
            me.hook(s);
    }
};

const std::vector<std::uint8_t> kBlock = {10, 11, 12, 13, 14, 15, 16, 17};

TEST(DataListenerTable, KeepsOneEntryPerStartWithItsGroup)
{
    Recorder r;
    DataListenerTable table;
    table.add(r.listener(0x200, 4, 1, 5));
    table.add(r.listener(0x100, 2, 2, 3));
    table.add(r.listener(0x200, 8, 3, 1));
    table.add(r.listener(0x100, 2, 2, 3, false, 1));
    ASSERT_EQ(3u, table.entries().size());
    EXPECT_EQ(0x100u, table.entries()[0].start);
    EXPECT_EQ(0x200u, table.entries()[1].start);
    EXPECT_EQ(1u, table.entries()[2].extension) << "ordered by extension, then start";
    const DataListenerTable::Group& g = *table.entries()[1].group;
    EXPECT_EQ(2u, g.listeners.size());
    EXPECT_EQ(1u, g.smallestRate);
    EXPECT_EQ(5u, g.largestRate);
    EXPECT_EQ(8u, g.largestSize);
    EXPECT_EQ(4u, table.listenerCount());

    const std::uint32_t before = table.changeCount();
    try
    {
        table.add(r.listener(0x200, 4, 1, 5));
        FAIL() << "no exception";
    }
    catch (const orvocom::DuplicateDataListenerException& e)
    {
        EXPECT_EQ(orvo::String("Duplicate Data Listener Entry"), e.message());
    }
    EXPECT_EQ(4u, table.listenerCount());
    table.add(r.listener(0xFFFFFFFF, 4));
    EXPECT_EQ(before, table.changeCount()) << "a listener without an address is no change";
    EXPECT_EQ(4u, table.listenerCount());

    table.addCatchAll(r.listener(0, 0, 9));
    table.addCatchAll(r.listener(0, 0, 9));
    EXPECT_EQ(1u, table.catchAllCount());

    table.remove(r.listener(0x200, 8, 3, 1));
    EXPECT_EQ(4u, table.entries()[1].group->largestSize);
    EXPECT_EQ(5u, table.entries()[1].group->smallestRate);
    table.remove(r.listener(0x300, 1));
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(1u, table.catchAllCount()) << "clear keeps the catch-all listeners";
    EXPECT_GT(table.changeCount(), before);
}

// A range counts as covered by the entry at its start, or by the running end of the entries
// before it, which follows every insertion and removal.
TEST(DataListenerTable, CoverageFollowsTheRunningEnds)
{
    Recorder r;
    DataListenerTable table;
    table.add(r.listener(0x100, 0x40));
    table.add(r.listener(0x110, 4));
    table.add(r.listener(0x200, 4));
    struct Case
    {
        EcuDataRef range;
        bool covered;
    };
    const Case before[] = {
        {{0x100, 0x40, 0}, true},  {{0x100, 0x41, 0}, false}, {{0x120, 8, 0}, true},
        {{0x13C, 4, 0}, true},     {{0x13C, 5, 0}, false},    {{0x200, 4, 0}, true},
        {{0x202, 2, 0}, true},     {{0x150, 1, 0}, false},    {{0x120, 8, 1}, false},
        {{0xFFFFFFFF, 1, 0}, false},
    };
    for (const Case& c : before)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.range.address << "+" << c.range.size);
        EXPECT_EQ(c.covered, table.isCovered(c.range));
    }
    table.remove(r.listener(0x100, 0x40));
    EXPECT_FALSE(table.isCovered(EcuDataRef{0x100, 0x40, 0})) << "the only listener of the first entry is gone";
    EXPECT_FALSE(table.isCovered(EcuDataRef{0x120, 8, 0}));
    EXPECT_TRUE(table.isCovered(EcuDataRef{0x111, 3, 0}));
    table.add(r.listener(0x108, 0x100));
    EXPECT_TRUE(table.isCovered(EcuDataRef{0x200, 8, 0})) << "an insertion before raises the later running ends";
}

TEST(DataListenerTable, DeliversABlockToTheListenersItHolds)
{
    Recorder r;
    DataListenerTable table;
    table.add(r.listener(0x100, 2, 1));
    table.add(r.listener(0x104, 4, 2));
    table.add(r.listener(0x106, 4, 4));
    table.add(r.listener(0x101, 1, 5, 0, false, 1));
    table.addCatchAll(r.listener(0, 0, 9));

    table.deliver(EcuDataRef{0x100, 8, 0}, kBlock.data(), 0);
    ASSERT_EQ(3u, r.got.size()) << "0x106 ends past the block, 0x101 lies in another extension";
    EXPECT_EQ(9u, r.got[0].userValue) << "catch-all first, with the whole block";
    EXPECT_EQ((EcuDataRef{0x100, 8, 0}), r.got[0].range);
    EXPECT_EQ(1u, r.got[1].userValue);
    EXPECT_EQ(0u, r.got[1].offset);
    EXPECT_EQ((std::vector<std::uint8_t>{10, 11}), r.got[1].bytes);
    EXPECT_EQ(2u, r.got[2].userValue);
    EXPECT_EQ(4u, r.got[2].offset);
    EXPECT_EQ((std::vector<std::uint8_t>{14, 15, 16, 17}), r.got[2].bytes);

    // A later entry is served only when its largest listener fits; at the block's start each
    // listener counts on its own.
    table.add(r.listener(0x104, 16, 3));
    r.got.clear();
    table.deliver(EcuDataRef{0x100, 8, 0}, kBlock.data(), 0);
    EXPECT_EQ(2u, r.got.size());

    // The block's own offset in the data counts; a block starting where no entry starts below
    // its end delivers nothing, not even to the catch-all listeners.
    r.got.clear();
    const std::vector<std::uint8_t> framed = {0xEE, 0xEE, 14, 15, 16, 17};
    table.deliver(EcuDataRef{0x104, 4, 0}, framed.data(), 2);
    ASSERT_EQ(2u, r.got.size());
    EXPECT_EQ(2u, r.got[0].offset);
    EXPECT_EQ((std::vector<std::uint8_t>{14, 15, 16, 17}), r.got[1].bytes);
    r.got.clear();
    table.deliver(EcuDataRef{0x200, 4, 0}, kBlock.data(), 0);
    table.deliver(EcuDataRef{0x10A, 4, 0}, kBlock.data(), 0);
    EXPECT_TRUE(r.got.empty());

    // An aligned read that begins below its first entry serves the entries it holds.
    table.deliver(EcuDataRef{0x102, 6, 0}, kBlock.data() + 2, 0);
    ASSERT_EQ(2u, r.got.size());
    EXPECT_EQ(2u, r.got[1].userValue);
    EXPECT_EQ(2u, r.got[1].offset);
    EXPECT_EQ((std::vector<std::uint8_t>{14, 15, 16, 17}), r.got[1].bytes);
}

TEST(DataListenerTable, SkipsGoneOptionalAndRemovedListeners)
{
    Recorder r;
    auto gone = std::make_unique<Recorder>();
    DataListenerTable table;
    table.add(gone->listener(0x100, 2, 1));
    table.add(r.listener(0x100, 2, 2, 0, true));
    table.add(r.listener(0x100, 4, 3));
    table.add(r.listener(0x102, 2, 4));
    table.addCatchAll(r.listener(0, 0, 8, 0, true));
    gone.reset();

    table.deliver(EcuDataRef{0x100, 4, 0}, kBlock.data(), 0);
    EXPECT_EQ(4u, r.got.size()) << "the receiver that is gone is skipped";

    r.got.clear();
    table.setRestricted(true);
    table.deliver(EcuDataRef{0x100, 4, 0}, kBlock.data(), 0);
    ASSERT_EQ(2u, r.got.size()) << "optional listeners wait while restricted";
    EXPECT_EQ(3u, r.got[0].userValue);

    // A callback that changes the table: restricted, the rest of the block is dropped; otherwise
    // only listeners no longer registered are skipped.
    r.got.clear();
    r.hook = [&](const DataListenerSample& s) {
        if (s.userValue == 3)
            table.remove(r.listener(0x102, 2, 4));
    };
    table.deliver(EcuDataRef{0x100, 4, 0}, kBlock.data(), 0);
    EXPECT_EQ(1u, r.got.size());

    table.setRestricted(false);
    Recorder other;
    table.add(other.listener(0x102, 2, 5));
    table.add(r.listener(0x102, 2, 4));
    r.got.clear();
    other.got.clear();
    r.hook = [&](const DataListenerSample& s) {
        if (s.userValue == 8)
        {
            table.remove(other.listener(0x102, 2, 5));
            table.add(r.listener(0x300, 1));
        }
    };
    table.deliver(EcuDataRef{0x100, 4, 0}, kBlock.data(), 0);
    EXPECT_TRUE(other.got.empty()) << "removed while the block was handed out";
    EXPECT_EQ(4u, r.got.size());
    EXPECT_EQ(4u, r.got.back().userValue);
    EXPECT_FALSE(table.isRegistered(other.listener(0x102, 2, 5)));
    EXPECT_TRUE(table.isRegistered(r.listener(0x999, 1)));
}

// A block handed out from inside a callback (a nested delivery) does not disturb the outer one.
TEST(DataListenerTable, NestedDeliveriesKeepTheirOwnDeliveries)
{
    Recorder r;
    DataListenerTable table;
    table.add(r.listener(0x100, 1, 1));
    table.add(r.listener(0x101, 1, 2));
    table.add(r.listener(0x200, 1, 3));
    bool nested = false;
    r.hook = [&](const DataListenerSample& s) {
        if (s.userValue == 1 && !nested)
        {
            nested = true;
            table.deliver(EcuDataRef{0x200, 1, 0}, kBlock.data(), 5);
        }
    };
    table.deliver(EcuDataRef{0x100, 2, 0}, kBlock.data(), 0);
    ASSERT_EQ(3u, r.got.size());
    EXPECT_EQ(1u, r.got[0].userValue);
    EXPECT_EQ(3u, r.got[1].userValue);
    EXPECT_EQ(2u, r.got[2].userValue);
    EXPECT_EQ((std::vector<std::uint8_t>{11}), r.got[2].bytes);
}

// The reads the table builds, handed back as blocks of a memory image, give every listener that
// fits one read its own bytes.
TEST(DataListenerTable, ItsReadsServeEveryListener)
{
    std::vector<std::uint8_t> memory(64);
    for (std::size_t i = 0; i < memory.size(); ++i)
        memory[i] = std::uint8_t(0x40 + i);
    std::mt19937 random(77u);
    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE(round);
        Recorder r;
        DataListenerTable table;
        DataRequestLimits limits;
        limits.sizeLimit = std::uint16_t(2 + random() % 10);
        limits.merge = random() % 4 != 0;
        std::vector<DataListener> added;
        for (int i = 0; i < 12; ++i)
        {
            const DataListener l = r.listener(std::uint32_t(random() % 48), std::uint32_t(1 + random() % limits.sizeLimit),
                                              std::uint32_t(i), std::uint32_t(random() % 2));
            table.add(l);
            added.push_back(l);
        }
        DataRequestList reads;
        table.buildRequestList(reads, limits);
        for (const auto& q : reads)
        {
            ASSERT_LE(q.start + q.size, memory.size());
            table.deliver(EcuDataRef{q.start, q.size, q.tag}, memory.data(), q.start);
        }
        for (const DataListener& l : added)
        {
            const auto it = std::find_if(r.got.begin(), r.got.end(), [&](const Got& g) { return g.userValue == l.userValue; });
            ASSERT_NE(it, r.got.end()) << "listener " << l.userValue << " at " << l.range.address;
            EXPECT_EQ(std::vector<std::uint8_t>(memory.begin() + l.range.address,
                                                memory.begin() + l.range.address + l.range.size),
                      it->bytes);
        }
    }
}

} // namespace
