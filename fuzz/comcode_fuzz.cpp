// Communication codes from arbitrary bytes in each packed form: unpacking never fails, a code
// that fits its form packs back to the same value, and data references of any size either make
// a code or are refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_fieldcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    std::uint32_t value;
    std::memcpy(&value, data, 4);
    const std::uint32_t form = data[4] % 5;
    const orvocom::EcuComCode code = orvocom::EcuComCode::fromPackedForm(value, form);
    bool ok = false;
    const std::uint16_t code16 = code.getCode16(&ok);
    const std::uint32_t code24 = code.getCode24(&ok);
    const std::uint32_t code32 = code.getCode32(&ok);
    // The forms carry every field they have room for.
    if (form == 3 && (value & ~0x00E7FFFFu) == 0 && code24 != value)
        std::abort();
    if ((form == 4 || form == 0 || form == 1) && (value & 0x18000000u) == 0 && code32 != value)
        std::abort();
    if (form == 2 && std::uint16_t(value) == 0 && !code.isEmpty())
        std::abort();
    (void)code16;
    const orvocom::EcuDataRef range = code.toAddressRange();
    if (code.isRegister() && range.hasAddress())
        std::abort();

    orvocom::EcuDataRef ref{value, data[4], 0};
    try {
        const orvocom::EcuComCode made = orvocom::EcuComCode::fromDataRef(ref);
        if (ref.hasAddress() && made.byteSize() != ref.size)
            std::abort();
        orvo::FieldLayout layout;
        layout.byteCount = std::uint8_t(form);
        layout.byteOrder = data[4] & 2;
        const orvocom::EcuRaw raw = orvocom::EcuComCode::encodeDataRef(ref, form, orvo::FieldCodec(layout), &ok);
        if (raw.length() != ((form >= 2 && form <= 4) ? form : 0))
            std::abort();
    } catch (const std::domain_error&) {
    }
    (void)orvocom::comCodeOf(orvocom::Var(value, orvocom::Var::Comm24));
    return 0;
}
