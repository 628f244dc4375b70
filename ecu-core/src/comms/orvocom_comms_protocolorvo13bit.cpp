#include "orvocom/comms/orvocom_comms_protocolorvo13bit.h"
#include "orvocom/comms/orvocom_comms_protocolxcp.h"

#include <algorithm>
#include <climits>

#include "orvo/orvo_crc16.h"
#include "orvo/orvo_exception.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_invalidprotocolexception.h"
#include "orvocom/orvocom_protocolinfo.h"
#include "orvocom/orvocom_protocolselection.h"

namespace orvocom {

using namespace comms;

namespace {

[[noreturn]] void commandError()
{
    throw orvo::Exception(orvo::String("Protocol command error"));
}

[[noreturn]] void fileTypeError()
{
    throw orvo::Exception(orvo::String("ECU File type not handled by this version of software"));
}

bool isFileKind(std::uint16_t kind)
{
    return kind >= CommandFileTransfer1 && kind <= CommandFileTransfer3;
}

bool firstBytesEqual(int n, const Frame& sent, const Frame& received)
{
    const std::size_t count = std::size_t(n);
    return sent.size() >= count && received.size() >= count && std::equal(sent.begin(), sent.begin() + n, received.begin());
}

bool framesEqual(int, const Frame& sent, const Frame& received)
{
    return sent == received;
}

bool notErrorAnswer(int, const Frame&, const Frame& received)
{
    return !(received.size() == 4 && received[0] == 0xFF && received[1] == 0xFF && received[2] == 0xFF &&
             received[3] == 0xFF);
}

bool checksumCheck(int kind, const Frame&, const Frame& received)
{
    return hasValidChecksum(kind, received);
}

std::uint32_t readBigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

} // namespace

int checksumLength(int kind)
{
    switch (kind)
    {
    case 2:
    case 3: return 1;
    case 4: return 2;
    default: return 0;
    }
}

std::uint32_t frameChecksum(int kind, const std::uint8_t* bytes, std::size_t count)
{
    switch (kind)
    {
    case 2:
    {
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < count; ++i)
            sum = std::uint8_t(sum + bytes[i]);
        return sum;
    }
    case 3: return orvo::Crc16(bytes, count, 0xFFFF) & 0xFF;
    case 4: return orvo::Crc16(bytes, count, 0xFFFF);
    default: return 0;
    }
}

bool hasValidChecksum(int kind, const Frame& frame)
{
    const std::size_t ck = std::size_t(checksumLength(kind));
    if (ck == 0)
        return true;
    if (frame.size() < ck)
        return false;
    const std::size_t covered = frame.size() - ck;
    std::uint32_t stored = frame[covered];
    if (ck == 2)
        stored = (stored << 8) | frame[covered + 1];
    return stored == frameChecksum(kind, frame.data(), covered);
}

// --- the null variant ---

void IProtocolInvalid::encode(const ProtocolInfo&, Frame&, const Command&) const {}
int IProtocolInvalid::decodeReply(const ProtocolInfo&, EcuOperation&, const Frame&) const { return 0; }
int IProtocolInvalid::decode(const ProtocolInfo&, const std::uint8_t*, std::size_t, Command*, SmallBuffer*) const
{
    return 0;
}
bool IProtocolInvalid::isReplyIncomplete(const ProtocolInfo&, const Command&, const Frame&, int& missing) const
{
    missing = 0;
    return false;
}
bool IProtocolInvalid::isRequestIncomplete(const ProtocolInfo&, const Command&, const Frame&, int& missing) const
{
    missing = 0;
    return false;
}
int IProtocolInvalid::replyLength(const ProtocolInfo&, const Command&) const { return 0; }
int IProtocolInvalid::requestLength(const ProtocolInfo&, const Command&, int) const { return 0; }
ReplyValidator IProtocolInvalid::replyValidator(const ProtocolInfo&, const Command&) const { return {}; }
void IProtocolInvalid::limitSize(const ProtocolInfo&, Command&) const {}
bool IProtocolInvalid::isStatusCommand(const ProtocolInfo&, const Command&) const { return false; }
bool IProtocolInvalid::usesExtendedFrame(const ProtocolInfo&, const Command&) const { return false; }
std::uint32_t IProtocolInvalid::maxAddress() const { return 0; }
std::int32_t IProtocolInvalid::index() const { return -1; }

// --- shared encoders and decoders ---

void IProtocolOrvo13bit::encodeShortForm(Frame& out, const Command& c)
{
    const std::uint32_t address = c.code.address;
    std::uint8_t b0 = std::uint8_t((address >> 8) & 0x1F);
    if (c.code.size == 2)
        b0 |= 0x20;
    b0 |= c.kind == CommandRead ? 0xC0 : 0x80;
    out.push_back(b0);
    out.push_back(std::uint8_t(address & 0xFF));
    if (c.kind == CommandRead)
        return;
    const std::size_t n = c.data.size();
    if (n == 1)
    {
        out.push_back(0);
        out.push_back(c.data[0]);
        return;
    }
    out.push_back(c.code.size == 2 && n >= 2 ? c.data[n - 2] : 0);
    out.push_back(n >= 1 ? c.data[n - 1] : 0);
}

void IProtocolOrvo13bit::encodeStatus(Frame& out, const Command& c)
{
    const std::uint32_t param = c.code.size;
    switch (c.kind)
    {
    case 4: out.push_back(std::uint8_t(0x60 | (c.code.address & 0x1F))); break;
    case 5: out.push_back(0x4C); break;
    case 6:
    case 7:
        out.push_back(c.kind == 6 ? 0x5C : 0x58);
        out.push_back(std::uint8_t(param >> 16));
        out.push_back(std::uint8_t(param >> 8));
        out.push_back(std::uint8_t(param));
        break;
    case 8: out.push_back(0x48); break;
    case 9: out.push_back(0x4E); break;
    case 10: out.push_back(0x4A); break;
    default: commandError();
    }
}

void IProtocolOrvo13bit::encodeBlock(Frame& out, const Command& c)
{
    switch (c.kind)
    {
    case 11:
    case 13: out.push_back(0x47); break;
    case 12:
    {
        out.insert(out.end(), c.data.begin(), c.data.end());
        const int ck = checksumLength(c.param);
        const std::uint32_t sum = frameChecksum(c.param, c.data.data(), c.data.size());
        if (ck == 2)
            out.push_back(std::uint8_t(sum >> 8));
        if (ck >= 1)
            out.push_back(std::uint8_t(sum));
        break;
    }
    case 14: out.push_back(0x66); break;
    case 15: out.push_back(0x5A); break;
    case 16: out.push_back(0x58); break;
    case 17:
        out.push_back(0x53);
        out.insert(out.end(), c.data.begin(), c.data.end());
        break;
    case 19:
    case 20: out.push_back(0x59); break;
    default: commandError();
    }
}

int IProtocolOrvo13bit::decodeStatusOrBlock(const std::uint8_t* b, std::size_t n, Command* command, SmallBuffer* data)
{
    if (b[0] == 0x08 || b[0] == 0x09)
    {
        if (n < 9)
        {
            if (command)
                command->kind = CommandNone;
            return 0;
        }
        const std::uint32_t size = readBigEndian32(b + 1);
        if (command)
        {
            command->kind = b[0] == 0x09 ? CommandBlockReplyRead : CommandBlockReplyWrite;
            command->code.size = size;
            command->code.address = readBigEndian32(b + 5);
            command->flags |= Command::ForceExtended;
        }
        if (data)
        {
            if (b[0] == 0x09)
                data->assign(b + 9, n - 9);
            else
                data->clear();
        }
        return int(std::min<std::uint64_t>(std::uint64_t(size) + 9, INT_MAX));
    }
    if (data)
        data->assign(b, n);
    std::uint16_t kind = CommandNone;
    int length = 0;
    if (b[0] >= 0x60 && b[0] <= 0x7F)
    {
        kind = CommandRegisterRead;
        length = int(std::min<std::size_t>(n, INT_MAX));
    }
    else if (b[0] >= 0x40 && b[0] <= 0x5F)
    {
        const bool bit1 = b[0] & 0x02, bit2 = b[0] & 0x04, bit4 = b[0] & 0x10;
        if (bit1)
            kind = bit4 ? 0 : bit2 ? 9 : 10;
        else if (!bit2)
            kind = bit4 ? 7 : 8;
        else
            kind = bit4 ? 6 : 5;
        length = 4;
    }
    if (command)
        command->kind = kind;
    return length;
}

int IProtocolOrvo13bit::shortReplyLength(const Command& c)
{
    const int ck = checksumLength(c.param);
    switch (c.kind)
    {
    case CommandRead: return 4;
    case CommandWrite: return c.param == Command::NoReply ? 0 : 4;
    case CommandRegisterRead: return int(std::min<std::uint64_t>(std::uint64_t(c.code.size) + 1, INT_MAX));
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10: return 4;
    case 11:
    case 12:
    case 15:
    case 16:
    case 19:
    case 20: return 1;
    case 13:
    case 14:
    case CommandBlockReceive: return int(std::min<std::uint64_t>(std::uint64_t(c.code.size) + ck, INT_MAX));
    case CommandExtendedRead: return int(std::min<std::uint64_t>(std::uint64_t(c.code.size) + 7, INT_MAX));
    case CommandExtendedWrite:
    case CommandExtendedErase: return 7;
    default: return 0;
    }
}

int IProtocolOrvo13bit::shortRequestLength(const Command& c)
{
    const int ck = checksumLength(c.param);
    switch (c.kind)
    {
    case CommandRead: return 2;
    case CommandWrite: return 4;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
    case 19:
    case 20: return 1;
    case CommandBlockData: return int(std::min<std::uint64_t>(std::uint64_t(c.code.size) + ck, INT_MAX));
    case 17: return 5;
    case CommandExtendedRead: return 6;
    case CommandExtendedWrite: return int(std::min<std::uint64_t>(std::uint64_t(c.code.size) + 7, INT_MAX));
    case CommandExtendedErase: return 7;
    case CommandRaw: return int(c.data.size());
    default: return 0;
    }
}

ReplyValidator IProtocolOrvo13bit::shortValidator(const Command& c)
{
    switch (c.kind)
    {
    case CommandRead: return ReplyValidator(&firstBytesEqual, 2);
    case CommandRegisterRead: return ReplyValidator(&firstBytesEqual, 1);
    case CommandWrite:
    case 6:
    case 7:
    case 11:
    case 15:
    case 16: return ReplyValidator(&framesEqual, 0);
    case 5:
    case 8:
    case 9:
    case 10: return ReplyValidator(&notErrorAnswer, 0);
    case 13:
    case 14:
    case CommandBlockReceive: return ReplyValidator(&checksumCheck, c.param);
    default: return {};
    }
}

void IProtocolOrvo13bit::limitShortSize(const ProtocolInfo& info, Command& c)
{
    if (c.kind != CommandRead && c.kind != CommandWrite)
        return;
    if (c.code.size <= 1)
        return;
    c.code.size = c.kind == CommandRead || info.writeLength > 1 ? 2 : 1;
}

// --- the 13-bit variant ---

void IProtocolOrvo13bit::encode(const ProtocolInfo&, Frame& out, const Command& c) const
{
    out.clear();
    if (c.kind == CommandRead || c.kind == CommandWrite)
        encodeShortForm(out, c);
    else if (c.kind >= 4 && c.kind <= 10)
        encodeStatus(out, c);
    else if ((c.kind >= 11 && c.kind <= 17) || c.kind == 19 || c.kind == 20)
        encodeBlock(out, c);
    else if (c.kind == CommandRaw)
        out.assign(c.data.begin(), c.data.end());
    else if (isFileKind(c.kind))
        fileTypeError();
    else
        // The file encoder of kinds 21 to 23 belongs to the extended variant's commands.
        commandError();
}

int IProtocolOrvo13bit::decodeReply(const ProtocolInfo& info, EcuOperation& packet, const Frame& reply) const
{
    packet.data.clear();
    if (reply.empty())
        return 0;
    return decode(info, reply.data(), reply.size(), nullptr, &packet.data);
}

int IProtocolOrvo13bit::decode(const ProtocolInfo&, const std::uint8_t* b, std::size_t n, Command* command,
                               SmallBuffer* data) const
{
    if (n == 0 || b == nullptr)
        return 0;
    if ((b[0] & 0x80) == 0)
        return decodeStatusOrBlock(b, n, command, data);
    const std::uint16_t kind = (b[0] & 0x40) ? CommandRead : CommandWrite;
    if (n == 1)
    {
        if (command)
        {
            command->code.address = 0xFFFFFFFFu;
            command->code.size = 1;
            command->kind = kind;
        }
        if (data)
            data->clear();
        return 1;
    }
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xFF && b[2] == 0xFF && b[3] == 0xFF)
    {
        if (command)
            command->kind = CommandErrorReply;
        if (data)
            data->clear();
        return 4;
    }
    const std::uint32_t size = (b[0] & 0x20) ? 2 : 1;
    if (command)
    {
        command->code.address = (std::uint32_t(b[0] & 0x1F) << 8) | b[1];
        command->code.size = size;
        command->kind = kind;
    }
    if (data)
    {
        if (n >= 4)
            data->assign(b + (size == 2 ? 2 : 3), size);
        else
            data->clear();
    }
    return 4;
}

bool IProtocolOrvo13bit::isReplyIncomplete(const ProtocolInfo& info, const Command& c, const Frame& received,
                                           int& missing) const
{
    const int wanted = replyLength(info, c);
    missing = received.size() < std::size_t(wanted) ? wanted - int(received.size()) : 0;
    return missing > 0;
}

bool IProtocolOrvo13bit::isRequestIncomplete(const ProtocolInfo&, const Command& c, const Frame& received,
                                             int& missing) const
{
    const int wanted = shortRequestLength(c);
    missing = received.size() < std::size_t(wanted) ? wanted - int(received.size()) : 0;
    return missing > 0;
}

int IProtocolOrvo13bit::replyLength(const ProtocolInfo&, const Command& c) const
{
    return shortReplyLength(c);
}

int IProtocolOrvo13bit::requestLength(const ProtocolInfo&, const Command& c, int dataLength) const
{
    switch (c.kind)
    {
    case 6:
    case 7: return 4;
    case CommandBlockData: return dataLength + checksumLength(c.param);
    case 17: return dataLength + 1;
    case CommandExtendedRead: return 5;
    case CommandExtendedWrite: return int(std::min<std::uint64_t>(std::uint64_t(c.code.size) + 6, INT_MAX));
    case CommandExtendedErase: return 6;
    case CommandRaw: return dataLength;
    default: return shortRequestLength(c);
    }
}

ReplyValidator IProtocolOrvo13bit::replyValidator(const ProtocolInfo&, const Command& c) const
{
    // The extended kinds carry no check in this variant.
    if (c.kind >= CommandExtendedRead && c.kind <= CommandExtendedErase)
        return {};
    return shortValidator(c);
}

void IProtocolOrvo13bit::limitSize(const ProtocolInfo& info, Command& c) const
{
    limitShortSize(info, c);
}

bool IProtocolOrvo13bit::isStatusCommand(const ProtocolInfo&, const Command& c) const
{
    return c.kind >= 4 && c.kind <= 10;
}

bool IProtocolOrvo13bit::usesExtendedFrame(const ProtocolInfo&, const Command&) const
{
    return false;
}

std::uint32_t IProtocolOrvo13bit::maxAddress() const
{
    return 8191;
}

std::int32_t IProtocolOrvo13bit::index() const
{
    return 0;
}

// --- singletons and records ---


IProtocol::~IProtocol() = default;

const IProtocol& IProtocol::invalid()
{
    static const IProtocolInvalid p;
    return p;
}

const IProtocol& IProtocol::orvo13bit()
{
    static const IProtocolOrvo13bit p;
    return p;
}

const IProtocol& IProtocol::xcp()
{
    static const IProtocolXcp p;
    return p;
}

const IProtocol& IProtocol::fromIndex(std::int32_t index)
{
    switch (index)
    {
    case -1: return invalid();
    case 0: return orvo13bit();
    case 1: return orvoExtended();
    case 2: return xcp();
    default: throw InvalidProtocolException();
    }
}

const ProtocolInfo& ProtocolInfo::defaultFor(std::int32_t index)
{
    static const ProtocolInfo records[] = {
        {&IProtocol::invalid(), 0, 0, true},
        {&IProtocol::orvo13bit(), 2, 1, true},
        {&IProtocol::orvoExtended(), 2, 1, true},
        {&IProtocol::xcp(), 2, 1, true},
    };
    if (index < -1 || index > 2)
        throw InvalidProtocolException();
    return records[index + 1];
}

ProtocolInfo ProtocolInfo::fromSelection(const ProtocolSelection& selection)
{
    ProtocolInfo info = defaultFor(selection.index());
    info.readLength = selection.maxReadLength;
    info.writeLength = selection.maxWriteLength;
    return info;
}

} // namespace orvocom
