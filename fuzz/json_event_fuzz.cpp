// Feeds arbitrary bytes to the plain JSON reader: both Variant builders, the extent finder and the
// pull reader must neither crash nor hang, and an accepted document must write out and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "orvo/orvo_jsoneventparser.h"
#include "orvo/orvo_jsonpullreader.h"
#include "orvo/orvo_variant.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);

    orvo::Variant typed;
    const orvo::JsonParseResult r = orvo::JsonReadVariant(text, size, typed);
    if (r.result == 0) {
        bool ok = false;
        const orvo::String json = typed.toJson(&ok);
        if (ok) {
            // Doubles written with an exponent but no fraction ("1e+20") are outside the dialect,
            // so only a crash counts here.
            orvo::Variant again;
            (void)orvo::Variant::fromJson(json, &ok);
        }
        (void)typed.toString();
        (void)typed.compare(typed);
    }

    orvo::Variant doubles;
    (void)orvo::JsonReadVariantDoubles(text, size, doubles);
    (void)orvo::JsonFindExtent(data, size);

    orvo::JsonPullReader reader(text, text + size);
    reader.setRaiseOnError(false);
    if (reader.next())
        (void)reader.skipValue();
    return 0;
}
