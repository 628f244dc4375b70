#include "orvo/orvo_canport.h"

#include <gtest/gtest.h>

namespace {

using orvo::CanBitRate;

// Rates of a table-driven adapter, highest first (codes are arbitrary).
constexpr CanBitRate kTable[] = {
    {1, 1000000}, {2, 800000}, {3, 500000}, {4, 125000}, {5, 100000}, {6, 95238}, {7, 50000}, {8, 5000},
};

TEST(CanBitRate, NearestRowOfTable)
{
    struct Case
    {
        const char* name;
        std::uint64_t request;
        std::uint64_t rate;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"above the highest", 10000000, 1000000, 1},
        {"below the lowest", 1, 5000, 8},
        {"exact", 125000, 125000, 4},
        {"closer to the upper row", 98000, 100000, 5},
        {"closer to the lower row", 96000, 95238, 6},
        {"equal distance takes the lower rate", 97619, 95238, 6},
        {"between the first rows", 950000, 1000000, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CanBitRate* row = orvo::nearestCanBitRate(kTable, c.request);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.rate, row->bitsPerSecond);
        EXPECT_EQ(c.code, row->code);
    }
    EXPECT_EQ(nullptr, orvo::nearestCanBitRate({}, 500000));
}

TEST(CanStatus, CallerMasksCoverTheirCodes)
{
    struct Case
    {
        const char* name;
        std::uint32_t status;
        std::uint32_t mask;
        bool hit;
    };
    const Case cases[] = {
        {"transmit buffer full sends again", orvo::CanXmtFull, orvo::CanMaskSendAgain, true},
        {"transmit queue full sends again", orvo::CanQxmtFull, orvo::CanMaskSendAgain, true},
        {"bus off does not", orvo::CanBusOff, orvo::CanMaskSendAgain, false},
        {"queue overrun", orvo::CanQOverrun | orvo::CanOverrun, orvo::CanMaskOverrun, true},
        {"not open is a bad handle", orvo::CanIllHandle, orvo::CanMaskBadHandle, true},
        {"bind failure is a bad handle", orvo::CanBindFailed, orvo::CanMaskBadHandle, true},
        {"resolve failure is a bad handle", orvo::CanResolveFailed, orvo::CanMaskBadHandle, true},
        {"empty queue is no bad handle", orvo::CanQrcvEmpty, orvo::CanMaskBadHandle, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hit, (c.status & c.mask) != 0);
    }
}

class ClosedPort : public orvo::CanPort
{
public:
    bool isOpen() const override
    {
        return open_;
    }
    std::uint64_t nearestBitRate(std::uint64_t bps) const override
    {
        return orvo::nearestCanBitRate(kTable, bps)->bitsPerSecond;
    }
    std::uint32_t open(std::uint64_t) override
    {
        open_ = true;
        return 0;
    }
    void close() override
    {
        open_ = false;
    }
    std::uint32_t flush() override
    {
        return 0;
    }
    std::uint32_t status() override
    {
        return 0;
    }
    std::uint32_t readFrame(orvo::CanFrame*, std::uint64_t*, std::uint32_t) override
    {
        return orvo::CanQrcvEmpty;
    }
    std::uint32_t writeFrame(const orvo::CanFrame&) override
    {
        return 0;
    }
    void cancelRead() override {}

    bool open_ = false;
};

TEST(CanPort, BaseRestartDoesNothingAndBusFollowsOpen)
{
    ClosedPort port;
    EXPECT_EQ(0u, port.restartBus());
    EXPECT_FALSE(port.isBusOk());
    port.open(500000);
    EXPECT_TRUE(port.isBusOk());
    EXPECT_EQ(0u, port.restartBus());
}

TEST(CanFrame, FieldOrderAndPayloadSize)
{
    orvo::CanFrame f;
    EXPECT_EQ(0u, f.id);
    EXPECT_EQ(orvo::CanMsgStandard, f.type);
    EXPECT_EQ(0u, f.length);
    EXPECT_EQ(64u, sizeof f.data);
    EXPECT_EQ(4u, sizeof f.type);
    EXPECT_LT(offsetof(orvo::CanFrame, type), offsetof(orvo::CanFrame, flags));
    EXPECT_LT(offsetof(orvo::CanFrame, length), offsetof(orvo::CanFrame, data));
}

} // namespace
