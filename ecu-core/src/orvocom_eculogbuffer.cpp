#include "orvocom/orvocom_eculogbuffer.h"

#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

namespace orvocom {

int EcuLogBuffer::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<EcuLogBuffer>*>(&visitor))
        return target->visit(*this);
    return EcuObject::accept(visitor);
}

void EcuLogBuffer::serialize(KivArchive& ar)
{
    EcuObject::serialize(ar);
    serializeInt16(ar, m_length);
}

} // namespace orvocom
