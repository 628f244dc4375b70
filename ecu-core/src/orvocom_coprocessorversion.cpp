#include "orvocom/orvocom_coprocessorversion.h"

#include <tuple>
#include <utility>

namespace orvocom {

namespace {

/// A run of one to nine digits from `at`; false for none or more.
bool readNumber(const std::string& text, std::size_t& at, int& value)
{
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9)
        value = value * 10 + (text[at++] - '0');
    return at > start && (at == text.size() || text[at] < '0' || text[at] > '9');
}

} // namespace

CoprocessorVersion::CoprocessorVersion(std::string versionText) : text(std::move(versionText))
{
    int numbers[3] = {};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (at >= text.size() || text[at++] != '.'))
            return;
        if (!readNumber(text, at, numbers[i]))
            return;
    }
    if (at != text.size())
        return;
    major = numbers[0];
    minor = numbers[1];
    patch = numbers[2];
}

bool operator<(const CoprocessorVersion& a, const CoprocessorVersion& b)
{
    if (a.isParsed() != b.isParsed())
        return !a.isParsed();
    if (!a.isParsed())
        return a.text < b.text;
    return std::tie(a.major, a.minor, a.patch) < std::tie(b.major, b.minor, b.patch);
}

} // namespace orvocom
