#include "orvo/orvo_textedits.h"

#include <cstring>

namespace orvo {

void SplitAtSeparators(const String& text, const String& separators, std::vector<String>& pieces)
{
    pieces.clear();
    const std::wstring whole = text.ToStdWstring();
    const std::wstring stops = separators.ToStdWstring();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= whole.size(); ++i) {
        if (i < whole.size() && stops.find(whole[i]) == std::wstring::npos)
            continue;
        if (i > start)
            pieces.emplace_back(whole.substr(start, i - start));
        start = i + 1;
    }
}

void CollapseBlanks(String& text)
{
    std::wstring out;
    out.reserve(text.length());
    for (const wchar_t ch : text.ToStdWstring())
        if (ch != L' ' || out.empty() || out.back() != L' ')
            out.push_back(ch);
    if (out.size() != text.length())
        text = String(out);
}

void ReplaceAll(String& text, const String& what, const String& by)
{
    if (what.empty())
        return;
    std::wstring s = text.ToStdWstring();
    const std::wstring w = what.ToStdWstring();
    const std::wstring b = by.ToStdWstring();
    bool changed = false;
    for (std::size_t at = s.find(w); at != std::wstring::npos; at = s.find(w, at + b.size())) {
        s.replace(at, w.size(), b);
        changed = true;
    }
    if (changed)
        text = String(s);
}

bool StartsWithBytes(const std::uint8_t* bytes, std::size_t size, const char* text)
{
    const std::size_t length = std::strlen(text);
    return size >= length && (length == 0 || std::memcmp(bytes, text, length) == 0);
}

} // namespace orvo
