#pragma once
// The native protocol variants of this engine: the 13-bit form, in which a read or write names
// an address below 8192 in two header bytes, and the null variant that sends nothing. Also the
// frame checksums shared by every native variant.

#include <cstddef>
#include <cstdint>

#include "orvocom/orvocom_iprotocol.h"

namespace orvocom {

/// Checksum kinds: 2 the 8-bit sum, 3 the low byte of CRC-16/CCITT-FALSE, 4 that CRC as two
/// bytes, high byte first; any other kind has none.
int checksumLength(int kind);
/// The checksum of the kind over the bytes, as an integer (0 for a kind without checksum).
std::uint32_t frameChecksum(int kind, const std::uint8_t* bytes, std::size_t count);
/// The frame ends with the checksum of the kind over the bytes before it.
bool hasValidChecksum(int kind, const Frame& frame);

class IProtocolInvalid : public IProtocol
{
public:
    void encode(const ProtocolInfo& info, Frame& out, const comms::Command& command) const override;
    int decodeReply(const ProtocolInfo& info, EcuOperation& packet, const Frame& reply) const override;
    int decode(const ProtocolInfo& info, const std::uint8_t* bytes, std::size_t count, comms::Command* command,
               SmallBuffer* data) const override;
    bool isReplyIncomplete(const ProtocolInfo& info, const comms::Command& command, const Frame& received,
                           int& missing) const override;
    bool isRequestIncomplete(const ProtocolInfo& info, const comms::Command& command, const Frame& received,
                             int& missing) const override;
    int replyLength(const ProtocolInfo& info, const comms::Command& command) const override;
    int requestLength(const ProtocolInfo& info, const comms::Command& command, int dataLength) const override;
    ReplyValidator replyValidator(const ProtocolInfo& info, const comms::Command& command) const override;
    void limitSize(const ProtocolInfo& info, comms::Command& command) const override;
    bool isStatusCommand(const ProtocolInfo& info, const comms::Command& command) const override;
    bool usesExtendedFrame(const ProtocolInfo& info, const comms::Command& command) const override;
    std::uint32_t maxAddress() const override;
    std::int32_t index() const override;
};

class IProtocolOrvo13bit : public IProtocol
{
public:
    void encode(const ProtocolInfo& info, Frame& out, const comms::Command& command) const override;
    int decodeReply(const ProtocolInfo& info, EcuOperation& packet, const Frame& reply) const override;
    int decode(const ProtocolInfo& info, const std::uint8_t* bytes, std::size_t count, comms::Command* command,
               SmallBuffer* data) const override;
    bool isReplyIncomplete(const ProtocolInfo& info, const comms::Command& command, const Frame& received,
                           int& missing) const override;
    bool isRequestIncomplete(const ProtocolInfo& info, const comms::Command& command, const Frame& received,
                             int& missing) const override;
    int replyLength(const ProtocolInfo& info, const comms::Command& command) const override;
    int requestLength(const ProtocolInfo& info, const comms::Command& command, int dataLength) const override;
    ReplyValidator replyValidator(const ProtocolInfo& info, const comms::Command& command) const override;
    void limitSize(const ProtocolInfo& info, comms::Command& command) const override;
    bool isStatusCommand(const ProtocolInfo& info, const comms::Command& command) const override;
    bool usesExtendedFrame(const ProtocolInfo& info, const comms::Command& command) const override;
    std::uint32_t maxAddress() const override;
    std::int32_t index() const override;

protected:
    // The parts every native variant shares.
    /// Kinds 4 to 10.
    static void encodeStatus(Frame& out, const comms::Command& command);
    /// Kinds 11 to 17, 19 and 20.
    static void encodeBlock(Frame& out, const comms::Command& command);
    /// The 13-bit read or write.
    static void encodeShortForm(Frame& out, const comms::Command& command);
    /// Replies whose first byte has bit 7 clear.
    static int decodeStatusOrBlock(const std::uint8_t* bytes, std::size_t count, comms::Command* command,
                                   SmallBuffer* data);
    /// The reply and request lengths of the 13-bit forms; -1 for kinds without a fixed length.
    static int shortReplyLength(const comms::Command& command);
    static int shortRequestLength(const comms::Command& command);
    static ReplyValidator shortValidator(const comms::Command& command);
    static void limitShortSize(const ProtocolInfo& info, comms::Command& command);
};

} // namespace orvocom
