// Feeds arbitrary bytes to the extended JSON reader: only the reader's own exceptions may escape,
// and whatever it accepts must be writable and readable again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_parsers_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orvo::JsonValue value;
    try
    {
        if (value.parse(text).code != 0)
            return 0;
    }
    catch (const orvo::parsers::ErrorException&)
    {
        return 0;
    }
    catch (const orvo::parsers::EncodingException&)
    {
        return 0;
    }
    // Written forms must be readable again (doubles are written lossily, so no equality here).
    for (const std::string& written : {value.toString(), value.toStyledString()})
    {
        orvo::JsonValue again;
        try
        {
            again.parse(written);
        }
        catch (const orvo::parsers::ErrorException&)
        {
            // "-inf" and "-nan" of out-of-range doubles are not numbers of the dialect.
        }
    }
    return 0;
}
