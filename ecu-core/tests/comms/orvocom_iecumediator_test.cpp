#include "orvocom/orvocom_iecumediator.h"

#include <gtest/gtest.h>

#include "orvo_test_recordingsink.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom_test_nativeecu.h"

namespace {

using orvo::orvcap::RecordKind;

class CapturingMediator : public orvocom::test::RecordingMediator
{
public:
    std::shared_ptr<orvo::orvcap::Sink> getCaptureHandle() override { return sink; }
    std::shared_ptr<orvo::test::RecordingSink> sink;
};

TEST(EcuMediator, RecordsNotesByLevelAndMapsPromptKinds)
{
    CapturingMediator m;
    m.recordCaptureNote("nowhere", orvocom::CommsMsgInfo); // without a capture nothing happens
    m.sink = std::make_shared<orvo::test::RecordingSink>();
    m.recordCaptureNote("info", orvocom::CommsMsgInfo);
    m.recordCaptureNote("detail", orvocom::CommsMsgDetail);
    m.recordCaptureNote("warn", orvocom::CommsMsgWarning);
    m.recordCaptureNote("bad", orvocom::CommsMsgError);
    EXPECT_EQ((std::vector<std::string>{"info"}), m.sink->texts(RecordKind::Information));
    EXPECT_EQ((std::vector<std::string>{"warn"}), m.sink->texts(RecordKind::Warning));
    EXPECT_EQ((std::vector<std::string>{"bad"}), m.sink->texts(RecordKind::Error));
    EXPECT_EQ(3u, m.sink->events().size());

    const int levels[][2] = {{1, 3}, {2, 2}, {3, 0}, {4, 1}, {0, 0}};
    for (const auto& l : levels)
        EXPECT_EQ(l[1], orvocom::IEcuMediator::guiMessageLevel(l[0])) << l[0];

    EXPECT_EQ(1u, m.nextSequenceNumber());
    EXPECT_EQ(2u, m.nextSequenceNumber());
    EXPECT_TRUE(m.getStoredPassword().empty());
    EXPECT_EQ(0, m.requestIgnoreCorruptedLogBlocks());
}

TEST(EcuErrorText, JoinsFlagsAndKind)
{
    const struct
    {
        orvocom::EcuError code;
        const char* text;
    } cases[] = {
        {0, "Successful"},
        {0x1000000, "Aborted"},
        {0x2000001, "TX: No command executed"},
        {0x2200, "Framing, Timeout"},
        {0x11000000, "Aborted"},
        {0x10000000, "Unspecified"},
        {0x4002000 | 21, "RX: Timeout: Disconnected"},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(orvo::String(t.text), orvocom::ecuErrorDescription(t.code));
    }
}

} // namespace
