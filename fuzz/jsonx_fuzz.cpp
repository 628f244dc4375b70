// Feeds arbitrary bytes to the extended JSON reader: only the reader's own exceptions may escape,
// and whatever it accepts must be written in both forms as text that reads back to the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_parsers_errors.h"

namespace {

// As JsonValue equality, except that an integer read as signed ("-0") may come back unsigned:
// the text has no other form for it. Doubles compare bit for bit.
bool same(const orvo::JsonValue& a, const orvo::JsonValue& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case orvo::JsonValue::Number:
        if ((a.numberKind() == orvo::JsonValue::Double) != (b.numberKind() == orvo::JsonValue::Double))
            return false;
        if (a.numberKind() == orvo::JsonValue::Double) {
            const double x = a.doubleValue();
            const double y = b.doubleValue();
            return __builtin_memcmp(&x, &y, sizeof x) == 0;
        }
        return a.uintValue() == b.uintValue();
    case orvo::JsonValue::Array: {
        const orvo::JsonArray& x = a.asArray();
        const orvo::JsonArray& y = b.asArray();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!same(x[i], y[i]))
                return false;
        return true;
    }
    case orvo::JsonValue::Object: {
        const orvo::JsonObject& x = a.asObject();
        const orvo::JsonObject& y = b.asObject();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i].key != y[i].key || !same(x[i].value, y[i].value))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orvo::JsonValue value;
    try {
        if (value.parse(text).code != 0)
            return 0;
    } catch (const orvo::parsers::ErrorException&) {
        return 0;
    } catch (const orvo::parsers::EncodingException&) {
        return 0;
    }
    for (const bool styled : {false, true}) {
        std::string written;
        try {
            written = styled ? value.toStyledString() : value.toString();
        } catch (const orvo::JsonInvalidNumber&) {
            return 0; // an infinity read from a number beyond the range
        }
        orvo::JsonValue again;
        if (again.parse(written).code != 0 || !same(value, again))
            __builtin_trap();
    }
    return 0;
}
