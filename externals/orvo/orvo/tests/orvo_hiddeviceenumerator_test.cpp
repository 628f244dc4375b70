#include "orvo/orvo_hiddeviceenumerator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_usbids.h"
#include "orvo_test_fakehid.h"

namespace {

using orvo::String;

class HidEnumeration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend.add("/dev/hidraw0", 0x046D, 0xC52B, L"", L"Receiver");
        backend.add("/dev/hidraw1", orvo::kOrvoUsbVendorId, orvo::kOrvSBProductId, L"10001", L"OrvSB");
        backend.add("/dev/hidraw2", orvo::kOrvoUsbVendorId, 9, L"", L"Logger [Tesk]");
        backend.add("/dev/hidraw3", orvo::kOrvoUsbVendorId, orvo::kOrvSBProductId, L"10002", L"OrvSB");
    }
    std::vector<std::wstring> paths(int vendor, int product)
    {
        std::vector<std::wstring> out;
        orvo::HidDeviceEnumerator e;
        e.start(vendor, product, backend);
        while (e.next())
            out.push_back(e.path());
        EXPECT_TRUE(e.atEnd());
        EXPECT_EQ(nullptr, e.path());
        EXPECT_FALSE(e.next());
        return out;
    }

    orvo::test::FakeHidBackend backend;
};

TEST_F(HidEnumeration, MatchesVendorAndProduct)
{
    EXPECT_EQ((std::vector<std::wstring>{L"/dev/hidraw1", L"/dev/hidraw2", L"/dev/hidraw3"}),
              paths(orvo::kOrvoUsbVendorId, -1));
    EXPECT_EQ((std::vector<std::wstring>{L"/dev/hidraw2"}), paths(orvo::kOrvoUsbVendorId, 9));
    EXPECT_TRUE(paths(0x1111, -1).empty());
}

TEST_F(HidEnumeration, CurrentDevice)
{
    orvo::HidDeviceEnumerator e;
    EXPECT_TRUE(e.atEnd());
    EXPECT_FALSE(e.next());
    e.start(orvo::kOrvoUsbVendorId, 9, backend);
    EXPECT_TRUE(e.atEnd()) << "before the first device";
    ASSERT_TRUE(e.next());
    EXPECT_FALSE(e.atEnd());
    EXPECT_EQ(String(L"Logger [Tesk]"), e.productString());
    EXPECT_EQ(String(), e.serialNumber());
    EXPECT_EQ(String(L"1-3"), e.instanceToken());
}

TEST_F(HidEnumeration, PotBoxesBySerialNumber)
{
    EXPECT_EQ((std::vector<String>{L"10001", L"10002"}), orvo::listOrvSBSerialNumbers(backend));

    orvo::HidDeviceEnumerator found = orvo::findOrvSBDevice(L"10002", backend);
    ASSERT_FALSE(found.atEnd());
    EXPECT_EQ(std::wstring(L"/dev/hidraw3"), found.path());

    orvo::HidDeviceEnumerator missing = orvo::findOrvSBDevice(L"99999", backend);
    EXPECT_TRUE(missing.atEnd());
    EXPECT_EQ(nullptr, missing.path());
}

TEST_F(HidEnumeration, CopiesShareTheListButKeepTheirPlace)
{
    orvo::HidDeviceEnumerator a;
    a.start(orvo::kOrvoUsbVendorId, -1, backend);
    ASSERT_TRUE(a.next());
    orvo::HidDeviceEnumerator b = a;
    ASSERT_TRUE(b.next());
    EXPECT_EQ(std::wstring(L"/dev/hidraw1"), a.path());
    EXPECT_EQ(std::wstring(L"/dev/hidraw2"), b.path());
    EXPECT_EQ(1, backend.enumerations);
}

TEST(HidEnumerationSystem, ListsWhatIsAttached)
{
    orvo::HidDeviceEnumerator e;
    e.start(orvo::kOrvoUsbVendorId, -1);
    while (e.next())
    {
        ASSERT_NE(nullptr, e.path());
    }
    EXPECT_TRUE(e.atEnd());
    EXPECT_NO_THROW(orvo::listOrvSBSerialNumbers());
    EXPECT_TRUE(orvo::findOrvSBDevice(L"no such box").atEnd());
}

} // namespace
