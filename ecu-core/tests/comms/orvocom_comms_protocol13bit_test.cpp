#include "orvocom/comms/orvocom_comms_protocolorvo13bit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_exception.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_protocolinfo.h"

namespace {

using orvocom::Frame;
using orvocom::comms::Command;
namespace c = orvocom::comms;

const orvocom::IProtocol& proto()
{
    return orvocom::IProtocol::orvo13bit();
}
const orvocom::ProtocolInfo& info()
{
    return orvocom::ProtocolInfo::orvo13bit();
}

Command make(std::uint32_t address, std::uint32_t size, std::uint16_t kind, std::vector<std::uint8_t> data = {},
             std::uint8_t param = 1)
{
    Command cmd(orvocom::EcuDataRef{address, size, 0}, kind, param);
    cmd.data.assign(data.data(), data.size());
    return cmd;
}

TEST(Protocol13bit, EncodesEveryFramedKind)
{
    const struct
    {
        const char* name;
        Command command;
        Frame frame;
        int replyLength;
    } cases[] = {
        {"identity read", Command::identity(), {0xDF, 0x00}, 4},
        {"pair read", make(0x0102, 2, c::CommandRead), {0xE1, 0x02}, 4},
        {"pair write", make(0x0102, 2, c::CommandWrite, {0x12, 0x34}), {0xA1, 0x02, 0x12, 0x34}, 4},
        {"byte write", make(0x1FFF, 1, c::CommandWrite, {0x56}), {0x9F, 0xFF, 0x00, 0x56}, 4},
        {"write without reply", make(0x10, 1, c::CommandWrite, {1}, Command::NoReply), {0x80, 0x10, 0x00, 0x01}, 0},
        {"register read", make(0x25, 3, c::CommandRegisterRead), {0x65}, 4},
        {"status 6 carries the size", make(0, 0x123456, 6), {0x5C, 0x12, 0x34, 0x56}, 4},
        {"status 8", make(0, 1, 8), {0x48}, 4},
        {"block data sum", make(0, 3, c::CommandBlockData, {1, 2, 0xFF}, 2), {1, 2, 0xFF, 0x02}, 1},
        {"kind 17", make(0, 4, 17, {1, 2, 3, 4}), {0x53, 1, 2, 3, 4}, 0},
        {"raw", make(0, 3, c::CommandRaw, {9, 8, 7}), {9, 8, 7}, 0},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        Frame out{0xAA};
        proto().encode(info(), out, t.command);
        EXPECT_EQ(t.frame, out);
        EXPECT_EQ(t.replyLength, proto().replyLength(info(), t.command));
    }
}

TEST(Protocol13bit, RefusesKindsWithoutEncoding)
{
    for (std::uint16_t kind : {18, 24, 33, 41})
    {
        SCOPED_TRACE(kind);
        Frame out;
        try
        {
            proto().encode(info(), out, make(0, 1, kind));
            ADD_FAILURE() << "no exception";
        }
        catch (const orvo::Exception& e)
        {
            EXPECT_EQ(std::string("Protocol command error"), e.what());
        }
    }
    Frame out;
    try
    {
        proto().encode(info(), out, make(0, 1, c::CommandFileTransfer2));
        ADD_FAILURE() << "no exception";
    }
    catch (const orvo::Exception& e)
    {
        EXPECT_EQ(std::string("ECU File type not handled by this version of software"), e.what());
    }
}

TEST(Protocol13bit, DecodesReplies)
{
    const struct
    {
        const char* name;
        Frame reply;
        int length;
        std::uint16_t kind;
        std::uint32_t address;
        std::uint32_t size;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"pair write echo", {0xA1, 0x02, 0x12, 0x34}, 4, c::CommandWrite, 0x0102, 2, {0x12, 0x34}},
        {"byte read", {0xDF, 0x00, 0x00, 0x54}, 4, c::CommandRead, 0x1F00, 1, {0x54}},
        {"one byte", {0xC0}, 1, c::CommandRead, 0xFFFFFFFF, 1, {}},
        {"three bytes wait for the rest", {0xDF, 0x00, 0x01}, 4, c::CommandRead, 0x1F00, 1, {}},
        {"error answer", {0xFF, 0xFF, 0xFF, 0xFF}, 4, c::CommandErrorReply, 0, 1, {}},
        {"register read", {0x65, 1, 2, 3}, 4, c::CommandRegisterRead, 0, 1, {0x65, 1, 2, 3}},
        {"status 6", {0x5C, 0, 0, 1}, 4, 6, 0, 1, {0x5C, 0, 0, 1}},
        {"short block reply", {0x09, 0, 0, 0}, 0, c::CommandNone, 0, 1, {}},
        {"block read reply", {0x09, 0, 0, 0, 2, 0, 0, 0x10, 0, 0xAB, 0xCD}, 11, c::CommandBlockReplyRead, 0x1000, 2,
         {0xAB, 0xCD}},
        {"empty", {}, 0, c::CommandNone, 0, 1, {}},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        Command cmd;
        orvocom::SmallBuffer data{0x77};
        EXPECT_EQ(t.length, proto().decode(info(), t.reply.data(), t.reply.size(), &cmd, &data));
        if (t.length == 0)
            continue;
        EXPECT_EQ(t.kind, cmd.kind);
        if (t.kind == c::CommandRead || t.kind == c::CommandWrite || t.kind == c::CommandBlockReplyRead)
        {
            EXPECT_EQ(t.address, cmd.code.address);
            EXPECT_EQ(t.size, cmd.code.size);
        }
        EXPECT_EQ(t.data, std::vector<std::uint8_t>(data.begin(), data.end()));
    }
}

TEST(Protocol13bit, ChecksRepliesAgainstTheirRequests)
{
    const struct
    {
        const char* name;
        Command command;
        Frame received;
        bool accepted;
    } cases[] = {
        {"read echo of the header", make(0x10, 1, c::CommandRead), {0xC0, 0x10, 0, 5}, true},
        {"read of another address", make(0x10, 1, c::CommandRead), {0xC0, 0x11, 0, 5}, false},
        {"read reply too short", make(0x10, 1, c::CommandRead), {0xC0}, false},
        {"write echo", make(0x10, 1, c::CommandWrite, {5}), {0x80, 0x10, 0, 5}, true},
        {"write echo of other data", make(0x10, 1, c::CommandWrite, {5}), {0x80, 0x10, 0, 6}, false},
        {"status error answer", make(0, 1, 8), {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"status answer", make(0, 1, 8), {0x48, 0, 0, 0}, true},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.name);
        Frame sent;
        proto().encode(info(), sent, t.command);
        const orvocom::ReplyValidator check = proto().replyValidator(info(), t.command);
        ASSERT_TRUE(bool(check));
        EXPECT_EQ(t.accepted, check(sent, t.received));
    }
    EXPECT_FALSE(bool(proto().replyValidator(info(), make(0, 1, c::CommandRaw))));
}

TEST(Protocol13bit, ChecksumsAndSizeLimits)
{
    const std::uint8_t bytes[] = {0x01, 0x02, 0xFF};
    EXPECT_EQ(0x02u, orvocom::frameChecksum(2, bytes, 3));
    // CRC-16/CCITT-FALSE of "123456789" is the published 0x29B1.
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(0x29B1u, orvocom::frameChecksum(4, check, 9));
    EXPECT_EQ(0xB1u, orvocom::frameChecksum(3, check, 9));
    EXPECT_TRUE(orvocom::hasValidChecksum(4, Frame{0xFF, 0xFF}));
    EXPECT_FALSE(orvocom::hasValidChecksum(4, Frame{0xFF}));
    const struct
    {
        int kind;
        std::vector<std::uint8_t> tail;
        bool intact;
    } frames[] = {
        {4, {0x29, 0xB1}, true}, {4, {0xB1, 0x29}, false}, {3, {0xB1}, true},
        {3, {0x29}, false},      {2, {0xDD}, true},        {2, {0xDE}, false},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(::testing::Message() << "check " << f.kind << " tail " << int(f.tail[0]));
        Frame frame(check, check + 9);
        frame.insert(frame.end(), f.tail.begin(), f.tail.end());
        EXPECT_EQ(orvocom::hasValidChecksum(f.kind, frame), f.intact);
    }

    Command read = make(0, 40, c::CommandRead);
    proto().limitSize(info(), read);
    EXPECT_EQ(2u, read.code.size);
    Command write = make(0, 40, c::CommandWrite);
    proto().limitSize(info(), write);
    EXPECT_EQ(1u, write.code.size); // the default record writes one byte per frame
    EXPECT_EQ(8191u, proto().maxAddress());

    int missing = -1;
    EXPECT_TRUE(proto().isReplyIncomplete(info(), make(0, 1, c::CommandRead), Frame{0xC0}, missing));
    EXPECT_EQ(3, missing);
    EXPECT_FALSE(proto().isReplyIncomplete(info(), make(0, 1, c::CommandRead), Frame{0xC0, 0, 0, 0}, missing));
    EXPECT_EQ(0, missing);
}

TEST(Protocol13bit, InvalidVariantSendsNothing)
{
    const orvocom::IProtocol& none = orvocom::IProtocol::invalid();
    Frame out{1, 2};
    none.encode(orvocom::ProtocolInfo::defaultFor(-1), out, Command::identity());
    EXPECT_EQ(0, none.replyLength(orvocom::ProtocolInfo::defaultFor(-1), Command::identity()));
    EXPECT_EQ(0, none.decode(orvocom::ProtocolInfo::defaultFor(-1), out.data(), out.size(), nullptr, nullptr));
    EXPECT_EQ(0u, none.maxAddress());

    // The XCP variant frames nothing either, but it keeps its id and bounds no address.
    const orvocom::IProtocol& xcp = orvocom::IProtocol::fromIndex(2);
    EXPECT_EQ(&xcp, &orvocom::IProtocol::xcp());
    EXPECT_EQ(2, xcp.index());
    EXPECT_EQ(0xFFFFFFFFu, xcp.maxAddress());
    EXPECT_EQ(0, xcp.requestLength(orvocom::ProtocolInfo::defaultFor(2), Command::identity(), 4));
    EXPECT_FALSE(xcp.replyValidator(orvocom::ProtocolInfo::defaultFor(2), Command::identity()));
}

} // namespace
