#pragma once
// A URL split into scheme, host, path and query; nothing is decoded.

#include <string>
#include <string_view>

namespace orvo {

struct UrlParts
{
    UrlParts() = default;
    /// Scheme and host in lower case; the path keeps its leading '/', the query loses its '?'.
    /// A text without "://" is all scheme.
    explicit UrlParts(const std::string& url);

    std::string scheme;
    std::string host;
    std::string path;
    std::string query;
};

/// Every byte but ASCII letters, digits and "-._~" becomes '%' and two upper-case hex digits.
std::string UrlEncode(std::string_view text);

} // namespace orvo
