#pragma once
// An option of the definition: a scaled value the calibration sets once (a switch, a choice, a constant).

#include "orvocom/orvocom_comtype.h"

namespace orvocom {

class Option : public ComType
{
public:
    using ComType::ComType;

    int accept(orvo::Visitor& visitor) override;
    Option* clone() const override { return new Option(*this); }
    Option* asOption() const override { return const_cast<Option*>(this); }
    KivObjectId getObjectType() const override { return OptionId; }
};

} // namespace orvocom
