// USB string descriptors as devices return them, through the libusb device listing over stand-in
// buses: any descriptor bytes, lengths and read errors give a text, a skipped device or an empty
// serial number, never a read past what the device returned.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <usb.h>

#include "orvo/orvo_libusbdevicelist.h"
#include "orvo/orvo_usbids.h"

namespace {

// Input: a device count, then per device vendor, product (little-endian) and the three string
// indexes; the rest answers the string reads in turn, each a length byte (0xFF: a read error)
// and that many bytes.
class ScriptedDriver : public orvo::LibUsbListDriver
{
public:
    ScriptedDriver(const std::uint8_t* data, std::size_t size) : m_data(data), m_end(data + size)
    {
        const std::size_t count = 1 + take() % 4;
        m_devices.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            struct usb_device& d = m_devices[i];
            d.next = i + 1 < count ? &m_devices[i + 1] : nullptr;
            d.bus = &m_bus;
            d.descriptor.idVendor = take16();
            d.descriptor.idProduct = take16();
            d.descriptor.iManufacturer = take();
            d.descriptor.iProduct = take();
            d.descriptor.iSerialNumber = take();
            d.filename[0] = char('0' + i);
        }
        m_bus.devices = m_devices.data();
    }

    bool initialised() override
    {
        return true;
    }
    void rescan() override {}
    struct usb_bus* busses() override
    {
        return &m_bus;
    }
    usb_dev_handle* open(struct usb_device* device) override
    {
        return reinterpret_cast<usb_dev_handle*>(device);
    }
    void close(usb_dev_handle*) override {}
    int getString(usb_dev_handle*, int, int, char* buffer, std::size_t size) override
    {
        const std::uint8_t length = take();
        if (length == 0xFF)
            return -5;
        const std::size_t n = std::min<std::size_t>({length, size, std::size_t(m_end - m_data)});
        std::memcpy(buffer, m_data, n);
        m_data += n;
        return int(n);
    }

    bool owns(const struct usb_device* device) const
    {
        return device >= m_devices.data() && device < m_devices.data() + m_devices.size();
    }

private:
    std::uint8_t take()
    {
        return m_data < m_end ? *m_data++ : 0;
    }
    std::uint16_t take16()
    {
        const std::uint8_t low = take();
        return std::uint16_t(low | take() << 8);
    }

    const std::uint8_t* m_data;
    const std::uint8_t* m_end;
    struct usb_bus m_bus{};
    std::vector<struct usb_device> m_devices;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvo::String text;
    // Exactly the bytes given, so that a read past them is caught.
    const std::vector<std::uint8_t> bytes(data, data + std::min<std::size_t>(size, 255));
    orvo::decodeUsbStringDescriptor(bytes.data(), int(bytes.size()), text);

    ScriptedDriver driver(data, size);
    for (const orvo::LibUsbDeviceInfo& info : orvo::listLibUsbDevices(driver))
        if (!driver.owns(info.device))
            std::abort();
    return 0;
}
