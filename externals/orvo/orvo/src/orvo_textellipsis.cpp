#include "orvo/orvo_textellipsis.h"

namespace orvo {

namespace {

bool isSeparator(wchar_t ch)
{
    return ch == L'/' || ch == L'\\';
}

std::size_t firstSeparator(const String& text)
{
    for (std::size_t i = 0; i < text.length(); ++i)
        if (isSeparator(text[i]))
            return i;
    return String::npos;
}

std::size_t lastSeparator(const String& text)
{
    for (std::size_t i = text.length(); i > 0; --i)
        if (isSeparator(text[i - 1]))
            return i - 1;
    return String::npos;
}

} // namespace

String AppendEllipsis(const String& text)
{
    String out = text;
    out += kEllipsis;
    return out;
}

void EllipsizeEnd(String& text, int maxWidth, const TextMeasure& measure)
{
    if (maxWidth < 0)
    {
        text.clear();
        return;
    }
    // No character is narrower than a pixel.
    if (text.length() > std::size_t(maxWidth))
        text = text.mid(0, std::size_t(maxWidth));
    if (text.length() <= 1 || measure(text) <= maxWidth)
        return;
    const String original = text;
    std::size_t n = original.length() - 1;
    do
    {
        --n;
        text = AppendEllipsis(original.mid(0, n));
    } while (n > 1 && measure(text) > maxWidth);
}

String EllipsizedEnd(const String& text, int extentWidth, int maxWidth, const TextMeasure& measure)
{
    if (maxWidth < 0)
        return String();
    if (maxWidth >= extentWidth || text.length() <= 1)
        return text;
    String copy = text.mid(0, std::size_t(maxWidth));
    String candidate;
    do
    {
        if (!copy.empty())
            copy = copy.mid(0, copy.length() - 1);
        candidate = AppendEllipsis(copy);
    } while (copy.length() >= 2 && measure(candidate) > maxWidth);
    return candidate;
}

String EllipsizePath(const String& path, int maxWidth, const TextMeasure& measure)
{
    if (maxWidth < 0)
        return String();
    // A path that fits keeps every character; the loop below always reckons with an ellipsis.
    if (measure(path) <= maxWidth)
        return path;

    const String ellipsis(1, kEllipsis);
    String head, tail, middle = path;

    if (const std::size_t last = lastSeparator(middle); last != String::npos)
    {
        const String candidate = middle.mid(last);
        if (measure(head + ellipsis + candidate + tail) <= maxWidth)
        {
            tail = candidate + tail;
            middle = middle.mid(0, last);
        }
    }
    if (const std::size_t first = firstSeparator(middle); first != String::npos)
    {
        const String candidate = middle.mid(0, first + 1);
        if (measure(head + candidate + ellipsis + tail) <= maxWidth)
        {
            head += candidate;
            middle = middle.mid(first + 1);
        }
    }

    bool removed = false;
    if (middle.length() > std::size_t(maxWidth))
    {
        middle = middle.mid(middle.length() - std::size_t(maxWidth));
        removed = true;
    }

    const long long fixedWidth = (long long)measure(head) + measure(tail) + measure(ellipsis);
    auto fits = [&]() {
        if (fixedWidth > maxWidth)
        {
            if (!middle.empty())
                removed = true;
            middle.clear();
            return true;
        }
        return fixedWidth + measure(middle) <= maxWidth;
    };
    while (!fits() && middle.length() >= 2)
    {
        middle = middle.mid(1);
        removed = true;
    }
    return head + (removed ? ellipsis + middle : middle) + tail;
}

} // namespace orvo
