#pragma once
// A native protocol variant as the engine sees it: it encodes commands into request frames,
// says how long replies are, checks and decodes them. The variants are stateless singletons;
// every operation takes the connection's ProtocolInfo.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvocom {

namespace comms {
struct Command;
}
class EcuOperation;
class SmallBuffer;
struct ProtocolInfo;

using Frame = std::vector<std::uint8_t>;

/// Checks a received frame against the request it answers; empty when the kind has no check.
class ReplyValidator
{
public:
    using Check = bool (*)(int argument, const Frame& sent, const Frame& received);

    ReplyValidator() = default;
    ReplyValidator(Check check, int argument) : m_check(check), m_argument(argument) {}

    explicit operator bool() const { return m_check != nullptr; }
    bool operator()(const Frame& sent, const Frame& received) const { return m_check(m_argument, sent, received); }

private:
    Check m_check = nullptr;
    int m_argument = 0;
};

class IProtocol
{
public:
    virtual ~IProtocol();

    /// Clears the frame first; throws orvo::Exception for a kind without an encoding.
    virtual void encode(const ProtocolInfo& info, Frame& out, const comms::Command& command) const = 0;
    /// Decodes the reply into the packet's data (empty when nothing decoded); decode's result.
    virtual int decodeReply(const ProtocolInfo& info, EcuOperation& packet, const Frame& reply) const = 0;
    /// The frame length, 0 when the bytes are no frame of this protocol or too short; never throws.
    virtual int decode(const ProtocolInfo& info, const std::uint8_t* bytes, std::size_t count,
                       comms::Command* command, SmallBuffer* data) const = 0;
    virtual bool isReplyIncomplete(const ProtocolInfo& info, const comms::Command& command, const Frame& received,
                                   int& missing) const = 0;
    virtual bool isRequestIncomplete(const ProtocolInfo& info, const comms::Command& command, const Frame& received,
                                     int& missing) const = 0;
    virtual int replyLength(const ProtocolInfo& info, const comms::Command& command) const = 0;
    virtual int requestLength(const ProtocolInfo& info, const comms::Command& command, int dataLength) const = 0;
    virtual ReplyValidator replyValidator(const ProtocolInfo& info, const comms::Command& command) const = 0;
    /// Shrinks the command's size to what one frame carries.
    virtual void limitSize(const ProtocolInfo& info, comms::Command& command) const = 0;
    virtual bool isStatusCommand(const ProtocolInfo& info, const comms::Command& command) const = 0;
    virtual bool usesExtendedFrame(const ProtocolInfo& info, const comms::Command& command) const = 0;
    virtual std::uint32_t maxAddress() const = 0;
    /// -1 invalid, 0 the native 13-bit protocol, 1 the native extended protocol, 2 XCP.
    virtual std::int32_t index() const = 0;

    static const IProtocol& invalid();
    static const IProtocol& orvo13bit();
    static const IProtocol& orvoExtended();
    static const IProtocol& xcp();
    /// Throws InvalidProtocolException for an index other than -1 to 2.
    static const IProtocol& fromIndex(std::int32_t index);
};

} // namespace orvocom
