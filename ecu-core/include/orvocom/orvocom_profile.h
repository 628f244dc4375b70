#pragma once
// A profile: a named part of a calibration that memory objects belong to by index.

#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

class Profile : public KivItem
{
public:
    using KivItem::KivItem;

    int accept(orvo::Visitor& visitor) override;
    Profile* clone() const override { return new Profile(*this); }
    Profile* asProfile() const override { return const_cast<Profile*>(this); }
    KivObjectId getObjectType() const override { return ProfileId; }
    std::uint32_t getRawType(ICalibration* = nullptr) const override { return Var::Undefined; }
};

} // namespace orvocom
