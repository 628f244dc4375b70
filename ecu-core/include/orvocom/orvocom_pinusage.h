#pragma once
// What uses one pin of the pin-out: options that select its internal numbers, pointer objects
// that point at its channels, and its own used-if entries (options switched on, pin scripts that
// give a non-zero value); with the conflict of two or more users and the scripts' errors.

#include <cstdint>

#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecudefextension.h"

namespace orvocom {

class ICalibration;

struct PinUsage
{
    /// Colours, red in the lowest byte and alpha in the highest.
    static constexpr std::uint32_t ErrorColour = 0xFF0000FFu;
    static constexpr std::uint32_t OutputConflictColour = 0xFF007FFFu;
    static constexpr std::uint32_t InputConflictColour = 0xFF00FFFFu;

    /// Fills the record for the pin against the context's definition and pin-out; nothing when
    /// already computed, without a context or when it has no definition or pin-out.
    void compute(ICalibration* context, const EcuDefExtension::Pin& pin);
    void reset();

    bool computed = false;
    bool conflict = false;
    /// The "Used By" text.
    orvo::String users;
    /// Script errors, one a line.
    orvo::String errors;
    /// 0 when the pin needs no mark.
    std::uint32_t colour = 0;
};

} // namespace orvocom
