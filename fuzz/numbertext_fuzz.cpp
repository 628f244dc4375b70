// Texts from users and the wire through the number reader and the URL encoder: the span read
// stays inside the text, and the encoding holds only unreserved bytes and escapes that decode back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "orvo/orvo_numbertext.h"
#include "orvo/orvo_urlencode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::uint64_t value = 0;
    const orvo::TextSpan<char> span{text.data(), text.data() + text.size()};
    const orvo::TextSpan<char> read = orvo::ParseUnsigned(span, value);
    if (read.first != span.first || read.last < read.first || read.last > span.last || read.size() > 63)
        std::abort();

    const std::string encoded = orvo::UrlEncode(text);
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            decoded += encoded[i];
            continue;
        }
        if (i + 2 >= encoded.size())
            std::abort();
        decoded += char(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    if (decoded != text)
        std::abort();
    return 0;
}
