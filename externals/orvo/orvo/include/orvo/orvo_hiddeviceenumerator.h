#pragma once
// Cursor over the present HID devices of one vendor (and product), and the maker's pot boxes
// found by serial number.

#include <vector>

#include "orvo/orvo_hiddeviceinfolist.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_string.h"

namespace orvo {

class HidDeviceEnumerator
{
public:
    /// At its end until started.
    HidDeviceEnumerator() = default;

    /// Before the first device of a new listing; a negative product id takes any product.
    void start(int vendorId, int productId);
    void start(int vendorId, int productId, platform::HidBackend& backend);
    /// Advances to the next matching device; false at the end.
    bool next();
    bool atEnd() const;

    /// Null at the end.
    const wchar_t* path() const;
    /// Empty when unknown.
    String serialNumber() const;
    String productString() const;
    /// Tells apart devices without a serial number: where the device is plugged in.
    String instanceToken() const;

private:
    bool matches() const;

    int m_vendorId = 0;
    int m_productId = -1;
    int m_index = -1;
    RCPtr<HidDeviceInfoList> m_list;
};

/// Serial numbers of the attached pot boxes, in enumeration order.
std::vector<String> listOrvSBSerialNumbers();
std::vector<String> listOrvSBSerialNumbers(platform::HidBackend& backend);
/// Left at the first pot box with this serial number, or at its end.
HidDeviceEnumerator findOrvSBDevice(const String& serialNumber);
HidDeviceEnumerator findOrvSBDevice(const String& serialNumber, platform::HidBackend& backend);

} // namespace orvo
