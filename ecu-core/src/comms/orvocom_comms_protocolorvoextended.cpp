#include "orvocom/comms/orvocom_comms_protocolorvoextended.h"

#include <algorithm>
#include <any>
#include <climits>

#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_protocolinfo.h"
#include "orvocom/orvocom_smallbuffer.h"

namespace orvocom {

using namespace comms;

namespace {

bool isFileCommand(std::uint16_t kind)
{
    return kind >= CommandExtendedRead && kind <= CommandExtendedErase;
}

std::uint8_t xorOf(const std::uint8_t* b, std::size_t n)
{
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < n; ++i)
        x ^= b[i];
    return x;
}

bool lastIsXor(const Frame& f)
{
    return !f.empty() && xorOf(f.data(), f.size() - 1) == f.back();
}

bool fileReadCheck(int, const Frame& sent, const Frame& received)
{
    if (received.size() < 7 || sent.size() < 6 || !std::equal(sent.begin(), sent.begin() + 6, received.begin()))
        return false;
    return received.size() == 7 + (std::size_t(1) << (sent[1] & 0x0F)) && lastIsXor(received);
}

bool fileWriteCheck(int, const Frame& sent, const Frame& received)
{
    return sent.size() > 6 && received.size() > 6 && std::equal(sent.begin(), sent.begin() + 6, received.begin()) &&
           sent.back() == received.back();
}

bool extendedReadCheck(int, const Frame& sent, const Frame& received)
{
    if (received.size() < 5 || sent.size() < 3 || !std::equal(sent.begin(), sent.begin() + 3, received.begin()))
        return false;
    return received.size() == 4 + (std::size_t(1) << (sent[0] & 0x0F)) && lastIsXor(received);
}

bool extendedWriteCheck(int, const Frame& sent, const Frame& received)
{
    return sent.size() > 3 && received.size() > 3 && std::equal(sent.begin(), sent.begin() + 3, received.begin()) &&
           sent.back() == received.back();
}

/// The 13-bit form serves this read or write (the encoder's rule).
bool shortFormServes(const ProtocolInfo& info, const Command& c)
{
    if (c.forces13Bit())
        return true;
    return c.kind == CommandRead && info.shortForm && !c.forcesExtended() &&
           ((c.code.size == 1 && c.code.address <= 0x1FFF) || (c.code.size == 2 && c.code.address <= 0x1FFE));
}

std::uint32_t subCode(const Command& c)
{
    return std::any_cast<unsigned>(c.extra);
}

} // namespace

int IProtocolOrvoExtended::sizeCode(std::uint32_t size)
{
    int code = 0;
    while (size > 1)
    {
        size >>= 1;
        ++code;
    }
    return code;
}

bool IProtocolOrvoExtended::usesExtendedFrame(const ProtocolInfo& info, const Command& c) const
{
    if (c.forces13Bit())
        return false;
    if (c.forcesExtended())
        return true;
    if (c.kind == CommandRead)
    {
        if (info.shortForm &&
            ((c.code.size <= 2 && c.code.address == 0xFFFFFFFFu) || (c.code.size == 1 && c.code.address < 8192) ||
             (c.code.size == 2 && c.code.address <= 8190)))
            return false;
        return true;
    }
    return c.kind == CommandWrite;
}

void IProtocolOrvoExtended::encode(const ProtocolInfo& info, Frame& out, const Command& c) const
{
    out.clear();
    if (c.kind == CommandRead || c.kind == CommandWrite)
    {
        if (shortFormServes(info, c))
        {
            encodeShortForm(out, c);
            return;
        }
        const int code = sizeCode(c.code.size);
        out.push_back(std::uint8_t(0x20 | (c.kind == CommandRead ? 0x10 : 0) | code));
        out.push_back(std::uint8_t(c.code.address >> 8));
        out.push_back(std::uint8_t(c.code.address));
        if (c.kind == CommandRead)
            return;
        const std::size_t size = std::size_t(1) << code;
        for (std::size_t i = 0; i < size; ++i)
            out.push_back(i < c.data.size() ? c.data[i] : 0);
        out.push_back(xorOf(out.data(), out.size()));
        return;
    }
    if (isFileCommand(c.kind))
    {
        const std::uint32_t sub = subCode(c); // std::bad_any_cast without one
        out.push_back(c.kind == CommandExtendedRead ? 0x03 : 0x02);
        const std::uint8_t low = c.kind == CommandExtendedErase ? 0x0F : std::uint8_t(sizeCode(c.code.size));
        out.push_back(std::uint8_t(low | ((sub & 0x0F) << 4)));
        const std::uint32_t offset = c.code.address;
        out.push_back(std::uint8_t(offset >> 24));
        out.push_back(std::uint8_t(offset >> 16));
        out.push_back(std::uint8_t(offset >> 8));
        out.push_back(std::uint8_t(offset));
        if (c.kind == CommandExtendedRead)
            return;
        if (c.kind == CommandExtendedWrite)
            for (std::uint32_t i = 0; i < c.code.size; ++i)
                out.push_back(i < c.data.size() ? c.data[i] : 0);
        out.push_back(xorOf(out.data(), out.size()));
        return;
    }
    IProtocolOrvo13bit::encode(info, out, c);
}

int IProtocolOrvoExtended::decode(const ProtocolInfo& info, const std::uint8_t* b, std::size_t n, Command* command,
                                  SmallBuffer* data) const
{
    if (n == 0 || b == nullptr)
        return 0;
    const std::uint8_t b0 = b[0];
    if (b0 >= 0x20 && b0 <= 0x3F)
    {
        const std::uint32_t size = std::uint32_t(1) << (b0 & 0x0F);
        const bool read = (b0 & 0x10) != 0;
        if (command)
        {
            command->kind = read ? CommandRead : CommandWrite;
            command->code.size = size;
            command->flags |= Command::ForceExtended;
            if (n >= 3)
                command->code.address = (std::uint32_t(b[1]) << 8) | b[2];
        }
        if (data)
        {
            if (n > 3)
                data->assign(b + 3, std::min<std::size_t>(size, n - 3));
            else
                data->clear();
        }
        return int(read ? size + 4 : 4);
    }
    if (b0 == 0x08 || b0 == 0x09)
        return decodeStatusOrBlock(b, n, command, data);
    if (b0 == 0x02 || b0 == 0x03)
    {
        std::uint16_t kind = b0 == 0x03 ? CommandExtendedRead : CommandExtendedWrite;
        std::uint32_t size = 0;
        if (n >= 2)
        {
            const unsigned low = b[1] & 0x0F;
            if (low == 15)
            {
                kind = CommandExtendedErase;
                size = 15;
            }
            else
                size = std::uint32_t(1) << low;
        }
        if (command)
        {
            command->kind = kind;
            command->code.size = size;
            command->flags |= Command::ForceExtended;
            if (n >= 2)
                command->extra = unsigned(b[1] >> 4);
            command->code.address = n >= 6 ? (std::uint32_t(b[2]) << 24) | (std::uint32_t(b[3]) << 16) |
                                                 (std::uint32_t(b[4]) << 8) | b[5]
                                           : 0xFFFFFFFFu;
        }
        if (data)
        {
            if (n > 6)
                data->assign(b + 6, std::min<std::size_t>(size, n - 6));
            else
                data->clear();
        }
        return int(size + 6);
    }
    if (b0 < 0x80)
        return decodeStatusOrBlock(b, n, command, data);
    return IProtocolOrvo13bit::decode(info, b, n, command, data);
}

int IProtocolOrvoExtended::replyLength(const ProtocolInfo& info, const Command& c) const
{
    if ((c.kind == CommandRead || c.kind == CommandWrite) && usesExtendedFrame(info, c))
    {
        if (c.kind == CommandRead)
            return int(std::min<std::uint64_t>((std::uint64_t(1) << sizeCode(c.code.size)) + 4, INT_MAX));
        return c.param == Command::NoReply ? 0 : 4;
    }
    if (c.kind == CommandExtendedRead)
        return int(std::min<std::uint64_t>((std::uint64_t(1) << sizeCode(c.code.size)) + 7, INT_MAX));
    return IProtocolOrvo13bit::replyLength(info, c);
}

int IProtocolOrvoExtended::requestLength(const ProtocolInfo& info, const Command& c, int dataLength) const
{
    if ((c.kind == CommandRead || c.kind == CommandWrite) && usesExtendedFrame(info, c))
        return c.kind == CommandRead ? 3 : dataLength + 4;
    return IProtocolOrvo13bit::requestLength(info, c, dataLength);
}

bool IProtocolOrvoExtended::isReplyIncomplete(const ProtocolInfo& info, const Command& c, const Frame& received,
                                              int& missing) const
{
    if (received.size() >= 4 && received[0] == 0xFF && received[1] == 0xFF && received[2] == 0xFF &&
        received[3] == 0xFF)
        return false;
    const int wanted = replyLength(info, c);
    missing = received.size() < std::size_t(wanted) ? wanted - int(received.size()) : 0;
    return missing > 0;
}

bool IProtocolOrvoExtended::isRequestIncomplete(const ProtocolInfo& info, const Command& c, const Frame& received,
                                                int& missing) const
{
    const bool extended = received.empty() ? (c.kind == CommandRead || c.kind == CommandWrite) && usesExtendedFrame(info, c)
                                           : received[0] >= 0x20 && received[0] <= 0x3F;
    int wanted = 0;
    if (extended)
    {
        const bool read = received.empty() ? c.kind == CommandRead : (received[0] & 0x10) != 0;
        const int size = received.empty() ? 1 << sizeCode(c.code.size) : 1 << (received[0] & 0x0F);
        wanted = read ? 3 : size + 4;
    }
    else
        wanted = shortRequestLength(c);
    missing = received.size() < std::size_t(wanted) ? wanted - int(received.size()) : 0;
    return missing > 0;
}

ReplyValidator IProtocolOrvoExtended::replyValidator(const ProtocolInfo& info, const Command& c) const
{
    if (c.kind == CommandExtendedRead)
        return ReplyValidator(&fileReadCheck, 0);
    if (c.kind == CommandExtendedWrite || c.kind == CommandExtendedErase)
        return ReplyValidator(&fileWriteCheck, 0);
    if (usesExtendedFrame(info, c) && (c.kind == CommandRead || c.kind == CommandWrite || c.forcesExtended()))
        return c.kind == CommandRead ? ReplyValidator(&extendedReadCheck, 0) : ReplyValidator(&extendedWriteCheck, 0);
    return shortValidator(c);
}

void IProtocolOrvoExtended::limitSize(const ProtocolInfo& info, Command& c) const
{
    if (isFileCommand(c.kind))
        return;
    if ((c.kind == CommandRead || c.kind == CommandWrite) && usesExtendedFrame(info, c))
    {
        const std::uint32_t limit = std::uint32_t(std::max(c.kind == CommandRead ? info.readLength : info.writeLength, 1));
        const std::uint32_t size = std::max<std::uint32_t>(std::min(c.code.size, limit), 1);
        c.code.size = std::uint32_t(1) << std::min(sizeCode(size), 15);
        return;
    }
    limitShortSize(info, c);
}

std::uint32_t IProtocolOrvoExtended::maxAddress() const
{
    return 0xFFFF;
}

std::int32_t IProtocolOrvoExtended::index() const
{
    return 1;
}

const IProtocol& IProtocol::orvoExtended()
{
    static const IProtocolOrvoExtended p;
    return p;
}

} // namespace orvocom
