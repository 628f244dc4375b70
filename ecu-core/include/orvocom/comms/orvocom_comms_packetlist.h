#pragma once
// The packet lists of the native engine and the pool their packets come from. A list handed to a
// request holds at most 16 packets. Guarded by the engine mutex; no locking here.

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "orvocom/orvocom_operation.h"

namespace orvocom {
struct ProtocolInfo;
}

namespace orvocom::comms {

class PacketList
{
public:
    static constexpr std::size_t kRequestCapacity = 16;

    explicit PacketList(const char* name = "") : m_name(name) {}

    const char* name() const { return m_name; }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    /// 16 minus the length; 0 from 16 packets on.
    std::size_t freeCapacity() const { return m_items.size() >= kRequestCapacity ? 0 : kRequestCapacity - m_items.size(); }
    Operation* front() const { return m_items.empty() ? nullptr : m_items.front(); }
    Operation* at(std::size_t i) const { return m_items[i]; }
    void pushBack(Operation* packet) { m_items.push_back(packet); }
    Operation* popFront();
    /// Removes that packet; false when it is not in the list.
    bool remove(Operation* packet);
    /// Moves every packet of the owner (or every packet) out into the vector.
    void takeOwnedBy(const void* owner, std::vector<Operation*>& out);
    void takeAll(std::vector<Operation*>& out);

private:
    const char* m_name;
    std::deque<Operation*> m_items;
};

class PacketPool
{
public:
    static constexpr std::size_t kRefill = 64;

    PacketPool();
    PacketPool(const PacketPool&) = delete;
    PacketPool& operator=(const PacketPool&) = delete;

    /// Refilled with 64 new packets whenever it is found empty.
    Operation* take();
    void give(Operation* packet);
    std::size_t available() const { return m_free.size(); }
    std::size_t allocated() const { return m_storage.size(); }

private:
    void refill();

    std::vector<std::unique_ptr<Operation>> m_storage;
    std::vector<Operation*> m_free;
};

/// How many packets from the front of the list may share one exchange: up to 14 (1 without read
/// batching), all at the rate of the first, reads or writes marked batchable, no two with the
/// same code, and at most 64 request and 64 reply bytes in all. A first packet that is not
/// batchable goes alone.
std::size_t batchablePrefix(const PacketList& list, const ProtocolInfo& info, bool readBatching);

} // namespace orvocom::comms
