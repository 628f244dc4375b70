#include "teskv4/createrawlogresult.h"
#include "teskv4/telemetryslot.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

TEST(CreateRawLogResult, WrittenAndFailed)
{
    CreateRawLogResult written = CreateRawLogResult::written(orvo::String("/logs/raw.bin"));
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.rawLogPath, orvo::String("/logs/raw.bin"));
    EXPECT_TRUE(written.rawSetupPath.empty());
    EXPECT_TRUE(written.error.empty());

    const CreateRawLogResult failed = CreateRawLogResult::failed(orvo::String("disk full"));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, orvo::String("disk full"));
    EXPECT_TRUE(failed.rawLogPath.empty()) << "a reader testing the path finds nothing to save";
    EXPECT_TRUE(failed.rawSetupPath.empty());
}

TEST(TelemetrySlot, DefaultsAndCopies)
{
    const TelemetrySlot fresh;
    EXPECT_EQ(fresh.slotNumber, -1);
    EXPECT_EQ(fresh.count, 1);
    EXPECT_FALSE(fresh.valuePresent);
    EXPECT_EQ(fresh.value, 0);
    EXPECT_EQ(fresh.firstCode, orvocom::EcuComCode());
    EXPECT_EQ(fresh.object, nullptr);
    EXPECT_TRUE(fresh.objects.empty());
    EXPECT_TRUE(fresh.channels.empty());

    orvo::RCPtr<orvocom::FunctionTable> table(new orvocom::FunctionTable);
    TelemetrySlot slot;
    slot.slotNumber = 7;
    slot.valuePresent = true;
    slot.value = 1234567890123;
    slot.firstCode.setAddress(0x1234);
    TelemetrySlotChannel channel;
    channel.texts[0] = orvo::String("RPM");
    channel.narrowText = "rpm";
    channel.firstBlock[15] = 9;
    channel.conversionTable = table;
    slot.channels.push_back(channel);
    EXPECT_EQ(table->refCount(), 3u); // ours, the channel's, the slot's copy

    const TelemetrySlot copy = slot;
    EXPECT_EQ(copy.slotNumber, 7);
    EXPECT_EQ(copy.value, 1234567890123);
    EXPECT_EQ(copy.firstCode.address(), 0x1234u);
    ASSERT_EQ(copy.channels.size(), 1u);
    EXPECT_EQ(copy.channels[0].texts[0], orvo::String("RPM"));
    EXPECT_EQ(copy.channels[0].firstBlock[15], 9);
    EXPECT_EQ(copy.channels[0].conversionTable.get(), table.get()) << "copies share the table";
    EXPECT_EQ(table->refCount(), 4u);
}

TEST(TelemetrySlotChannel, MoveTakesTheTableAndTheNarrowTextOnly)
{
    orvo::RCPtr<orvocom::FunctionTable> table(new orvocom::FunctionTable);
    TelemetrySlotChannel source;
    source.texts = {orvo::String("a"), orvo::String("b"), orvo::String("c"), orvo::String("d")};
    source.values[1] = -5;
    source.flags[5] = 1;
    source.narrowText = "text";
    source.conversionTable = table;
    source.lastNumbers[2] = 42;

    TelemetrySlotChannel moved(std::move(source));
    EXPECT_EQ(moved.conversionTable.get(), table.get());
    EXPECT_EQ(moved.narrowText, "text");
    EXPECT_EQ(moved.texts[3], orvo::String("d"));
    EXPECT_EQ(moved.lastNumbers[2], 42);
    EXPECT_EQ(source.conversionTable.get(), nullptr);
    EXPECT_TRUE(source.narrowText.empty());
    EXPECT_EQ(source.texts[3], orvo::String("d")) << "the texts are copied";
    EXPECT_EQ(source.values[1], -5);
    EXPECT_EQ(table->refCount(), 2u);

    TelemetrySlotChannel assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.conversionTable.get(), table.get());
    EXPECT_EQ(moved.conversionTable.get(), nullptr);
    EXPECT_EQ(table->refCount(), 2u);
    // A move that may throw is not used by a growing list: it copies what it holds.
    static_assert(!std::is_nothrow_move_constructible_v<TelemetrySlotChannel>);
}

} // namespace
