#include "orvocom/comms/orvocom_comms_securitystate.h"

#include <algorithm>

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_region.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_securitychar.h"

namespace orvocom::comms {

namespace {

bool overlapping(const EcuDataRef& a, const EcuDataRef& b)
{
    return a.addressExtension == b.addressExtension && std::uint64_t(a.address) < std::uint64_t(b.address) + b.size &&
           std::uint64_t(b.address) < std::uint64_t(a.address) + a.size;
}

// The first address of the region that no unsecure page covers; none when all are covered.
bool firstSecureAddress(Kiv& kiv, const Region& region, EcuDataRef& out)
{
    const EcuDataRef range = region.getRange();
    std::uint64_t at = range.address;
    const std::uint64_t end = std::uint64_t(range.address) + range.size;
    while (at < end)
    {
        const EcuDataRef probe{std::uint32_t(at), 1, range.addressExtension};
        const EcuDataRef* cover = nullptr;
        for (const EcuDataRef& page : kiv.unsecurePages())
            if (overlapping(page, probe))
                cover = &page;
        if (!cover)
        {
            out = probe;
            return true;
        }
        at = std::uint64_t(cover->address) + cover->size;
    }
    return false;
}

} // namespace

void SecurityState::reset()
{
    securable = false;
    locked = false;
    secstat = ChannelValueConverter();
    probes.clear();
}

void SecurityState::configure(Kiv* kiv)
{
    reset();
    if (!kiv)
        return;
    secstat = ChannelValueConverter(kiv->findParameter(orvo::String("SECSTAT")));
    const SecurityChar* first = kiv->getSecurityChar(0);
    if (first && first->dataRef().hasAddress())
        probes.push_back(first->dataRef());

    std::vector<const Region*> order;
    for (std::int32_t i = 0; i < kiv->regions().count(); ++i)
        order.push_back(kiv->getRegion(i));
    if (first && first->dataRef().hasAddress())
    {
        const auto holder = std::find_if(order.begin(), order.end(), [&](const Region* r) {
            return r && r->containsAddress(first->dataRef().address);
        });
        if (holder != order.end())
            std::rotate(order.begin(), holder, holder + 1);
    }
    for (const Region* region : order)
    {
        if (!region || region->length() == 0)
            continue;
        EcuDataRef probe;
        if (firstSecureAddress(*kiv, *region, probe))
        {
            probes.push_back(probe);
            break;
        }
    }
    if (secstat.valid())
        for (const EcuDataRef& p : probes)
            if (overlapping(p, secstat.code()))
            {
                secstat = ChannelValueConverter();
                break;
            }
    locked = false;
    securable = kiv->security().securable;
}

} // namespace orvocom::comms
