#include "orvo/orvo_libusbdevicelist.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <usb.h>

#include "orvo/orvo_libusbport.h"
#include "orvo/orvo_usbids.h"

namespace {

using orvo::String;
using Bytes = std::vector<std::uint8_t>;

Bytes descriptor(const std::u16string& text)
{
    Bytes b{static_cast<std::uint8_t>(2 + 2 * text.size()), USB_DT_STRING};
    for (char16_t c : text)
    {
        b.push_back(static_cast<std::uint8_t>(c & 0xFF));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return b;
}

TEST(UsbStringDescriptor, Decoding)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int count;
        bool ok;
        std::wstring text;
    } cases[] = {
        {"plain", descriptor(u"ECU"), 8, true, L"ECU"},
        {"an odd count drops the half unit", {7, 3, 'E', 0, 'C', 0, 'U'}, 7, true, L"EC"},
        {"the count decides, not the length byte", {4, 3, 'A', 0, 'B', 0}, 6, true, L"AB"},
        {"header only", {2, 3}, 2, false, L""},
        {"too short", {3, 3, 'A'}, 2, false, L""},
        {"not a string descriptor", {4, 2, 'A', 0}, 4, false, L""},
        {"length byte beyond what came back", {8, 3, 'A', 0}, 4, false, L""},
        {"an error", {}, -5, false, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        String text = L"stale";
        EXPECT_EQ(c.ok, orvo::decodeUsbStringDescriptor(c.bytes.data(), c.count, text));
        EXPECT_EQ(String(c.text), text);
    }
}

// Buses and devices as libusb 0.1 lays them out, with raw string descriptors per device.
class FakeListDriver : public orvo::LibUsbListDriver
{
public:
    struct usb_device& add(int busIndex, std::uint16_t vendor, std::uint16_t product, const char* filename)
    {
        devices.push_back(std::make_unique<struct usb_device>());
        struct usb_device& d = *devices.back();
        d.descriptor.idVendor = vendor;
        d.descriptor.idProduct = product;
        std::strcpy(d.filename, filename);
        struct usb_device** slot = &buses[busIndex].devices;
        while (*slot)
            slot = &(*slot)->next;
        *slot = &d;
        strings[{&d, 0}] = {4, USB_DT_STRING, 0x09, 0x04};
        return d;
    }
    void setString(struct usb_device& d, std::uint8_t& field, std::uint8_t index, Bytes bytes)
    {
        field = index;
        strings[{&d, index}] = std::move(bytes);
    }

    bool initialised() override
    {
        return started;
    }
    void rescan() override
    {
        buses[0].next = &buses[1];
    }
    usb_bus* busses() override
    {
        return &buses[0];
    }
    usb_dev_handle* open(struct usb_device* d) override
    {
        if (unopenable.count(d))
            return nullptr;
        ++opens;
        return reinterpret_cast<usb_dev_handle*>(d);
    }
    void close(usb_dev_handle*) override
    {
        ++closes;
    }
    int getString(usb_dev_handle* h, int index, int languageId, char* buffer, std::size_t size) override
    {
        if (index != 0 && languageId != 0x0409)
            return -1;
        const auto it = strings.find({reinterpret_cast<struct usb_device*>(h), index});
        if (it == strings.end())
            return -1;
        const std::size_t n = std::min(size, it->second.size());
        std::memcpy(buffer, it->second.data(), n);
        return static_cast<int>(n);
    }

    bool started = true;
    usb_bus buses[2] = {};
    std::vector<std::unique_ptr<struct usb_device>> devices;
    std::map<std::pair<struct usb_device*, int>, Bytes> strings;
    std::set<struct usb_device*> unopenable;
    int opens = 0;
    int closes = 0;
};

TEST(LibUsbDeviceList, TheMakersDevices)
{
    FakeListDriver driver;
    const std::uint16_t maker = orvo::kOrvoUsbVendorId;
    auto named = [&](struct usb_device& d, const char16_t* manufacturer, const char16_t* product) {
        driver.setString(d, d.descriptor.iManufacturer, 1, descriptor(manufacturer));
        driver.setString(d, d.descriptor.iProduct, 2, descriptor(product));
    };

    struct usb_device& byVendor = driver.add(0, maker, 0x10, "001");
    named(byVendor, u"Anyone", u"ECU Link");
    driver.setString(byVendor, byVendor.descriptor.iSerialNumber, 3, descriptor(u"S-0001"));

    struct usb_device& byName = driver.add(0, 0x1111, 0x20, "002");
    named(byName, u"Orvo Ltd.", u"Logger");

    struct usb_device& stranger = driver.add(0, 0x2222, 0x30, "003");
    named(stranger, u"Someone else", u"Mouse");

    struct usb_device& nameless = driver.add(0, maker, 0x40, "004"); // no manufacturer string
    driver.setString(nameless, nameless.descriptor.iProduct, 2, descriptor(u"Bare"));

    struct usb_device& busy = driver.add(1, maker, 0x50, "005");
    named(busy, u"Anyone", u"Busy");
    driver.unopenable.insert(&busy);

    struct usb_device& badProduct = driver.add(1, maker, 0x60, "006");
    named(badProduct, u"Anyone", u"x");
    driver.strings[{&badProduct, 2}] = {4, USB_DT_DEVICE, 'x', 0};

    struct usb_device& badSerial = driver.add(1, maker, 0x70, "007");
    named(badSerial, u"Anyone", u"Second bus");
    driver.setString(badSerial, badSerial.descriptor.iSerialNumber, 3, {1});

    const auto list = orvo::listLibUsbDevices(driver);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(&byVendor, list[0].device);
    EXPECT_EQ(String(L"ECU Link"), list[0].product);
    EXPECT_EQ(String(L"001"), list[0].filename);
    EXPECT_EQ(String(L"S-0001"), list[0].serialNumber);
    EXPECT_EQ(maker, list[0].vendorId);
    EXPECT_EQ(0x10, list[0].productId);
    EXPECT_EQ(String(L"Logger"), list[1].product);
    EXPECT_EQ(String(), list[1].serialNumber) << "a device without a serial number";
    EXPECT_EQ(String(L"Second bus"), list[2].product);
    EXPECT_EQ(String(), list[2].serialNumber);
    EXPECT_EQ(driver.opens, driver.closes);
    EXPECT_EQ(5, driver.opens) << "devices without both strings are not opened";
}

TEST(LibUsbDeviceList, UninitialisedLibraryThrows)
{
    FakeListDriver driver;
    driver.started = false;
    try
    {
        orvo::listLibUsbDevices(driver);
        ADD_FAILURE() << "no exception";
    }
    catch (const orvo::LibUsbEnumException& e)
    {
        EXPECT_EQ(String(L"Libusb driver did not initialize"), e.message());
    }
}

TEST(LibUsbDeviceList, ThisMachine)
{
    EXPECT_TRUE(orvo::isLibUsbInstalled());
    std::vector<orvo::LibUsbDeviceInfo> list;
    ASSERT_NO_THROW(list = orvo::LibUsbPort::listDevices());
    for (const auto& d : list)
        EXPECT_NE(nullptr, d.device);
}

} // namespace
