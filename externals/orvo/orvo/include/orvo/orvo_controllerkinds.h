#pragma once
// The kinds of hardware controllers that can be linked to values, and of their elements, with
// their stored names.

#include <cstdint>

#include "orvo/orvo_enumnames.h"

namespace orvo {

enum class ControllerDeviceType : std::uint32_t { Unknown = 0, OrvoPotBox = 1, Midi = 2, Hid = 3, ShuttleXpress = 4 };
enum class ControllerElementKind : std::uint8_t {
    Unknown = 0,
    Encoder = 1,
    EncoderButton = 2,
    Button = 3,
    CC = 4,
    JogWheel = 5
};

/// "Unknown", "OrvoPotBox", "Midi", "HID", "ShuttleXpress"; unknown names read as Unknown.
void describeEnumNames(EnumNames<ControllerDeviceType>& names, ControllerDeviceType);
/// "Unknown", "Encoder", "EncoderButton", "Button", "CC", "JogWheel"; unknown names read as Unknown.
void describeEnumNames(EnumNames<ControllerElementKind>& names, ControllerElementKind);

} // namespace orvo
