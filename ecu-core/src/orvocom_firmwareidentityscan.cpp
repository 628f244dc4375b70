#include "orvocom/orvocom_firmwareidentityscan.h"

#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_ecuinstallhandler.h"
#include "orvocom/orvocom_pgmpackage.h"

namespace orvocom {

void ignoreJsonEvent(orvo::JsonEvent, orvo::JsonEventParser&) {}

std::pair<const std::uint8_t*, const std::uint8_t*> scanJsonObjectExtent(const std::uint8_t* begin,
                                                                         const std::uint8_t* end)
{
    const auto none = std::make_pair(begin, begin);
    orvo::JsonEventParser scanner;
    scanner.setCallback(&ignoreJsonEvent, nullptr);
    scanner.init();
    // Keys and values are not kept beyond a short prefix: a long string costs no memory.
    scanner.setTextLimit(127);
    for (const std::uint8_t* p = begin; p < end; ++p)
    {
        if (scanner.feed(static_cast<char>(*p)) != 0)
            return none;
        if (scanner.depth() == 0)
            return {begin, p + 1};
    }
    return none;
}

bool probeFirmwarePackage(const orvo::String& path, EcuIdentity* identity, const DefinitionFits& fits)
{
    try
    {
        const PgmPackage package(path);
        if (identity)
            *identity = package.identity();
        return fits && fits(package.identity());
    }
    catch (...)
    {
        return false;
    }
}

bool probeFirmwarePackage(const orvo::String& path, EcuIdentity* identity)
{
    return probeFirmwarePackage(path, identity, [](const EcuIdentity& id) { return EcuDefinitionStore::isInstalled(id); });
}

} // namespace orvocom
