// The value operations of the calibration interface: they decode and encode through the
// definition objects, so they live with the definition model.

#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_ecuobject.h"

namespace orvocom {

Var ICalibration::readValue(const MetaObject& object, const Axes& axes, std::uint8_t* state)
{
    const EcuDataRef code = object.getComCode(axes, nullptr);
    return object.decodeRaw(readRaw(code, state));
}

bool ICalibration::writeValue(const MetaObject& object, const Var& value, const Axes& axes, std::uint8_t state,
                              bool flag)
{
    Var written = value;
    if (m_valueWriteHook) {
        const HookResult hooked = m_valueWriteHook(object, value, axes);
        if (hooked.handled)
            return hooked.result;
        written = hooked.value;
    }
    const EcuObject* memoryObject = object.asEcuObject();
    const EcuRaw mask = memoryObject ? memoryObject->memoryMask() : EcuRaw();
    const EcuRaw raw = object.makeRaw(written.payload, written.type);
    return writeRawMasked(object.getComCode(axes, nullptr), raw, mask, state, flag);
}

} // namespace orvocom
