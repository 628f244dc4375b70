#include "orvocom/orvocom_portoptions.h"

#include "orvo/orvo_isettings.h"
#include "orvocom/orvocom_commsapi.h"

namespace orvocom {

namespace {

// As the user settings store reads a Boolean: the low byte of the stored value.
bool flagSetting(const orvo::ISettings& settings, const char* key, bool defaultValue)
{
    const orvo::Variant value = settings.valueForKey(orvo::String(key), orvo::Variant::null());
    if (value.type() == orvo::Variant::Type::Null || value.isEmpty())
        return defaultValue;
    return (value.toInt64() & 0xFF) != 0;
}

} // namespace

std::atomic<std::uint32_t> PortOptions::directDispatch{0};
std::atomic<std::uint32_t> PortOptions::completionsPending{0};

bool PortOptions::hotplug()
{
    return CommsApi::hotplug();
}
bool PortOptions::highBaud()
{
    return CommsApi::highBaud();
}
bool PortOptions::highBaudOnCom()
{
    return CommsApi::highBaudOnCom();
}
bool PortOptions::commsThrottling()
{
    return CommsApi::commsThrottling();
}

void PortOptions::load(const orvo::ISettings& settings)
{
    CommsApi::setHotplug(flagSetting(settings, "port/hotplug", true));
    CommsApi::setHighBaud(flagSetting(settings, "port/high_baud", true));
    CommsApi::setHighBaudOnCom(flagSetting(settings, "port/high_baud_on_com", false));
    CommsApi::setCommsThrottling(flagSetting(settings, "port/comms_throttling", true));
}

} // namespace orvocom
