#pragma once
// Mutual links between listeners of definition objects: linking two records each in the
// other's lists, and a listener that goes away unlinks itself from every one still alive.

#include <vector>

#include "orvo/orvo_guardedobject.h"

namespace orvocom {

class MetaObjectListener : public orvo::RefCountedGuardedObject
{
public:
    MetaObjectListener() = default;
    MetaObjectListener(const MetaObjectListener&) = delete;
    MetaObjectListener& operator=(const MetaObjectListener&) = delete;
    ~MetaObjectListener() override;

    /// This listener is linked with the other, the other has this one linked with it.
    void link(MetaObjectListener* other);
    /// Removes the other from this listener's lists and this one from the other's.
    void unlink(MetaObjectListener* other);

    /// The live listeners this one is linked with.
    std::vector<MetaObjectListener*> linked() const;
    /// The live listeners that are linked with this one.
    std::vector<MetaObjectListener*> linkedBy() const;

private:
    static void removeFrom(std::vector<orvo::GuardedPtr<MetaObjectListener>>& list, const MetaObjectListener* l);

    std::vector<orvo::GuardedPtr<MetaObjectListener>> m_linked;
    std::vector<orvo::GuardedPtr<MetaObjectListener>> m_linkedBy;
};

} // namespace orvocom
