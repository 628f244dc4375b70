#include "teskcore/portinfo.h"

#include <iterator>

namespace teskcore {

namespace {

const char* const kPortTypeTexts[] = {
    "COM",      "ORVSB",  "USB",       "Simulator",  "FTDI",   "HID",   "PCAN",   "Ethernet",
    "TandrixCAN", "DebugCAN", "XcpCAN", "KvaserCAN", "orvCAN_UDP", "XcpTCP", "XcpUDP",
};

} // namespace

orvo::String portTypeText(int type)
{
    if (type < 0 || type >= int(std::size(kPortTypeTexts)))
        return orvo::String();
    return kPortTypeTexts[type];
}

int portTypeFromText(const orvo::String& text)
{
    if (text.empty())
        return -1;
    for (int i = 0; i < int(std::size(kPortTypeTexts)); ++i)
        if (text == kPortTypeTexts[i])
            return i;
    return -1;
}

PortInfo::PortInfo(int kind, const orvo::String& name, const orvo::String& warning, const orvo::String& typeText)
    : m_name(name), m_kind(kind), m_warning(warning), m_typeText(typeText)
{
}

PortInfo::~PortInfo() = default;

} // namespace teskcore
