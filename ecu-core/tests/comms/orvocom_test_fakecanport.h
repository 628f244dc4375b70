#pragma once
// A CAN port for tests: frames and statuses to deliver are queued by the test, written frames
// are kept. readFrame waits the time it is given when nothing is queued, like a real adapter.

#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>
#include <vector>

#include "orvo/orvo_canport.h"

namespace orvocom::test {

class FakeCanPort : public orvo::CanPort
{
public:
    struct Delivery
    {
        std::uint32_t status = 0;
        orvo::CanFrame frame;
    };

    static orvo::CanFrame frame(std::uint32_t id, orvo::CanMsgType type, std::vector<std::uint8_t> data)
    {
        orvo::CanFrame f;
        f.id = id;
        f.type = type;
        f.length = static_cast<std::uint8_t>(data.size());
        for (std::size_t i = 0; i < data.size(); ++i)
            f.data[i] = data[i];
        return f;
    }
    void deliver(const orvo::CanFrame& f)
    {
        deliveries.push_back({0, f});
    }
    void deliverStatus(std::uint32_t status)
    {
        deliveries.push_back({status, {}});
    }

    bool isOpen() const override
    {
        return opened;
    }
    std::uint64_t nearestBitRate(std::uint64_t bitsPerSecond) const override
    {
        return bitsPerSecond;
    }
    std::uint32_t open(std::uint64_t bitsPerSecond) override
    {
        openedAt = bitsPerSecond;
        opened = (openStatus & ~std::uint32_t(orvo::CanCaution)) == 0;
        return openStatus;
    }
    void close() override
    {
        ++closes;
        opened = false;
    }
    std::uint32_t flush() override
    {
        ++flushes;
        return 0;
    }
    std::uint32_t status() override
    {
        return 0;
    }
    std::uint32_t readFrame(orvo::CanFrame* out, std::uint64_t*, std::uint32_t timeoutMs) override
    {
        ++reads;
        waits.push_back(timeoutMs);
        if (deliveries.empty())
        {
            if (otherTraffic > 0)
            {
                --otherTraffic;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                *out = frame(0x7FF, orvo::CanMsgStandard, {1, 2, 3});
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return orvo::CanQrcvEmpty;
        }
        const Delivery d = deliveries.front();
        deliveries.pop_front();
        if (d.status == 0 && out != nullptr)
            *out = d.frame;
        return d.status;
    }
    std::uint32_t writeFrame(const orvo::CanFrame& f) override
    {
        written.push_back(f);
        if (writeStatuses.empty())
            return 0;
        const std::uint32_t s = writeStatuses.front();
        if (!keepLastWriteStatus || writeStatuses.size() > 1)
            writeStatuses.pop_front();
        return s;
    }
    void cancelRead() override {}
    bool isBusOk() override
    {
        return opened && busOk;
    }

    std::uint32_t openStatus = 0;
    std::uint64_t openedAt = 0;
    bool opened = false;
    bool busOk = true;
    int closes = 0;
    int flushes = 0;
    int reads = 0;
    /// Frames of a foreign identifier delivered, one a millisecond, once the queue is empty.
    int otherTraffic = 0;
    std::vector<std::uint32_t> waits;
    std::deque<Delivery> deliveries;
    std::deque<std::uint32_t> writeStatuses;
    /// The last write status answers every later write too.
    bool keepLastWriteStatus = false;
    std::vector<orvo::CanFrame> written;
};

} // namespace orvocom::test
