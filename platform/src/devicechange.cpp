#include "orvo/platform/devicechange.h"

#include "orvo/platform/winerror.h"

#include <libudev.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvo::platform {

namespace {

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

bool parseUsbProduct(const char* product, std::uint16_t& vendorId, std::uint16_t& productId)
{
    if (!product)
        return false;
    char* end = nullptr;
    const unsigned long vendor = std::strtoul(product, &end, 16);
    if (end == product || *end != '/' || vendor > 0xFFFF)
        return false;
    const char* second = end + 1;
    const unsigned long id = std::strtoul(second, &end, 16);
    if (end == second || id > 0xFFFF)
        return false;
    vendorId = static_cast<std::uint16_t>(vendor);
    productId = static_cast<std::uint16_t>(id);
    return true;
}

std::string usbDeviceInterfaceName(std::uint16_t vendorId, std::uint16_t productId, const std::string& instance)
{
    char ids[32];
    std::snprintf(ids, sizeof ids, "VID_%04X&PID_%04X", vendorId, productId);
    std::string safeInstance = instance;
    for (char& c : safeInstance)
        if (c == '#' || c == '\\')
            c = '_';
    return std::string("\\\\?\\USB#") + ids + "#" + safeInstance + "#{" + kUsbDeviceInterfaceClass + "}";
}

DeviceChangeMonitor::DeviceChangeMonitor() = default;

DeviceChangeMonitor::~DeviceChangeMonitor()
{
    close();
}

bool DeviceChangeMonitor::open()
{
    close();
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor || udev_monitor_enable_receiving(m_monitor) < 0)
    {
        close();
        setLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return true;
}

void DeviceChangeMonitor::close()
{
    m_interfaceRegistrations.clear();
    m_handleRegistrations.clear();
    m_waiting.clear();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    if (m_udev)
        udev_unref(m_udev);
    m_udev = nullptr;
}

int DeviceChangeMonitor::fd() const
{
    return m_monitor ? udev_monitor_get_fd(m_monitor) : -1;
}

DeviceNotification DeviceChangeMonitor::registerHandle(DeviceHandle handle)
{
    struct stat st{};
    if (!m_monitor || handle < 0 || ::fstat(handle, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))
    {
        setLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const int id = m_nextNotification++;
    m_handleRegistrations.push_back({id, {handle, static_cast<unsigned long long>(st.st_rdev)}});
    return id;
}

DeviceNotification DeviceChangeMonitor::registerAllInterfaces()
{
    if (!m_monitor)
    {
        setLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const int id = m_nextNotification++;
    m_interfaceRegistrations.insert(id);
    return id;
}

bool DeviceChangeMonitor::unregister(DeviceNotification notification)
{
    if (m_interfaceRegistrations.erase(notification) > 0)
        return true;
    for (auto it = m_handleRegistrations.begin(); it != m_handleRegistrations.end(); ++it)
        if (it->first == notification)
        {
            m_handleRegistrations.erase(it);
            return true;
        }
    return false;
}

bool DeviceChangeMonitor::take(DeviceChange& change)
{
    // One udev event may make several broadcasts; drain the socket only when none is left.
    while (m_waiting.empty() && m_monitor)
    {
        udev_device* device = udev_monitor_receive_device(m_monitor);
        if (!device)
            break;
        translate(device);
        udev_device_unref(device);
    }
    if (m_waiting.empty())
        return false;
    change = m_waiting.front();
    m_waiting.pop_front();
    return true;
}

void DeviceChangeMonitor::translate(udev_device* device)
{
    const std::string action = orEmpty(udev_device_get_action(device));
    const bool added = action == "add";
    const bool removed = action == "remove";
    if (!added && !removed)
        return;

    if (removed)
    {
        const unsigned long long node = udev_device_get_devnum(device);
        for (const auto& [id, registration] : m_handleRegistrations)
            if (node != 0 && registration.node == node)
            {
                DeviceChange c;
                c.event = DeviceChangeEvent::RemoveComplete;
                c.type = DeviceBroadcastType::Handle;
                c.handle = registration.handle;
                m_waiting.push_back(c);
            }
    }

    if (std::strcmp(orEmpty(udev_device_get_subsystem(device)), "usb") != 0 ||
        std::strcmp(orEmpty(udev_device_get_devtype(device)), "usb_device") != 0)
        return;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    if (!m_interfaceRegistrations.empty() &&
        parseUsbProduct(udev_device_get_property_value(device, "PRODUCT"), vendorId, productId))
    {
        const char* serial = udev_device_get_property_value(device, "ID_SERIAL_SHORT");
        DeviceChange c;
        c.event = added ? DeviceChangeEvent::Arrival : DeviceChangeEvent::RemoveComplete;
        c.type = DeviceBroadcastType::Interface;
        c.interfaceClass = kUsbDeviceInterfaceClass;
        c.name = usbDeviceInterfaceName(vendorId, productId,
                                        serial && *serial ? serial : orEmpty(udev_device_get_sysname(device)));
        m_waiting.push_back(c);
    }
    DeviceChange nodes;
    nodes.event = DeviceChangeEvent::NodesChanged;
    m_waiting.push_back(nodes);
}

} // namespace orvo::platform
