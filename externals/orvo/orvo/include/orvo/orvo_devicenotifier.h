#pragma once
// Device-change broadcasts as signals: arrivals and removals of USB device interfaces and disk
// volumes, and the removal of one registered device handle. Used on the thread that created it;
// its signals are emitted there, from pumpMessages.

#include <cstdint>
#include <map>
#include <memory>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_uuid.h"
#include "orvo/platform/devicechange.h"

namespace orvo {

class DeviceNotifier : public GuardedObject
{
public:
    using Handle = platform::DeviceHandle;
    static constexpr Handle kInvalidHandle = platform::kInvalidDeviceHandle;

    /// A USB device interface as its name tells it.
    struct UsbInterface
    {
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
        String instanceId;
    };

    DeviceNotifier();
    ~DeviceNotifier() override;
    DeviceNotifier(const DeviceNotifier&) = delete;
    DeviceNotifier& operator=(const DeviceNotifier&) = delete;

    /// (Re)starts listening; throws WinApiException "Failed to create DeviceNotifier server
    /// window" when the system gives no broadcasts.
    void create();
    /// Unregisters everything and stops listening.
    void destroy();
    bool isCreated() const
    {
        return m_window != nullptr;
    }
    /// Readable while broadcasts may wait (for threads that wait on several things); -1 when
    /// not created.
    int fd() const;

    /// False when not created or a handle is already registered.
    bool registerHandle(Handle handle);
    void unregisterHandle();
    /// Once; false when already registered or it fails.
    bool registerAllInterfaces();
    /// Handles one waiting broadcast; true when there was one.
    bool pumpMessages();

    /// What the hidden window does with one broadcast.
    void handleDeviceChange(const platform::DeviceChange& change);

    /// False for a name that is no USB device interface.
    static bool parseInterfaceName(const String& name, UsbInterface& parsed);

    Signal<> devicesChanged;
    Signal<> deviceArrived;
    Signal<std::uint16_t, std::uint16_t, String, Uuid> usbInterfaceArrived;
    Signal<> removePending;
    Signal<Handle> handleRemoved;
    Signal<std::uint16_t, std::uint16_t, String, Uuid> usbInterfaceRemoved;
    Signal<char> volumeArrived;
    Signal<char> volumeRemoved;

private:
    std::unique_ptr<platform::DeviceChangeMonitor> m_window;
    platform::DeviceNotification m_handleRegistration = 0;
    std::map<Uuid, platform::DeviceNotification> m_interfaceRegistrations;
};

} // namespace orvo
