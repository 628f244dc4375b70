#include "orvo/orvo_hiddeviceenumerator.h"

#include "orvo/orvo_usbids.h"

namespace orvo {

void HidDeviceEnumerator::start(int vendorId, int productId)
{
    start(vendorId, productId, platform::HidBackend::system());
}

void HidDeviceEnumerator::start(int vendorId, int productId, platform::HidBackend& backend)
{
    m_vendorId = vendorId;
    m_productId = productId;
    m_index = -1;
    m_list = RCPtr<HidDeviceInfoList>(new HidDeviceInfoList(backend));
}

bool HidDeviceEnumerator::matches() const
{
    const platform::HidDeviceRecord& r = m_list->record();
    return r.vendorId == m_vendorId && (m_productId < 0 || r.productId == m_productId);
}

bool HidDeviceEnumerator::next()
{
    if (!m_list)
        return false;
    for (++m_index; m_list->select(m_index); ++m_index)
        if (matches())
            return true;
    return false;
}

bool HidDeviceEnumerator::atEnd() const
{
    // Enumerators copied from one another share the list, so select again before reading it.
    return !m_list || !m_list->select(m_index);
}

const wchar_t* HidDeviceEnumerator::path() const
{
    return atEnd() ? nullptr : m_list->currentPath().c_str();
}

String HidDeviceEnumerator::serialNumber() const
{
    return atEnd() ? String() : String(m_list->record().serialNumber);
}

String HidDeviceEnumerator::productString() const
{
    return atEnd() ? String() : String(m_list->record().productString);
}

String HidDeviceEnumerator::instanceToken() const
{
    return atEnd() ? String() : FromUtf8(m_list->record().instanceToken);
}

std::vector<String> listOrvSBSerialNumbers(platform::HidBackend& backend)
{
    std::vector<String> serials;
    HidDeviceEnumerator e;
    e.start(kOrvoUsbVendorId, kOrvSBProductId, backend);
    while (e.next())
        serials.push_back(e.serialNumber());
    return serials;
}

std::vector<String> listOrvSBSerialNumbers()
{
    return listOrvSBSerialNumbers(platform::HidBackend::system());
}

HidDeviceEnumerator findOrvSBDevice(const String& serialNumber, platform::HidBackend& backend)
{
    HidDeviceEnumerator e;
    e.start(kOrvoUsbVendorId, kOrvSBProductId, backend);
    while (e.next())
        if (e.serialNumber() == serialNumber)
            break;
    return e;
}

HidDeviceEnumerator findOrvSBDevice(const String& serialNumber)
{
    return findOrvSBDevice(serialNumber, platform::HidBackend::system());
}

} // namespace orvo
