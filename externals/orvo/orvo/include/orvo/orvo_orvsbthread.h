#pragma once
// The link to an OrvSB pot box over HID reports: one worker thread keeps reading reports and
// writes the queued ones, sorts incoming reports to the callers waiting for them and hands
// encoder reports to a handler. Report layout: [0, type, payload...]; type 3 carries the box's
// serial link, type 1 commands, type 0 the start-up mode, type 5 the encoders.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvo/orvo_commserror.h"
#include "orvo/orvo_devicenotifier.h"
#include "orvo/orvo_orvsbdevice.h"
#include "orvo/orvo_orvsbrotaryencoder.h"
#include "orvo/orvo_serialportbase.h"
#include "orvo/orvo_thread.h"

namespace orvo::platform {
class Event;
}

namespace orvo {

class OrvSBThread : public Thread
{
public:
    using EncoderHandler = std::function<void(const OrvSBRotaryEncoder&)>;

    enum ReportType : std::uint8_t
    {
        BootChannel = 0,
        CommandChannel = 1,
        SerialData = 3,
        EncoderReport = 5,
        AnyType = 255, ///< any report but encoder reports
    };

    static constexpr std::size_t kMaxQueuedReports = 1024;

    /// The serial link's divisor of a baud rate; 0 for a rate the box cannot do.
    static std::uint8_t baudDivisor(std::uint32_t baudRate);

    OrvSBThread(OrvSBPort* owner, std::unique_ptr<OrvSBDevice> device);
    ~OrvSBThread() override;

    /// The start-up handshake: opens the device, leaves its boot mode when it is in it, and
    /// configures the serial link.
    CommsErrors open(const std::string& path);
    /// Stops the worker, closes the device and fails every waiting transfer.
    void close();
    /// Stores the record; configures the box when the worker runs.
    CommsErrors configure(const SerialPortBase::Settings& settings);

    /// Type 3 data is split over as many reports as it needs; other types go in one report.
    CommsErrors send(std::uint8_t type, const void* data, unsigned length, unsigned* sent);
    CommsErrors sendWithPrefix(std::uint8_t type, std::uint8_t prefix, const void* data, unsigned length,
                               unsigned* sent);
    /// Waits for `length` bytes of the type; type 3 ORs the per-byte line errors into the result.
    CommsErrors receive(std::uint8_t type, void* buffer, unsigned length, unsigned* count);
    CommsErrors receiveAny(void* buffer, unsigned length, std::uint8_t* type, unsigned* count);
    CommsErrors writeSerial(const void* data, unsigned length, unsigned* sent)
    {
        return send(SerialData, data, length, sent);
    }
    CommsErrors readSerial(void* buffer, unsigned length, unsigned* count)
    {
        return receive(SerialData, buffer, length, count);
    }

    /// Fails every waiting read and empties the incoming queue.
    void purge();
    void setReadTimeout(unsigned ms);
    void setEncoderHandler(EncoderHandler handler);
    bool isDeviceOpen();
    SerialPortBase::Settings settings();

    void requestStop() override;

protected:
    void run() override;

private:
    using Report = std::vector<std::uint8_t>;

    struct Slot
    {
        std::uint8_t type = AnyType;
        bool done = false;
        std::deque<Report> reports;
        std::vector<std::uint8_t> data;
        unsigned wanted = 0;
        CommsErrors result;
        unsigned count = 0;
        int timeoutMs = 0;
        std::uint8_t receivedType = AnyType;
    };
    using SlotPtr = std::shared_ptr<Slot>;

    CommsErrors mapOpenCode(int code) const;
    CommsErrors sendConfiguration(std::uint8_t divisor, std::uint8_t* reply);
    CommsErrors receiveSlot(const SlotPtr& slot, std::unique_lock<std::mutex>& lock);
    void waitSlot(const SlotPtr& slot, std::condition_variable& cv, std::unique_lock<std::mutex>& lock);
    void sortIncoming();
    bool consume(const SlotPtr& slot, Report& report);
    void handleEncoders(const Report& report);
    void failPending(CommsErrors result);
    void closeLocked();
    void writeNext();
    void onHandleRemoved(DeviceNotifier::Handle handle);

    OrvSBPort* m_owner;
    std::unique_ptr<OrvSBDevice> m_device;
    std::unique_ptr<platform::Event> m_wake;
    std::mutex m_mutex;
    std::condition_variable m_writeDone;
    std::condition_variable m_readDone;
    std::list<SlotPtr> m_pendingWrites;
    std::list<SlotPtr> m_pendingReads;
    SlotPtr m_writing;     // worker only
    SlotPtr m_lastMatched; // under the mutex
    std::deque<Report> m_incoming;
    SerialPortBase::Settings m_settings;
    EncoderHandler m_encoderHandler;
    std::vector<std::uint8_t> m_encoderValues;
    DeviceNotifier m_notifier;
    std::string m_path;
    std::atomic<bool> m_deviceRemoved{false};
};

} // namespace orvo
