#include "orvocom/comms/orvocom_comms_protocolorvoextended.h"

#include <any>
#include <vector>

#include <gtest/gtest.h>

#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_protocolinfo.h"
#include "orvocom/orvocom_smallbuffer.h"

namespace {

using namespace orvocom;
using namespace orvocom::comms;
using Bytes = std::vector<std::uint8_t>;

const IProtocol& extendedProto()
{
    return IProtocol::orvoExtended();
}

ProtocolInfo extendedInfo(int readLength = 64, int writeLength = 64)
{
    ProtocolInfo i = ProtocolInfo::defaultFor(1);
    i.readLength = readLength;
    i.writeLength = writeLength;
    return i;
}

Command extendedMake(std::uint32_t address, std::uint32_t size, std::uint16_t kind, Bytes data = {}, int fileKind = -1)
{
    Command c(EcuDataRef{address, size, 0}, kind);
    c.data = SmallBuffer(data);
    if (fileKind >= 0)
        c.extra = unsigned(fileKind);
    return c;
}

TEST(ProtocolExtended, EncodesFramesAndFileCommands)
{
    struct Case
    {
        const char* name;
        Command command;
        Bytes frame;
        int replyLength;
    };
    const Case cases[] = {
        {"8-byte read at 0x1234", extendedMake(0x1234, 8, CommandRead), {0x33, 0x12, 0x34}, 12},
        {"2-byte write", extendedMake(0x2000, 2, CommandWrite, {0xAA, 0xBB}), {0x21, 0x20, 0x00, 0xAA, 0xBB, 0x10}, 4},
        {"short read at 0x1FFF", extendedMake(0x1FFF, 1, CommandRead), {0xDF, 0xFF}, 4},
        {"read at 0x2000", extendedMake(0x2000, 1, CommandRead), {0x30, 0x20, 0x00}, 5},
        {"pair read at 0x1FFE", extendedMake(0x1FFE, 2, CommandRead), {0xFF, 0xFE}, 4},
        {"pair read at 0x1FFF", extendedMake(0x1FFF, 2, CommandRead), {0x31, 0x1F, 0xFF}, 6},
        {"file read", extendedMake(0x00010000, 16, CommandExtendedRead, {}, 1), {0x03, 0x14, 0x00, 0x01, 0x00, 0x00}, 23},
        {"file erase", extendedMake(14, 0, CommandExtendedErase, {}, 0), {0x02, 0x0F, 0x00, 0x00, 0x00, 0x0E, 0x03}, 7},
        {"file write", extendedMake(4, 2, CommandExtendedWrite, {0x01, 0x02}, 2),
         {0x02, 0x21, 0x00, 0x00, 0x00, 0x04, 0x01, 0x02, 0x24}, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Frame out;
        extendedProto().encode(extendedInfo(), out, c.command);
        EXPECT_EQ(c.frame, out);
        EXPECT_EQ(c.replyLength, extendedProto().replyLength(extendedInfo(), c.command));
    }
    Frame out;
    EXPECT_THROW(extendedProto().encode(extendedInfo(), out, extendedMake(0, 4, CommandExtendedRead)), std::bad_any_cast);
}

TEST(ProtocolExtended, DecodesAndChecksReplies)
{
    // Above the 13-bit addresses: the extended frame.
    const Command read = extendedMake(0x3234, 2, CommandRead);
    Frame sent;
    extendedProto().encode(extendedInfo(), sent, read);
    const Bytes good = {0x31, 0x32, 0x34, 0xAB, 0xCD, std::uint8_t(0x31 ^ 0x32 ^ 0x34 ^ 0xAB ^ 0xCD)};
    Bytes bad = good;
    bad[3] ^= 1;
    const ReplyValidator check = extendedProto().replyValidator(extendedInfo(), read);
    ASSERT_TRUE(check);
    EXPECT_TRUE(check(sent, good));
    EXPECT_FALSE(check(sent, bad));

    Command decoded;
    SmallBuffer data;
    EXPECT_EQ(6, extendedProto().decode(extendedInfo(), good.data(), good.size(), &decoded, &data));
    EXPECT_EQ(CommandRead, decoded.kind);
    EXPECT_EQ(0x3234u, decoded.code.address);
    EXPECT_EQ((Bytes{0xAB, 0xCD}), data.toVector());

    const Bytes fileReply = {0x03, 0x12, 0x00, 0x00, 0x00, 0x08, 0xAA, 0xBB, 0xCC, 0xDD, 0x00};
    EXPECT_EQ(10, extendedProto().decode(extendedInfo(), fileReply.data(), fileReply.size(), &decoded, &data));
    EXPECT_EQ(CommandExtendedRead, decoded.kind);
    EXPECT_EQ(1u, std::any_cast<unsigned>(decoded.extra));
    EXPECT_EQ(8u, decoded.code.address);
    const Bytes shortFile = {0x02, 0x0F, 0x00};
    EXPECT_EQ(21, extendedProto().decode(extendedInfo(), shortFile.data(), shortFile.size(), &decoded, nullptr));
    EXPECT_EQ(CommandExtendedErase, decoded.kind);
    EXPECT_EQ(0xFFFFFFFFu, decoded.code.address);

    int missing = -1;
    EXPECT_FALSE(extendedProto().isReplyIncomplete(extendedInfo(), read, Frame{0xFF, 0xFF, 0xFF, 0xFF}, missing));
    EXPECT_TRUE(extendedProto().isReplyIncomplete(extendedInfo(), read, Frame{0x31, 0x32}, missing));
    EXPECT_EQ(4, missing);
}

TEST(ProtocolExtended, LimitsSizesToPowersOfTwo)
{
    struct Case
    {
        int readLength;
        std::uint32_t size;
        std::uint32_t limited;
    };
    for (const Case& c : {Case{6, 10, 4}, Case{64, 100, 64}, Case{64, 3, 2}, Case{64, 0x10000, 64}})
    {
        SCOPED_TRACE(c.size);
        Command cmd = extendedMake(0x3000, c.size, CommandRead);
        extendedProto().limitSize(extendedInfo(c.readLength), cmd);
        EXPECT_EQ(c.limited, cmd.code.size);
    }
    Command file = extendedMake(0, 1000, CommandExtendedRead, {}, 1);
    extendedProto().limitSize(extendedInfo(), file);
    EXPECT_EQ(1000u, file.code.size);
    EXPECT_EQ(0xFFFFu, extendedProto().maxAddress());
    EXPECT_EQ(1, extendedProto().index());
}

} // namespace
