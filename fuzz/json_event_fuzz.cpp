// Feeds arbitrary bytes to the plain JSON reader: both Variant builders, the extent finder and the
// pull reader must neither crash nor hang, and whatever a builder accepts must write out as JSON
// that reads back to an equal Variant.
#include <cstddef>
#include <cstdint>
#include <string>

#include "orvo/orvo_jsoneventparser.h"
#include "orvo/orvo_jsonpullreader.h"
#include "orvo/orvo_variant.h"

namespace {

// toJson fails only for values JSON cannot hold (an infinity read from "1e400"); otherwise its
// text must read back equal.
void writeAndReadBack(const orvo::Variant& value, bool doubles)
{
    bool ok = false;
    const orvo::String json = value.toJson(&ok);
    if (!ok)
        return;
    orvo::Variant again;
    if (doubles) {
        const std::string utf8 = orvo::ToUtf8(json);
        if (orvo::Variant::parseJsonValue(utf8, again).result != 0)
            __builtin_trap();
    } else {
        again = orvo::Variant::fromJson(json, &ok);
        if (!ok)
            __builtin_trap();
    }
    if (!(again == value))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);

    orvo::Variant typed;
    if (orvo::JsonReadVariant(text, size, typed).result == 0) {
        writeAndReadBack(typed, false);
        (void)typed.toString();
        (void)typed.compare(typed);
    }

    orvo::Variant doubles;
    if (orvo::JsonReadVariantDoubles(text, size, doubles).result == 0)
        writeAndReadBack(doubles, true);
    (void)orvo::JsonFindExtent(data, size);

    orvo::JsonPullReader reader(text, text + size);
    reader.setRaiseOnError(false);
    if (reader.next())
        (void)reader.skipValue();
    return 0;
}
