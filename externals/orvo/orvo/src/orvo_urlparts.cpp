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

} // namespace orvo
