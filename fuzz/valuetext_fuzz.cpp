// Texts users type for values, positions and display formats: every text gives a value, a
// refusal or a parse error, never a fault; tagged texts of parsed values read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_formater.h"
#include "orvocom/orvocom_parameter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const orvo::String text = orvo::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const orvocom::Var v = orvocom::Var::fromString(text);
    if (!v.isUndefined()) {
        const orvocom::Var back = orvocom::Var::fromString(v.toTaggedText());
        if (!v.isFloating() && (back.type != v.type || back.payload != v.payload))
            std::abort();
        (void)v.toString();
        for (int base : {2, 10, 16})
            (void)v.toText(base);
    }
    for (std::uint32_t type : {orvocom::Var::UInt8, orvocom::Var::Int16, orvocom::Var::UInt64, orvocom::Var::Int64,
                               orvocom::Var::Float, orvocom::Var::Double}) {
        bool ok = false;
        (void)orvocom::Var::parseValueText(text, type, &ok);
    }
    try {
        const orvocom::Axes axes = orvocom::Axes::parse(text);
        if (axes.count() > orvocom::Axes::Capacity || orvocom::Axes::parse(axes.toText()) != axes)
            std::abort();
    } catch (const orvo::Exception&) {
    }
    const orvocom::Formater format(text);
    (void)format.format(orvocom::Var::fromDouble(-1234.5678));
    (void)format.format(orvocom::Var(0xFFFFFFFFFFFFFFFFull, orvocom::Var::UInt64));

    // A scaled channel takes any text without writing outside what it returns.
    orvocom::Parameter channel(nullptr, L"p", orvocom::EcuDataRef{0, 2, 0});
    channel.setMultiplier(orvocom::Var::fromDouble(0.5));
    channel.setOffset(orvocom::Var::fromDouble(-3));
    bool ok = false;
    const orvocom::Var raw = channel.textToRaw(text, orvocom::Axes::empty(), &ok);
    if (ok && !raw.isUndefined() && raw.type != orvocom::Var::UInt16)
        std::abort();
    return 0;
}
