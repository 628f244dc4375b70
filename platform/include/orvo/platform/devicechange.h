#pragma once
// Device-change broadcasts (RegisterDeviceNotification and the hidden window's WM_DEVICECHANGE)
// over a udev monitor. A USB device arrives and leaves as a device interface named the way the
// Windows broadcasts name it, "\\?\USB#VID_xxxx&PID_yyyy#<instance>#{<interface class>}", its
// instance being the serial number, or the bus position when it has none. An open device node
// registered by its descriptor is reported removed when its node goes. Linux has no drive
// letters, so volumes are never reported.

#include <cstdint>
#include <deque>
#include <set>
#include <string>

struct udev;
struct udev_monitor;
struct udev_device;

namespace orvo::platform {

/// An open device's descriptor, as registered for removal notices.
using DeviceHandle = int;
inline constexpr DeviceHandle kInvalidDeviceHandle = -1;

enum class DeviceChangeEvent
{
    NodesChanged,
    Arrival,
    RemovePending,
    RemoveComplete,
    Other,
};

enum class DeviceBroadcastType
{
    None,
    Interface,
    Volume,
    Handle,
};

struct DeviceChange
{
    DeviceChangeEvent event = DeviceChangeEvent::Other;
    DeviceBroadcastType type = DeviceBroadcastType::None;
    /// The device-interface name of an interface broadcast.
    std::string name;
    /// Its interface class, 8-4-4-4-12 hexadecimal.
    std::string interfaceClass;
    /// Drives of a volume broadcast, bit 0 for A.
    std::uint32_t unitMask = 0;
    bool networkVolume = false;
    /// The registered handle of a handle broadcast.
    DeviceHandle handle = kInvalidDeviceHandle;
};

/// Registration of a notification; 0 is none.
using DeviceNotification = int;

/// The interface class every USB device interface is announced with.
inline constexpr const char* kUsbDeviceInterfaceClass = "a5dcbf10-6530-11d2-901f-00c04fb951ed";

/// "\\?\USB#VID_xxxx&PID_yyyy#<instance>#{<interface class>}" with upper-case hexadecimal ids.
std::string usbDeviceInterfaceName(std::uint16_t vendorId, std::uint16_t productId, const std::string& instance);
/// The ids in the PRODUCT value of a USB device's uevent ("vendor/product/release", hexadecimal
/// without leading zeros); false when the text is not one.
bool parseUsbProduct(const char* product, std::uint16_t& vendorId, std::uint16_t& productId);

class DeviceChangeMonitor
{
public:
    DeviceChangeMonitor();
    ~DeviceChangeMonitor();
    DeviceChangeMonitor(const DeviceChangeMonitor&) = delete;
    DeviceChangeMonitor& operator=(const DeviceChangeMonitor&) = delete;

    /// Starts listening; false (last error set) when udev gives no monitor.
    bool open();
    /// Drops every registration and stops listening.
    void close();
    bool isOpen() const
    {
        return m_monitor != nullptr;
    }
    /// Readable while broadcasts may wait; -1 when closed.
    int fd() const;

    /// Removal notices for the node behind an open descriptor; 0 with the last error set
    /// (ERROR_INVALID_HANDLE) when it is no open device node or the monitor is closed.
    DeviceNotification registerHandle(DeviceHandle handle);
    /// Arrivals and removals of every device interface; 0 when the monitor is closed.
    DeviceNotification registerAllInterfaces();
    /// False when it is not a registration of this monitor.
    bool unregister(DeviceNotification notification);

    /// Takes one waiting broadcast without blocking; false when none waits.
    bool take(DeviceChange& change);

private:
    struct HandleRegistration
    {
        DeviceHandle handle;
        unsigned long long node; // device number of the node
    };

    void translate(udev_device* device);

    struct udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    int m_nextNotification = 1;
    std::deque<DeviceChange> m_waiting;
    std::set<int> m_interfaceRegistrations;
    std::deque<std::pair<int, HandleRegistration>> m_handleRegistrations;
};

} // namespace orvo::platform
