#include "orvo/orvo_nextnumber.h"

#include <cwchar>

namespace orvo {

namespace {

bool isNumberChar(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || c == L'.';
}

} // namespace

double NextNumber(const String& text, int& position)
{
    const int length = int(text.length());
    if (position < 0 || position >= length) {
        position = -1;
        return 0.0;
    }
    int start = position;
    while (start < length && !isNumberChar(text[start]))
        ++start;
    if (start == length) {
        position = -1;
        return 0.0;
    }
    int end = start + 1;
    while (end < length && isNumberChar(text[end]))
        ++end;
    const std::wstring run = text.ToStdWstring().substr(std::size_t(start), std::size_t(end - start));
    position = end;
    return std::wcstod(run.c_str(), nullptr);
}

} // namespace orvo
