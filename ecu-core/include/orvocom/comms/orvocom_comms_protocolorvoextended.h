#pragma once
// The extended native protocol: the 13-bit frames for short reads at low addresses, a frame with
// a 16-bit address, a power-of-two size and an XOR check for everything else, and the ECU file
// commands (kinds 21 to 23) with a 32-bit offset and a 4-bit file kind.

#include "orvocom/comms/orvocom_comms_protocolorvo13bit.h"

namespace orvocom {

class IProtocolOrvoExtended : public IProtocolOrvo13bit
{
public:
    void encode(const ProtocolInfo& info, Frame& out, const comms::Command& command) const override;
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
    bool usesExtendedFrame(const ProtocolInfo& info, const comms::Command& command) const override;
    std::uint32_t maxAddress() const override;
    std::int32_t index() const override;

    /// floor(log2(size)); 0 for sizes 0 and 1.
    static int sizeCode(std::uint32_t size);
};

} // namespace orvocom
