#include "orvocom/comms/orvocom_comms_packetlist.h"

#include <algorithm>

#include "orvocom/orvocom_protocolinfo.h"

namespace orvocom::comms {

Operation* PacketList::popFront()
{
    if (m_items.empty())
        return nullptr;
    Operation* p = m_items.front();
    m_items.pop_front();
    return p;
}

bool PacketList::remove(Operation* packet)
{
    const auto it = std::find(m_items.begin(), m_items.end(), packet);
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    return true;
}

void PacketList::takeOwnedBy(const void* owner, std::vector<Operation*>& out)
{
    const auto keep = std::stable_partition(m_items.begin(), m_items.end(),
                                            [&](const Operation* p) { return p->owner != owner; });
    out.insert(out.end(), keep, m_items.end());
    m_items.erase(keep, m_items.end());
}

void PacketList::takeAll(std::vector<Operation*>& out)
{
    out.insert(out.end(), m_items.begin(), m_items.end());
    m_items.clear();
}

PacketPool::PacketPool()
{
    refill();
}

void PacketPool::refill()
{
    for (std::size_t i = 0; i < kRefill; ++i)
    {
        m_storage.push_back(std::make_unique<Operation>());
        m_free.push_back(m_storage.back().get());
    }
}

Operation* PacketPool::take()
{
    if (m_free.empty())
        refill();
    Operation* p = m_free.back();
    m_free.pop_back();
    return p;
}

void PacketPool::give(Operation* packet)
{
    if (packet)
        m_free.push_back(packet);
}

std::size_t batchablePrefix(const PacketList& list, const ProtocolInfo& info, bool readBatching)
{
    constexpr std::size_t kMaxPackets = 14;
    constexpr int kMaxBytes = 64;
    const std::size_t limit = readBatching ? kMaxPackets : 1;
    const IProtocol& protocol = *info.protocol;
    std::size_t taken = 0;
    int requestBytes = 0;
    int replyBytes = 0;
    for (std::size_t i = 0; i < list.size() && taken < limit; ++i)
    {
        const Operation& p = *list.at(i);
        const Command& c = p.command;
        const bool batchable = (c.kind == CommandRead || c.kind == CommandWrite) && c.isBatchable();
        if (!batchable)
            return taken == 0 ? 1 : taken;
        if (taken > 0 && p.baud != list.at(0)->baud)
            break;
        bool duplicate = false;
        for (std::size_t j = 0; j < taken; ++j)
            if (list.at(j)->command.code == c.code)
                duplicate = true;
        if (duplicate)
            break;
        const int request = protocol.requestLength(info, c, int(c.data.size()));
        const int reply = protocol.replyLength(info, c);
        if (requestBytes + request > kMaxBytes || replyBytes + reply > kMaxBytes)
            break;
        requestBytes += request;
        replyBytes += reply;
        ++taken;
    }
    return list.empty() ? 0 : std::max<std::size_t>(taken, 1);
}

} // namespace orvocom::comms
