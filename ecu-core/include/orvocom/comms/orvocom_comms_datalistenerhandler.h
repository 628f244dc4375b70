#pragma once
// Feeds live values to the registered data listeners. The listener table gives the reads (cut to
// the protocol's read length, neighbours of one rate joined); reads of one or two bytes below 8192 are
// read through the ECU's log buffer, one register read per rate group (nested, so one read of
// the slowest due group serves all faster ones); everything else is read directly, each at its
// own pace. The schedule and the stream reads run on the engine thread, the snapshot of the
// listener set, the log-buffer set-up and the delivery on the GUI thread; one lock guards it all.

#include <cstdint>
#include <mutex>
#include <vector>

#include "orvo/orvocom_ecudataref.h"
#include "orvocom/comms/orvocom_comms_command.h"
#include "orvocom/comms/orvocom_comms_orvocommsrequest.h"
#include "orvocom/orvocom_datalistenertable.h"
#include "orvocom/orvocom_fieldcodec.h"

namespace orvocom {
class EcuLogBuffer;
}

namespace orvocom::comms {

class DataListenerHandler : public OrvoCommsRequest
{
public:
    enum State
    {
        SetupNeeded = 0,
        SettingUp = 1,
        Streaming = 2,
        StreamDisabled = 3,
    };
    struct Item
    {
        EcuDataRef code;
        int exponent = 0;
    };
    struct Slot
    {
        /// 1 a direct read, 2 a register read of the log buffer.
        int type = 0;
        /// Direct: the item's index; stream: how many stream items the read covers.
        std::size_t count = 0;
        int exponent = 0;
        std::uint32_t due = 0;
    };
    static constexpr int kMaxErrors = 8;

    DataListenerHandler(OrvoComms& engine, DataListenerTable& listeners);
    ~DataListenerHandler() override;

    void configureLogBuffer(const EcuLogBuffer* buffer);
    void clearLogBuffer();
    /// Milliseconds of rate exponent 0; a change makes every slot due one new period from now.
    void setBasePeriod(double ms);
    void setRateArgument(int argument);
    /// State 3 after more than 8 consecutive failures of one kind, else 0; the snapshot goes.
    void restart();

    void cancel() override {}
    bool buildPacket(Operation& packet) override;
    void onReply(Operation& packet, bool& resend) override;
    bool hasWork() override;
    bool isFinished() override { return false; }
    bool buildStreamPacket(Operation& packet) override;
    void onSent(Operation& packet, bool& retry, bool& discardRest) override;
    bool hasStreamWork() override;

    // For tests: builds the schedule from reads as the stream path does.
    void buildScheduleFrom(const DataRequestList& reads, std::uint32_t now);
    /// The limits the snapshot is built with.
    DataRequestLimits readLimits() const;
    std::vector<Slot> schedule() const;
    std::vector<Item> streamItems() const;
    std::vector<Item> directItems() const;
    int state() const;
    /// basePeriod x 2^exponent, truncated.
    std::uint32_t period(int exponent) const;
    /// Command of a register read of the slot (kind 4 at capacity minus the count).
    Command streamCommand(const Slot& slot) const;

private:
    struct BlockWriter
    {
        bool write = true;
        std::uint32_t base = 0;
        std::size_t done = 0;
        std::vector<std::uint8_t> bytes;
        int outstanding = 0;
        bool finished() const { return done >= bytes.size() && outstanding == 0; }
    };

    bool usesLogBuffer() const;
    void takeSnapshot();
    void buildSchedule(std::uint32_t now);
    void restartLocked();
    bool buildSetupPacket(Operation& packet);
    void deliverStream(const Operation& packet, const std::vector<EcuDataRef>& codes);

    DataListenerTable& m_listeners;
    mutable std::recursive_mutex m_lock;
    DataRequestList m_entries;
    bool m_hasSnapshot = false;
    std::vector<Item> m_streamItems;
    std::vector<EcuDataRef> m_streamCodes;
    std::vector<Item> m_directItems;
    std::vector<Slot> m_schedule;
    std::size_t m_cursor = 0;
    int m_state = SetupNeeded;
    std::uint32_t m_bufferAddress = 0xFFFFFFFFu;
    std::uint32_t m_elementSize = 1;
    std::uint16_t m_bufferFlags = 0;
    std::uint32_t m_capacity = 0;
    orvo::FieldCodec m_elementCodec;
    int m_generation = 0;
    int m_setupErrors = 0;
    int m_streamErrors = 0;
    int m_rateArgument = 1;
    double m_basePeriod = 10.0;
    BlockWriter m_writer;
};

} // namespace orvocom::comms
