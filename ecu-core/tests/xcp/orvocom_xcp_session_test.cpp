// The session driven step by step on this thread over a scripted transport: packet scheduling,
// time-outs, SYNCH and the programming data sender.

#include <deque>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "orvo_test_recordingsink.h"
#include "orvocom/orvocom_ecuerror.h"
#include "orvocom/xcp/orvocom_xcppacketslot.h"
#include "orvocom/xcp/orvocom_xcpprogramsender.h"
#include "orvocom/xcp/orvocom_xcprequest.h"
#include "orvocom/xcp/orvocom_xcprequestmemory.h"
#include "orvocom/xcp/orvocom_xcpsession.h"
#include "orvocom/xcp/orvocom_xcpsettings.h"
#include "orvocom/xcp/orvocom_xcptransport.h"

namespace {

using namespace orvocom;
using Bytes = std::vector<std::uint8_t>;

// Answers every command that expects an answer as the script says (positive by default).
class ScriptedTransport : public XcpTransport
{
public:
    std::vector<Bytes> sent;
    std::vector<bool> sentWithoutAnswer;
    std::function<std::vector<Bytes>(const Bytes&)> answer = [](const Bytes&) { return std::vector<Bytes>{{0xFF}}; };

    bool isEthernet() const override { return true; }
    void attachTrace(std::shared_ptr<orvo::orvcap::Sink>) override {}
    bool isOpen() const override { return true; }
    EcuError open() override { return 0; }
    EcuError close() override { return 0; }
    EcuError write(const XcpPacketSlot& slot) override
    {
        const Bytes cmd = slot.command.toVector();
        sent.push_back(cmd);
        sentWithoutAnswer.push_back(slot.expectsNoResponse());
        if (!slot.expectsNoResponse())
            for (Bytes& a : answer(cmd))
                m_answers.push_back(std::move(a));
        return 0;
    }
    EcuError read(XcpReceivedPacket& packet) override
    {
        if (m_answers.empty())
            return 0x4000001;
        packet.bytes = XcpPacket(m_answers.front());
        m_answers.pop_front();
        return 0;
    }
    bool isBlockModeAllowed() const override { return false; }
    void discardInput() override {}
    void setTraceTag(std::uint16_t) override {}

private:
    std::deque<Bytes> m_answers;
};

class Notifications : public XcpNotificationSink
{
public:
    std::vector<XcpNotification> all;
    void postNotification(XcpNotification&& n) override { all.push_back(std::move(n)); }
};

struct SessionRig
{
    explicit SessionRig(std::uint8_t commModeBasic = 0, std::uint8_t maxCto = 8,
                        std::shared_ptr<orvo::orvcap::Sink> trace = nullptr)
    {
        auto t = std::make_unique<ScriptedTransport>();
        transport = t.get();
        session = std::make_unique<XcpSession>(sink, std::move(t), std::move(trace));
        XcpConnectionInfo info;
        info.commModeBasic = commModeBasic;
        info.maxCto = maxCto;
        session->storeConnectionInfo(info);
    }
    /// Steps until the condition holds; bounded.
    bool runUntil(const std::function<bool()>& done, int steps = 100000)
    {
        for (int i = 0; i < steps; ++i)
        {
            if (done())
                return true;
            session->step();
        }
        return done();
    }
    std::vector<Bytes> sentWith(std::uint8_t code) const
    {
        std::vector<Bytes> out;
        for (const Bytes& b : transport->sent)
            if (!b.empty() && b[0] == code)
                out.push_back(b);
        return out;
    }

    Notifications sink;
    ScriptedTransport* transport = nullptr;
    std::unique_ptr<XcpSession> session;
};

// A request that programs one image with the sender.
class ProgramRequest : public XcpRequest
{
public:
    ProgramRequest(XcpSession& s, Bytes image, bool master = false, std::uint8_t maxBs = 1)
        : XcpRequest(s, 7), sender(s), m_image(std::move(image))
    {
        sender.setMasterBlockMode(master);
        sender.setMaxBs(maxBs);
    }
    bool issue() override
    {
        if (m_started)
            return false;
        m_started = sender.XcpProgram(EcuDataRef{0x8000, std::uint32_t(m_image.size()), 0}, m_image, *this);
        return m_started;
    }
    void onResponse(XcpPacketSlot& slot) override
    {
        sender.onProgramResponse(slot, *this);
        if (sender.state() >= XcpProgramSender::Done)
            complete(sender.state() == XcpProgramSender::Done ? 0 : 45);
    }
    XcpProgramSender sender;

private:
    Bytes m_image;
    bool m_started = false;
};

Bytes image(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(i + 1);
    return b;
}

TEST(XcpProgramSender, PacketShapes)
{
    struct Case
    {
        const char* name;
        std::uint8_t commMode; // bits 1-2: granularity
        std::size_t length;
        bool maxUnsupported;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        {"granularity 4, PROGRAM_MAX unknown", 0x04, 10, true,
         {{0xD0, 1, 0, 0, 1, 2, 3, 4}, {0xD0, 1, 0, 0, 5, 6, 7, 8}, {0xD0, 1, 0, 0, 9, 10, 0, 0}}},
        {"granularity 4", 0x04, 10, false,
         {{0xC9, 0, 0, 0, 1, 2, 3, 4}, {0xC9, 0, 0, 0, 5, 6, 7, 8}, {0xD0, 1, 0, 0, 9, 10, 0, 0}}},
        {"seven bytes", 0x00, 7, false, {{0xC9, 1, 2, 3, 4, 5, 6, 7}}},
        {"ten bytes", 0x00, 10, false, {{0xC9, 1, 2, 3, 4, 5, 6, 7}, {0xD0, 3, 8, 9, 10}}},
        {"empty image", 0x00, 0, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SessionRig rig(c.commMode);
        if (c.maxUnsupported)
            rig.transport->answer = [](const Bytes& cmd) {
                return std::vector<Bytes>{cmd[0] == 0xC9 ? Bytes{0xFE, 0x20} : Bytes{0xFF}};
            };
        if (c.maxUnsupported)
        {
            // Learn that PROGRAM_MAX is unknown first, as a real ECU would teach it.
            rig.session->addRequest(std::make_unique<ProgramRequest>(*rig.session, image(4)));
            ASSERT_TRUE(rig.runUntil([&] { return !rig.sentWith(0xC9).empty() && !rig.session->hasOutstanding(); }));
            rig.session->step();
            ASSERT_FALSE(rig.session->isCommandSupported(0xC9));
            rig.transport->sent.clear();
        }
        auto request = std::make_unique<ProgramRequest>(*rig.session, image(c.length));
        XcpProgramSender& sender = request->sender;
        rig.session->addRequest(std::move(request));
        ASSERT_TRUE(rig.runUntil([&] { return sender.state() >= XcpProgramSender::Done; }));
        EXPECT_EQ(sender.state(), std::uint32_t(XcpProgramSender::Done));
        ASSERT_FALSE(rig.transport->sent.empty());
        EXPECT_EQ(rig.transport->sent[0], (Bytes{0xF6, 0, 0, 0, 0x00, 0x80, 0, 0}));
        EXPECT_EQ(std::vector<Bytes>(rig.transport->sent.begin() + 1, rig.transport->sent.end()), c.expected);
    }
}

// 1000 bytes in master blocks of 255, 255, 255 and 235 bytes; only each block's last packet is
// answered.
TEST(XcpProgramSender, MasterBlocks)
{
    SessionRig rig;
    auto request = std::make_unique<ProgramRequest>(*rig.session, image(1000), true, 100);
    XcpProgramSender& sender = request->sender;
    rig.session->addRequest(std::move(request));
    ASSERT_TRUE(rig.runUntil([&] { return sender.state() >= XcpProgramSender::Done; }));
    EXPECT_EQ(sender.state(), std::uint32_t(XcpProgramSender::Done));

    std::vector<std::size_t> blocks;
    std::size_t answered = 0;
    Bytes programmed;
    for (std::size_t i = 1; i < rig.transport->sent.size(); ++i)
    {
        const Bytes& p = rig.transport->sent[i];
        if (p[0] == 0xD0)
            blocks.push_back(0);
        ASSERT_TRUE(p[0] == 0xD0 || p[0] == 0xCA);
        ASSERT_FALSE(blocks.empty());
        blocks.back() += p.size() - 2;
        programmed.insert(programmed.end(), p.begin() + 2, p.end());
        answered += !rig.transport->sentWithoutAnswer[i];
    }
    EXPECT_EQ(blocks, (std::vector<std::size_t>{255, 255, 255, 235}));
    EXPECT_EQ(answered, 4u);
    EXPECT_EQ(programmed, image(1000));
    const Bytes& first = rig.transport->sent[1];
    EXPECT_EQ(first[1], 255);
    EXPECT_EQ(rig.transport->sent[2][0], 0xCA);
    EXPECT_EQ(rig.transport->sent[2][1], 249);
    EXPECT_EQ(rig.transport->sent[43], (Bytes{0xCA, 3, 253, 254, 255}));
}

TEST(XcpProgramSender, ATimeOutFailsTheImage)
{
    SessionRig rig;
    XcpSettings settings;
    settings.timeouts[4] = 5;
    rig.session->setSettings(std::make_unique<XcpSettings>(settings));
    int programs = 0;
    rig.transport->answer = [&](const Bytes& cmd) {
        if ((cmd[0] == 0xD0 || cmd[0] == 0xC9) && ++programs == 2)
            return std::vector<Bytes>{};
        return std::vector<Bytes>{{0xFF}};
    };
    auto request = std::make_unique<ProgramRequest>(*rig.session, image(30));
    XcpProgramSender& sender = request->sender;
    rig.session->addRequest(std::move(request));
    ASSERT_TRUE(rig.runUntil([&] { return sender.state() >= XcpProgramSender::Done; }, 10000000));
    EXPECT_EQ(sender.state(), std::uint32_t(XcpProgramSender::DoneFailed));
    EXPECT_EQ(rig.sentWith(0xD0).size() + rig.sentWith(0xC9).size(), 2u) << "nothing after the lost answer";
}

// One outstanding command at a time; a time-out fails what is queued behind it and sends one
// SYNCH; an ERR_CMD_SYNCH answer is ignored for anything but SYNCH; EV_CMD_PENDING restarts the
// wait.
TEST(XcpSession, TimeOutsAndSynch)
{
    SessionRig rig;
    XcpSettings settings;
    settings.timeouts[0] = 30;
    rig.session->setSettings(std::make_unique<XcpSettings>(settings));
    int uploads = 0;
    rig.transport->answer = [&](const Bytes& cmd) {
        if (cmd[0] == 0xF4 && ++uploads == 1)
            return std::vector<Bytes>{{0xFE, 0x00}}; // the same answer as to SYNCH: ignored
        if (cmd[0] == 0xFC)
            return std::vector<Bytes>{{0xFE, 0x00}};
        if (cmd[0] == 0xF4)
            return std::vector<Bytes>{{0xFD, 0x05}, {0xFF, 1, 2}};
        return std::vector<Bytes>{{0xFF}};
    };
    auto first = std::make_unique<XcpRequestRead>(*rig.session, 1, EcuDataRef{0x100, 2, 0}, 0);
    auto second = std::make_unique<XcpRequestRead>(*rig.session, 2, EcuDataRef{0x200, 2, 0}, 1);
    XcpRequest* a = first.get();
    XcpRequest* b = second.get();
    rig.session->addRequest(std::move(first));
    rig.session->addRequest(std::move(second));
    ASSERT_TRUE(rig.runUntil([&] { return a->isFinished(); }, 10000000));
    EXPECT_EQ(a->completion(), 0x4002000u);
    ASSERT_TRUE(rig.runUntil([&] { return b->isFinished(); }, 10000000));
    EXPECT_EQ(b->completion(), 0u);
    EXPECT_EQ(rig.sentWith(0xFC).size(), 1u);
}

TEST(XcpSession, PoolOfSlots)
{
    SessionRig rig;
    std::vector<XcpPacketSlot*> slots;
    while (XcpPacketSlot* s = rig.session->allocPacket(nullptr))
        slots.push_back(s);
    EXPECT_EQ(slots.size(), XcpSession::kSlotCount);
    EXPECT_EQ(rig.session->freeSlotCount(), 0u);
    for (XcpPacketSlot* s : slots)
        s->command = XcpPacket{0xFD};
    EXPECT_EQ(rig.session->allocPacket(nullptr), nullptr);
    // One step sends the first and takes its answer: one slot comes back.
    rig.session->step();
    EXPECT_EQ(rig.session->freeSlotCount(), 1u);
    EXPECT_NE(rig.session->allocPacket(nullptr), nullptr);
}

} // namespace

namespace {

// A refused command reaches the trace under its standard name.
TEST(XcpSession, TracesARefusalWithTheCommandsName)
{
    auto trace = std::make_shared<orvo::test::RecordingSink>();
    SessionRig rig(0x04, 8, trace); // granularity 4: four bytes go as PROGRAM_MAX
    rig.transport->answer = [](const Bytes& cmd) {
        return std::vector<Bytes>{cmd[0] == 0xC9 ? Bytes{0xFE, 0x20} : Bytes{0xFF}};
    };
    rig.session->addRequest(std::make_unique<ProgramRequest>(*rig.session, image(4)));
    ASSERT_TRUE(rig.runUntil([&] { return !rig.sentWith(0xC9).empty() && !rig.session->hasOutstanding(); }));
    const auto refusal = std::find_if(rig.sink.all.begin(), rig.sink.all.end(),
                                      [](const XcpNotification& n) { return n.kind == XcpNotification::Error; });
    ASSERT_NE(refusal, rig.sink.all.end());
    EXPECT_EQ("PROGRAM_MAX", refusal->text);
    EXPECT_EQ(16u, refusal->code);
    const std::vector<std::string> errors = trace->texts(orvo::orvcap::RecordKind::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ("PROGRAM_MAX: " + orvo::ToUtf8(ecuErrorDescription(16)), errors.front());
}

} // namespace
