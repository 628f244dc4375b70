#include "orvo/orvo_hiddeviceinfolist.h"

#include "orvo/orvo_string.h"

namespace orvo {

HidDeviceInfoList::HidDeviceInfoList() : HidDeviceInfoList(platform::HidBackend::system()) {}

HidDeviceInfoList::HidDeviceInfoList(platform::HidBackend& backend) : m_devices(backend.enumerate()) {}

bool HidDeviceInfoList::select(int index)
{
    if (index >= 0 && index == m_current)
        return true;
    if (index < 0 || static_cast<std::size_t>(index) >= m_devices.size())
    {
        m_current = -1;
        m_path.clear();
        return false;
    }
    m_current = index;
    m_path = FromUtf8(m_devices[static_cast<std::size_t>(index)].path).toStdWString();
    return true;
}

} // namespace orvo
