#include "orvo/orvo_libusbdevicelist.h"

#include <usb.h>

#include "orvo/orvo_libusbport.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_usbids.h"

namespace orvo {

namespace {

constexpr std::size_t kStringBuffer = 255;
const wchar_t* const kMakerManufacturer = L"Orvo Ltd.";

class SystemListDriver : public LibUsbListDriver
{
public:
    // libusb 0.1 reports no failure of its start; being linked in, it is there.
    bool initialised() override
    {
        LibUsbPort::systemDriver(); // the process's one initialisation
        return true;
    }
    void rescan() override
    {
        usb_find_busses();
        usb_find_devices();
    }
    struct usb_bus* busses() override
    {
        return usb_get_busses();
    }
    usb_dev_handle* open(struct usb_device* device) override
    {
        return usb_open(device);
    }
    void close(usb_dev_handle* handle) override
    {
        usb_close(handle);
    }
    int getString(usb_dev_handle* handle, int index, int languageId, char* buffer, std::size_t size) override
    {
        return usb_get_string(handle, index, languageId, buffer, size);
    }
};

bool readString(LibUsbListDriver& driver, usb_dev_handle* handle, int index, int languageId, String& text)
{
    text.clear();
    if (index == 0)
        return false;
    char buffer[kStringBuffer] = {};
    const int n = driver.getString(handle, index, languageId, buffer, sizeof buffer);
    return decodeUsbStringDescriptor(reinterpret_cast<const std::uint8_t*>(buffer), n, text);
}

} // namespace

LibUsbListDriver& LibUsbListDriver::system()
{
    static SystemListDriver driver;
    return driver;
}

bool decodeUsbStringDescriptor(const std::uint8_t* bytes, int count, String& text)
{
    text.clear();
    if (count < 3 || bytes[1] != USB_DT_STRING || bytes[0] > count)
        return false;
    const int units = ((count & ~1) - 2) / 2;
    std::u16string utf16;
    for (int i = 0; i < units; ++i)
        utf16.push_back(static_cast<char16_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8)));
    text = FromUtf16(utf16.data(), utf16.size());
    return true;
}

std::vector<LibUsbDeviceInfo> listLibUsbDevices(LibUsbListDriver& driver)
{
    if (!driver.initialised())
        throw LibUsbEnumException(translate("Libusb driver did not initialize"));
    driver.rescan();
    std::vector<LibUsbDeviceInfo> list;
    for (struct usb_bus* bus = driver.busses(); bus; bus = bus->next)
        for (struct usb_device* dev = bus->devices; dev; dev = dev->next)
        {
            const usb_device_descriptor& d = dev->descriptor;
            if (d.iManufacturer == 0 || d.iProduct == 0)
                continue;
            usb_dev_handle* handle = driver.open(dev);
            if (!handle)
                continue;
            int languageId = 0;
            std::uint8_t languages[kStringBuffer] = {};
            if (driver.getString(handle, 0, 0, reinterpret_cast<char*>(languages), sizeof languages) > 3)
                languageId = languages[2] | (languages[3] << 8);
            String manufacturer;
            LibUsbDeviceInfo info;
            if (readString(driver, handle, d.iManufacturer, languageId, manufacturer) &&
                (d.idVendor == kOrvoUsbVendorId || manufacturer == String(kMakerManufacturer)) &&
                readString(driver, handle, d.iProduct, languageId, info.product))
            {
                readString(driver, handle, d.iSerialNumber, languageId, info.serialNumber);
                info.device = dev;
                info.filename = String(dev->filename);
                info.vendorId = d.idVendor;
                info.productId = d.idProduct;
                list.push_back(std::move(info));
            }
            driver.close(handle);
        }
    return list;
}

std::vector<LibUsbDeviceInfo> listLibUsbDevices()
{
    return listLibUsbDevices(LibUsbListDriver::system());
}

std::vector<LibUsbDeviceInfo> LibUsbPort::listDevices()
{
    return listLibUsbDevices();
}

bool isLibUsbInstalled()
{
    return LibUsbListDriver::system().initialised();
}

} // namespace orvo
