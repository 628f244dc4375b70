#pragma once
// The serial link inside an OrvSB pot box as a byte-stream port, and the box's encoder events.
// Ports are shared: OrvSBPortRegistry keeps one per serial number while anybody holds it.

#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_commserror.h"
#include "orvo/orvo_criticalsection.h"
#include "orvo/orvo_monitoredport.h"
#include "orvo/orvo_orvsbdevice.h"
#include "orvo/orvo_orvsbthread.h"
#include "orvo/orvo_portcanrunchecker.h"
#include "orvo/orvo_serialportbase.h"
#include "orvo/orvo_string.h"

namespace orvo {

class OrvSBPort : public MonitoredPort
{
public:
    using Settings = SerialPortBase::Settings;
    using EncoderHandler = OrvSBThread::EncoderHandler;

    /// Where boxes are found by serial number, and the device that opens one.
    class DeviceSource
    {
    public:
        virtual ~DeviceSource() = default;
        /// The path of the attached box with that serial number; false when none is attached.
        virtual bool find(const String& serialNumber, std::string& path) = 0;
        virtual std::unique_ptr<OrvSBDevice> createDevice() = 0;
    };

    /// 38400 baud, otherwise the serial-like defaults.
    static Settings defaultSettings();
    /// The source of ports made without one: pot boxes among the system's HID devices.
    static std::shared_ptr<DeviceSource> defaultDeviceSource();
    /// An empty source restores the system's.
    static void setDefaultDeviceSource(std::shared_ptr<DeviceSource> source);

    explicit OrvSBPort(const Settings& settings = defaultSettings(), std::shared_ptr<DeviceSource> source = {});
    ~OrvSBPort() override;

    /// Held by every operation below; callers may hold it across several.
    CriticalSection& portLock()
    {
        return m_portLock;
    }

    CommsErrors open(const String& serialNumber);
    /// Opens the box last opened.
    CommsErrors reopen();
    void close();
    /// A link exists and its device is open (false once the box was unplugged).
    bool isOpen();
    bool hasThread();
    /// The waiting count is always 0.
    CommsErrors status(unsigned* bytesWaiting = nullptr);
    void purge();
    CommsErrors write(const void* data, unsigned length, unsigned* written);
    /// Waits as the link's read time-out allows.
    CommsErrors read(void* buffer, unsigned length, unsigned* got);
    CommsErrors writeAll(const std::vector<std::uint8_t>& bytes);
    CommsErrors readAppend(std::vector<std::uint8_t>& bytes, unsigned count, PortCanRunChecker& checker);
    /// Reads and discards until 10 ms pass without a byte, the time limit passes or the
    /// checker stops it.
    void drainLocked(unsigned timeLimitMs, PortCanRunChecker& checker);
    /// Sleeps 10 ms; nothing is ever known to wait.
    void drainIfPending(unsigned quietMs, unsigned timeLimitMs, PortCanRunChecker& checker);
    double byteTimeMs();
    void setReadTimeout(unsigned ms);
    void setSettings(const Settings& settings);
    Settings settings();
    void setEncoderHandler(EncoderHandler handler);
    String serialNumber();

private:
    void closeUnlocked();

    std::unique_ptr<OrvSBThread> m_thread;
    Settings m_settings;
    EncoderHandler m_encoderHandler;
    String m_serialNumber;
    std::shared_ptr<DeviceSource> m_source;
    CriticalSection m_portLock;
};

/// The process's OrvSB ports, one per serial number. A port nobody else holds stays open until
/// the second registry operation after its last user let go.
class OrvSBPortRegistry
{
public:
    using Port = RefCountedGuardedPtr<OrvSBPort>;

    static OrvSBPortRegistry& instance();

    /// Ports it makes find their boxes through the source (the default one when empty).
    explicit OrvSBPortRegistry(std::shared_ptr<OrvSBPort::DeviceSource> source = {});

    /// A known port gets the record; otherwise a new one is opened. Empty, with the open's
    /// result as the status, when that fails.
    Port acquire(const String& serialNumber, const OrvSBPort::Settings& settings, CommsErrors& status);
    /// A known port that is closed is opened again; a new one has the default record.
    Port acquire(const String& serialNumber, CommsErrors& status);
    void purgeUnused();
    /// Ports in the list (not counting those waiting in the spare list).
    std::size_t size();

private:
    Port lookup(const String& serialNumber);
    Port make(const String& serialNumber, const OrvSBPort::Settings& settings, CommsErrors& status);
    void purge();

    std::shared_ptr<OrvSBPort::DeviceSource> m_source;
    std::mutex m_mutex;
    std::vector<Port> m_ports;
    std::vector<Port> m_spare;
};

} // namespace orvo
