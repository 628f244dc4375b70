#pragma once
// A channel table: an ordered list of the definition's channels.

#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

class ParameterTable : public KivItem
{
public:
    using KivItem::KivItem;

    int accept(orvo::Visitor& visitor) override;
    ParameterTable* clone() const override { return new ParameterTable(*this); }
    ParameterTable* asParameterTable() const override { return const_cast<ParameterTable*>(this); }
    KivObjectId getObjectType() const override { return ParameterTableId; }
    std::uint32_t getRawType(ICalibration* = nullptr) const override { return Var::Undefined; }
};

} // namespace orvocom
