#include "orvo/orvo_uniquecopypath.h"

#include <climits>

#include "orvo/orvo_filesystem.h"

namespace orvo {

namespace {

bool isSeparator(wchar_t ch)
{
    return ch == L'/' || ch == L'\\';
}

// The number of a stem ending in "(n)", with the stem cut before it and its blanks; -1 when the
// stem does not end so.
long long trailingNumber(String& stem)
{
    const std::size_t n = stem.length();
    if (n < 3 || stem[n - 1] != L')')
        return -1;
    std::size_t open = n - 1;
    while (open > 0 && stem[open - 1] >= L'0' && stem[open - 1] <= L'9')
        --open;
    if (open == n - 1 || open == 0 || stem[open - 1] != L'(')
        return -1;
    long long value = 0;
    for (std::size_t i = open; i < n - 1; ++i)
    {
        value = value * 10 + (stem[i] - L'0');
        if (value > INT_MAX)
            return -1;
    }
    std::size_t cut = open - 1;
    while (cut > 0 && stem[cut - 1] == L' ')
        --cut;
    stem = stem.mid(0, cut);
    return value;
}

} // namespace

String UniqueCopyPath(const String& path)
{
    std::size_t nameStart = path.length();
    while (nameStart > 0 && !isSeparator(path[nameStart - 1]))
        --nameStart;
    const String folder = path.mid(0, nameStart);
    const String name = path.mid(nameStart);
    // A leading dot names the file, it does not start an extension.
    std::size_t dot = name.find(L'.', name.length() > 0 && name[0] == L'.' ? 1 : 0);
    if (dot == String::npos)
        dot = name.length();
    String stem = name.mid(0, dot);
    const String extensions = name.mid(dot);

    const long long number = trailingNumber(stem);
    long long n = number < 0 ? 1 : number + 1;
    for (;; ++n)
    {
        const String candidate = folder + stem + L" (" + IntToString(static_cast<std::int64_t>(n)) + L")" + extensions;
        if (!PathExists(candidate))
            return candidate;
    }
}

} // namespace orvo
