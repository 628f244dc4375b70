#include "orvo/orvo_monitoredport.h"

#include <memory>

#include <gtest/gtest.h>

#include "orvo_test_recordingsink.h"

namespace {

using orvo::orvcap::RecordKind;

class MonitoredPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port.setCaptureSink(sink);
    }
    orvo::MonitoredPort port;
    std::shared_ptr<orvo::test::RecordingSink> sink = std::make_shared<orvo::test::RecordingSink>();
};

TEST_F(MonitoredPortTest, EventsCarryKindTagAndPayload)
{
    struct Case
    {
        const char* name;
        bool received;
        orvo::CommsErrors errors;
        RecordKind kind;
        std::uint16_t tag;
        std::string payload;
    };
    const Case cases[] = {
        {"transmitted", false, orvo::ErrorNone, RecordKind::Transmitted, 42, "abc"},
        {"received", true, orvo::ErrorNone, RecordKind::Received, 42, "abc"},
        {"transmit error", false, orvo::ErrorFailed, RecordKind::TransmitFailed, 3, "ERROR"},
        {"receive error", true, orvo::ErrorTimeout | orvo::ErrorIncomplete, RecordKind::ReceiveFailed, 3, "ERROR"},
    };
    port.protocolTag = 42;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink->clear();
        port.traceData(c.received, "abc", 3, c.errors);
        const auto events = sink->events();
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(c.kind, events[0].record.kind);
        EXPECT_EQ(c.tag, events[0].record.tag);
        EXPECT_EQ(c.payload, events[0].payload);
        EXPECT_FALSE(events[0].record.hasCanId);
    }
}

TEST_F(MonitoredPortTest, NativeProtocolFullFormAndText)
{
    port.protocolTag = 7;
    port.traceNativeProtocol(0, true, "\x01\x02", 2, orvo::ErrorNone);
    port.traceEvent(5, orvo::FrameIdentifier{0x123, true}, false, "x", 1, orvo::ErrorNone);
    port.traceText(orvo::String::FromUTF8("Driver: \xC3\xA9"), orvo::ErrorNone);
    port.traceText("broken", orvo::ErrorFailed);

    const auto events = sink->events();
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(10, events[0].record.tag);
    EXPECT_EQ(std::string("\x01\x02"), events[0].payload);
    EXPECT_EQ(5, events[1].record.tag);
    EXPECT_EQ(0x123u, events[1].record.canId);
    EXPECT_TRUE(events[1].record.hasCanId);
    EXPECT_EQ(RecordKind::Information, events[2].record.kind);
    EXPECT_EQ(3, events[2].record.tag);
    EXPECT_EQ("Driver: \xC3\xA9", events[2].payload);
    EXPECT_EQ(RecordKind::Error, events[3].record.kind);
    EXPECT_EQ("broken", events[3].payload);
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_GE(events[i].record.time, events[i - 1].record.time);
}

TEST_F(MonitoredPortTest, DetachedSinkGetsNothingAndIsReleased)
{
    std::weak_ptr<orvo::test::RecordingSink> watch = sink;
    port.setCaptureSink(nullptr);
    port.traceData(false, "abc", 3, orvo::ErrorNone);
    EXPECT_TRUE(sink->events().empty());
    sink.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(CommsErrorText, NamesInFixedOrderThenNone)
{
    struct Case
    {
        const char* name;
        orvo::CommsErrors errors;
        const char* text;
    };
    const Case cases[] = {
        {"none", orvo::ErrorNone, "ErrorNone "},
        {"timeout incomplete", orvo::ErrorTimeout | orvo::ErrorIncomplete, "ErrorTimeout ErrorNone "},
        {"port order", orvo::ErrorInvalidPort | orvo::ErrorPortInUse | orvo::ErrorRxOver,
         "ErrorRxOver ErrorPortInUse ErrorInvalidPort ErrorNone "},
        {"cancelled has no text", orvo::ErrorCancelled | orvo::ErrorFailed, "ErrorFailed ErrorNone "},
        {"line bits", orvo::CommsErrors(0x801F), "ErrorRxOver ErrorOverrun ErrorRxParity ErrorFrame ErrorBreak ErrorMode ErrorNone "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvo::String(c.text), orvo::CommsErrorText(c.errors));
    }
}

} // namespace
