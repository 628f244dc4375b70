#include "orvo/orvo_ipv4text.h"

#include <string>

namespace orvo {

std::uint32_t ParseIPv4Text(const String& text)
{
    const std::string utf8 = ToUtf8(text);
    std::uint32_t value = 0;
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = utf8.find('.', start);
        const std::size_t end = dot == std::string::npos ? utf8.size() : dot;
        // A whole part of decimal digits only, no sign and no blanks.
        if (end == start || ++parts > 4)
            return 0;
        unsigned part = 0;
        for (std::size_t i = start; i < end; ++i) {
            if (utf8[i] < '0' || utf8[i] > '9')
                return 0;
            part = part * 10 + unsigned(utf8[i] - '0');
            if (part > 255)
                return 0;
        }
        value = (value << 8) | part;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts == 4 ? value : 0;
}

} // namespace orvo
