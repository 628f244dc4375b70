#include "orvocom/orvocom_ecuobject.h"

#include "orvocom/orvocom_addressrange.h"

namespace orvocom {

int EcuObject::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<EcuObject>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

void EcuObject::serializeComCode(KivArchive& ar)
{
    orvocom::serializeComCode(ar, m_dataRef);
}

bool EcuObject::overlapsAny(const EcuObject& object, const std::vector<AddressRange>& ranges)
{
    const EcuDataRef ref = object.getComCode(AxesVar::empty(), nullptr);
    const AddressRange range{ref.address, object.getByteSize(nullptr), ref.extension};
    return AddressRange::overlapsAny(range, ranges);
}

} // namespace orvocom
