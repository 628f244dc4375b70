#include "orvocom/orvocom_metaobjectlistener.h"

#include <algorithm>

namespace orvocom {

MetaObjectListener::~MetaObjectListener()
{
    for (auto& p : m_linked)
        if (MetaObjectListener* other = p.get())
            removeFrom(other->m_linkedBy, this);
    for (auto& p : m_linkedBy)
        if (MetaObjectListener* other = p.get())
            removeFrom(other->m_linked, this);
}

void MetaObjectListener::removeFrom(std::vector<orvo::GuardedPtr<MetaObjectListener>>& list,
                                    const MetaObjectListener* l)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [l](const orvo::GuardedPtr<MetaObjectListener>& p) { return !p || p.get() == l; }),
               list.end());
}

void MetaObjectListener::link(MetaObjectListener* other)
{
    if (!other)
        return;
    m_linked.emplace_back(other);
    other->m_linkedBy.emplace_back(this);
}

void MetaObjectListener::unlink(MetaObjectListener* other)
{
    if (!other)
        return;
    removeFrom(m_linked, other);
    removeFrom(m_linkedBy, other);
    removeFrom(other->m_linked, this);
    removeFrom(other->m_linkedBy, this);
}

std::vector<MetaObjectListener*> MetaObjectListener::linked() const
{
    std::vector<MetaObjectListener*> out;
    for (const auto& p : m_linked)
        if (MetaObjectListener* l = p.get())
            out.push_back(l);
    return out;
}

std::vector<MetaObjectListener*> MetaObjectListener::linkedBy() const
{
    std::vector<MetaObjectListener*> out;
    for (const auto& p : m_linkedBy)
        if (MetaObjectListener* l = p.get())
            out.push_back(l);
    return out;
}

} // namespace orvocom
