#include "orvo/orvo_controllerkinds.h"

namespace orvo {

void describeEnumNames(EnumNames<ControllerDeviceType>& names, ControllerDeviceType)
{
    names.setDefault(ControllerDeviceType::Unknown);
    names.add(L"Unknown", ControllerDeviceType::Unknown);
    names.add(L"OrvoPotBox", ControllerDeviceType::OrvoPotBox);
    names.add(L"Midi", ControllerDeviceType::Midi);
    names.add(L"HID", ControllerDeviceType::Hid);
    names.add(L"ShuttleXpress", ControllerDeviceType::ShuttleXpress);
}

void describeEnumNames(EnumNames<ControllerElementKind>& names, ControllerElementKind)
{
    names.setDefault(ControllerElementKind::Unknown);
    names.add(L"Unknown", ControllerElementKind::Unknown);
    names.add(L"Encoder", ControllerElementKind::Encoder);
    names.add(L"EncoderButton", ControllerElementKind::EncoderButton);
    names.add(L"Button", ControllerElementKind::Button);
    names.add(L"CC", ControllerElementKind::CC);
    names.add(L"JogWheel", ControllerElementKind::JogWheel);
}

} // namespace orvo
