#include "orvo/orvo_urlparts.h"

#include "orvo/orvo_string.h"

namespace orvo {

UrlParts::UrlParts(const std::string& url)
{
    const auto marker = url.find("://");
    scheme = ToLowerCopy(url.substr(0, marker));
    if (marker == std::string::npos)
        return;
    const auto hostStart = marker + 3;
    const auto slash = url.find('/', hostStart);
    host = ToLowerCopy(url.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart));
    if (slash == std::string::npos)
        return;
    const auto question = url.find('?', slash);
    path = url.substr(slash, question == std::string::npos ? std::string::npos : question - slash);
    if (question != std::string::npos)
        query = url.substr(question + 1);
}

std::string UrlEncode(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0xF]);
        }
    }
    return out;
}

} // namespace orvo
