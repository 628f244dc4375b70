#pragma once
// The pin models through which pin-selector options name their values: a calibration makes one
// per pin kind on first request, from its pin-out definition.

#include <cstdint>

#include "orvo/orvo_string.h"

namespace orvocom {

class PinModel
{
public:
    virtual ~PinModel() = default;
    /// The name of a pin number.
    virtual orvo::String valueToText(std::int64_t value) const = 0;
    /// 0 when the name is no pin of the model.
    virtual std::int64_t textToValue(const orvo::String& text) const = 0;
};

class SwitchModel : public PinModel
{
};

class PwmPinModel : public PinModel
{
};

class OutPinModel : public PinModel
{
};

class A2DPinModel : public PinModel
{
};

} // namespace orvocom
