#pragma once
// The present HID devices as one shared set, with the one whose path is currently held.

#include <string>
#include <vector>

#include "orvo/orvo_rcobject.h"
#include "orvo/platform/hid.h"

namespace orvo {

class HidDeviceInfoList : public RCObject
{
public:
    HidDeviceInfoList();
    /// Over another HID implementation (which must outlive the list).
    explicit HidDeviceInfoList(platform::HidBackend& backend);

    /// Makes device `index` current; false (and none current) past the end or for a negative index.
    bool select(int index);
    /// -1 when none.
    int current() const
    {
        return m_current;
    }
    /// The current device; only valid while select has succeeded.
    const platform::HidDeviceRecord& record() const
    {
        return m_devices[static_cast<std::size_t>(m_current)];
    }
    const std::wstring& currentPath() const
    {
        return m_path;
    }

private:
    std::vector<platform::HidDeviceRecord> m_devices;
    int m_current = -1;
    std::wstring m_path;
};

} // namespace orvo
