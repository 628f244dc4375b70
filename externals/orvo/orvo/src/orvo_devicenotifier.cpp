#include "orvo/orvo_devicenotifier.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/winerror.h"

#include <cctype>
#include <vector>

namespace orvo {

namespace {

bool parseHex4(const String& text, std::size_t at, std::uint16_t& value)
{
    unsigned v = 0;
    for (std::size_t i = at; i < at + 4; ++i)
    {
        const wchar_t c = text[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            return false;
        v = v * 16 + digit;
    }
    value = static_cast<std::uint16_t>(v);
    return true;
}

bool isUuidText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

Uuid interfaceClass(const platform::DeviceChange& change)
{
    // A malformed class must not raise (and log) an exception inside the broadcast handler.
    return isUuidText(change.interfaceClass) ? Uuid::fromString(change.interfaceClass) : Uuid();
}

// The first drive of the mask, at most 26; 0 when it names none.
char driveLetter(std::uint32_t unitMask)
{
    for (int i = 0; i < 26; ++i)
        if (unitMask & (1u << i))
            return static_cast<char>('A' + i);
    return 0;
}

} // namespace

DeviceNotifier::DeviceNotifier() = default;

DeviceNotifier::~DeviceNotifier()
{
    destroy();
}

void DeviceNotifier::create()
{
    destroy();
    auto window = std::make_unique<platform::DeviceChangeMonitor>();
    if (!window->open())
        throw WinApiException(String(L"Failed to create DeviceNotifier server window"), LastErrorCode());
    m_window = std::move(window);
}

void DeviceNotifier::destroy()
{
    if (!m_window)
        return;
    unregisterHandle();
    for (const auto& [uuid, registration] : m_interfaceRegistrations)
        m_window->unregister(registration);
    m_interfaceRegistrations.clear();
    m_window.reset();
}

int DeviceNotifier::fd() const
{
    return m_window ? m_window->fd() : -1;
}

bool DeviceNotifier::registerHandle(Handle handle)
{
    if (!m_window || m_handleRegistration != 0)
        return false;
    m_handleRegistration = m_window->registerHandle(handle);
    if (m_handleRegistration == 0)
    {
        logging::logError(String(L"registerNotifyHandle: RegisterDeviceNotification failed: ") +
                          SystemErrorText(LastErrorCode()));
        return false;
    }
    return true;
}

void DeviceNotifier::unregisterHandle()
{
    if (m_window && m_handleRegistration != 0)
        m_window->unregister(m_handleRegistration);
    m_handleRegistration = 0;
}

bool DeviceNotifier::registerAllInterfaces()
{
    const Uuid all;
    if (m_interfaceRegistrations.count(all) > 0)
        return false;
    const platform::DeviceNotification registration = m_window ? m_window->registerAllInterfaces() : 0;
    if (registration == 0)
    {
        logging::logError(String(L"registerNotifyAllInterfaces: RegisterDeviceNotification failed: ") +
                          SystemErrorText(m_window ? LastErrorCode() : platform::ERROR_INVALID_HANDLE));
        return false;
    }
    m_interfaceRegistrations[all] = registration;
    return true;
}

bool DeviceNotifier::pumpMessages()
{
    platform::DeviceChange change;
    if (!m_window || !m_window->take(change))
        return false;
    handleDeviceChange(change);
    return true;
}

void DeviceNotifier::handleDeviceChange(const platform::DeviceChange& change)
{
    using platform::DeviceBroadcastType;
    using platform::DeviceChangeEvent;
    const bool localVolume = change.type == DeviceBroadcastType::Volume && !change.networkVolume;
    UsbInterface usb;
    const bool usbInterface =
        change.type == DeviceBroadcastType::Interface && parseInterfaceName(FromUtf8(change.name), usb);
    switch (change.event)
    {
    case DeviceChangeEvent::NodesChanged: devicesChanged.emit(); break;
    case DeviceChangeEvent::Arrival:
        if (localVolume)
        {
            if (const char letter = driveLetter(change.unitMask))
                volumeArrived.emit(letter);
        }
        else if (usbInterface)
            usbInterfaceArrived.emit(usb.vendorId, usb.productId, usb.instanceId, interfaceClass(change));
        deviceArrived.emit();
        break;
    case DeviceChangeEvent::RemovePending: removePending.emit(); break;
    case DeviceChangeEvent::RemoveComplete:
    {
        Handle removed = kInvalidHandle;
        if (change.type == DeviceBroadcastType::Handle)
            removed = change.handle;
        else if (usbInterface)
            usbInterfaceRemoved.emit(usb.vendorId, usb.productId, usb.instanceId, interfaceClass(change));
        else if (localVolume)
        {
            if (const char letter = driveLetter(change.unitMask))
                volumeRemoved.emit(letter);
        }
        handleRemoved.emit(removed);
        break;
    }
    case DeviceChangeEvent::Other: break;
    }
}

bool DeviceNotifier::parseInterfaceName(const String& name, UsbInterface& parsed)
{
    String upper = name;
    upper.MakeUpper();
    const std::size_t vid = upper.find(L"VID_");
    const std::size_t pid = upper.find(L"PID_");
    if (upper.find(L"\\USB") == String::npos || vid == String::npos || pid == String::npos)
        return false;
    if (upper.length() < vid + 8 || upper.length() < pid + 8)
        return false;
    UsbInterface result;
    if (!parseHex4(upper, vid + 4, result.vendorId) || !parseHex4(upper, pid + 4, result.productId))
        return false;

    std::vector<String> parts;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t hash = name.find(L'#', start);
        parts.push_back(name.substr(start, hash == String::npos ? String::npos : hash - start));
        if (hash == String::npos)
            break;
        start = hash + 1;
    }
    if (parts.size() >= 3)
    {
        String first = parts[0];
        const std::size_t prefix = first.find(L"?\\");
        if (prefix != String::npos)
            first = String(first.substr(prefix + 2));
        result.instanceId = String(first + L"\\" + parts[1] + L"\\" + parts[2]);
    }
    parsed = result;
    return true;
}

} // namespace orvo
