#pragma once
// A definition item with data in ECU memory, located by its data reference.

#include <vector>

#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

class KivArchive;
struct AddressRange;

class EcuObject : public KivItem
{
public:
    using KivItem::KivItem;

    int accept(orvo::Visitor& visitor) override;
    EcuObject* asEcuObject() override { return this; }
    const EcuObject* asEcuObject() const override { return this; }
    std::int32_t getElementCount(const ICalibration*) const override { return 1; }
    EcuDataRef getComCode(const AxesVar&, const ICalibration*) const override { return m_dataRef; }

    const EcuDataRef& dataRef() const { return m_dataRef; }
    void setDataRef(const EcuDataRef& ref) { m_dataRef = ref; }
    void serializeComCode(KivArchive& ar);

    /// The other objects of the definition at this object's address, in the definition's order.
    const std::vector<const EcuObject*>& sameAddressObjects() const { return m_sameAddress; }
    void setSameAddressObjects(std::vector<const EcuObject*> objects) { m_sameAddress = std::move(objects); }

    /// The object's whole byte range against the list.
    static bool overlapsAny(const EcuObject& object, const std::vector<AddressRange>& ranges);

private:
    EcuDataRef m_dataRef;
    std::vector<const EcuObject*> m_sameAddress;
};

} // namespace orvocom
