// Replies from the ECU are outside bytes: every frame decodes, is length-checked and validated
// against a request without crashing, and what decodes never claims more data than arrived.
// The first byte picks the request the reply is checked against; the rest is the reply.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_comms_protocolorvo13bit.h"
#include "orvocom/orvocom_ecuoperation.h"
#include "orvocom/orvocom_protocolinfo.h"

namespace {

orvocom::comms::Command requestFor(std::uint8_t selector)
{
    namespace c = orvocom::comms;
    static const std::uint16_t kinds[] = {c::CommandRead, c::CommandWrite, c::CommandRegisterRead, 5, 6, 7, 8, 9, 10,
                                          11, c::CommandBlockData, 13, 14, 15, 16, 17, 19, 20, c::CommandRaw};
    const std::uint16_t kind = kinds[selector % (sizeof kinds / sizeof kinds[0])];
    const std::uint32_t size = (selector & 0x80) ? 2 : 1;
    c::Command cmd(orvocom::EcuDataRef{std::uint32_t(selector) * 31u & 0x1FFFu, size, 0}, kind,
                   std::uint8_t(2 + (selector >> 5) % 3));
    const std::uint8_t data[4] = {selector, std::uint8_t(selector ^ 0x5A), 1, 2};
    cmd.data.assign(data, kind == 17 ? 4 : size);
    return cmd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const orvocom::ProtocolInfo& info = orvocom::ProtocolInfo::orvo13bit();
    const orvocom::IProtocol& proto = *info.protocol;
    const orvocom::Frame reply(data + 1, data + size);

    orvocom::comms::Command decoded;
    orvocom::SmallBuffer bytes;
    const int length = proto.decode(info, reply.data(), reply.size(), &decoded, &bytes);
    if (length < 0 || bytes.size() > reply.size())
        std::abort();
    if (proto.decode(info, reply.data(), reply.size(), nullptr, nullptr) != length)
        std::abort();

    orvocom::EcuOperation packet;
    if (proto.decodeReply(info, packet, reply) != length || packet.data.size() > reply.size())
        std::abort();

    const orvocom::comms::Command request = requestFor(data[0]);
    orvocom::Frame sent;
    proto.encode(info, sent, request);
    int missing = -1;
    const bool incomplete = proto.isReplyIncomplete(info, request, reply, missing);
    if (incomplete != (missing > 0) || missing < 0)
        std::abort();
    if (const orvocom::ReplyValidator check = proto.replyValidator(info, request))
        (void)check(sent, reply);
    (void)orvocom::hasValidChecksum(data[0] % 5, reply);
    return 0;
}
