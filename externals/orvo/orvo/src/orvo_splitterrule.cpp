#include "orvo/orvo_splitterrule.h"

#include <algorithm>

#include "orvo/orvo_stringtoint.h"

namespace orvo::gui::wx {

namespace {

// Step 6 of the layout: both minimum lengths when they fit, else each pane its minimum.
int clampToMinimums(int l, int d, int min1, int min2)
{
    if (d - min2 - min1 > 0)
        return std::clamp(l, min1, d - min2);
    return min1;
}

} // namespace

SplitterLengths SplitterSplit(int total, int gap, int first, int second, int min1, int min2)
{
    SplitterLengths out;
    const int d = std::max(total - gap, 2);
    out.available = d;
    double r = 0.5;
    if (first == -1 && second != -1)
        r = 1.0 - double(second) / d;
    else if (first != -1 && second == -1)
        r = double(first) / d;
    else if (first != -1 && second != -1)
        r = first + second != 0 ? double(first) / (double(first) + double(second)) : 0.5;
    r = std::clamp(r, 0.0, 1.0);
    int l = int(r * d);
    if (d - min2 - min1 > 0) {
        l = std::clamp(l, min1, d - min2);
        out.second = d - l;
    } else {
        l = min1;
        out.second = min2;
    }
    out.first = l;
    return out;
}

void SplitterDrag(int& position, int available, int min1, int min2, int& first, int& second)
{
    position = clampToMinimums(std::clamp(position, 0, std::max(available, 0)), available, min1, min2);
    if (first == -1 && second == -1) {
        first = position;
        second = available - position;
    } else if (first == -1) {
        second = available - position;
    } else {
        first = position;
        if (second != -1)
            second = available - position;
    }
}

String SplitterStateText(int first, int second)
{
    return String::Format(L"%d,%d", first, second);
}

bool ParseSplitterState(const String& text, int& first, int& second)
{
    if (text.empty())
        return false;
    first = -1;
    second = -1;
    const std::size_t comma = text.find(L',');
    // A part that is no number reads as 0, as the conversion gives it; a stored state never
    // throws at start-up.
    bool ok = true;
    first = StringToInt(text.substr(0, comma), &ok, -1);
    if (comma != String::npos) {
        String rest = text.substr(comma + 1);
        const std::size_t next = rest.find(L',');
        second = StringToInt(rest.substr(0, next), &ok, -1);
    }
    return first != -1 || second != -1;
}

} // namespace orvo::gui::wx
