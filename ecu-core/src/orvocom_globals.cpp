#include "orvocom/orvocom_globals.h"

#include <mutex>

namespace orvocom {

namespace {

std::mutex& namesLock()
{
    static std::mutex lock;
    return lock;
}

orvo::String& vendorNameValue()
{
    static orvo::String value("ORVO");
    return value;
}

orvo::String& productNameValue()
{
    static orvo::String value("Teskv4");
    return value;
}

orvo::String& productVersionValue()
{
    static orvo::String value;
    return value;
}

orvo::String& extensionValue()
{
    static orvo::String value("ecudef");
    return value;
}

} // namespace

const orvo::String settingsRegistryKey(L"Software\\ORVO\\Orvocom");

orvo::String vendorName()
{
    std::lock_guard lock(namesLock());
    return vendorNameValue();
}

void setVendorName(const orvo::String& name)
{
    std::lock_guard lock(namesLock());
    vendorNameValue() = name;
}

orvo::String productName()
{
    std::lock_guard lock(namesLock());
    return productNameValue();
}

void setProductName(const orvo::String& name)
{
    std::lock_guard lock(namesLock());
    productNameValue() = name;
}

orvo::String productVersion()
{
    std::lock_guard lock(namesLock());
    return productVersionValue();
}

void setProductVersion(const orvo::String& version)
{
    std::lock_guard lock(namesLock());
    productVersionValue() = version;
}

orvo::String definitionArchiveExtension()
{
    std::lock_guard lock(namesLock());
    return extensionValue();
}

void setDefinitionArchiveExtension(const orvo::String& extension)
{
    std::lock_guard lock(namesLock());
    extensionValue() = extension;
}

const EthernetEndpoint defaultEthernetEndpoint{"127.0.0.1", 37373};

orvo::CriticalSection& ethernetAnnouncementLock()
{
    static orvo::CriticalSection lock;
    return lock;
}

const Var varOne = Var::fromDouble(1.0);
const Var varZero = Var::fromDouble(0.0);

const orvo::units::UnitID emptyUnit;

namespace displayText {
const orvo::String error("Error");
const orvo::String on("ON");
const orvo::String off("OFF");
const orvo::String hexPrefix("0x");
const orvo::String binaryPrefix("0b");
const orvo::String noScaling("-");
const orvo::String minusInfinity("-inf");
const orvo::String plusInfinity("+inf");
} // namespace displayText

} // namespace orvocom
