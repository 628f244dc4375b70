#include "orvo/orvo_scrollbarskin.h"

#include <algorithm>
#include <cstdint>

namespace orvo::gui::wx {

namespace {
bool inside(const GridRect& r, int x, int y)
{
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}
} // namespace

bool ScrollBarSkin::isActive() const noexcept
{
    return maximum != minimum && maximum >= page;
}

int ScrollBarSkin::range() const noexcept
{
    return maximum > minimum ? maximum - minimum + 1 : 1;
}

int ScrollBarSkin::thickness() const noexcept
{
    return isVertical() ? rect.width : rect.height;
}

int ScrollBarSkin::length() const noexcept
{
    return isVertical() ? rect.height : rect.width;
}

bool ScrollBarSkin::hasArrows() const noexcept
{
    const int t = thickness();
    return length() - 2 * t >= t && t > 0;
}

GridRect ScrollBarSkin::span(int start, int size) const noexcept
{
    if (isVertical())
        return GridRect{rect.x, start, rect.width, size};
    return GridRect{start, rect.y, size, rect.height};
}

GridRect ScrollBarSkin::firstArrow() const noexcept
{
    return span(isVertical() ? rect.y : rect.x, thickness());
}

GridRect ScrollBarSkin::secondArrow() const noexcept
{
    const int start = (isVertical() ? rect.y : rect.x) + length() - thickness();
    return span(start, thickness());
}

int ScrollBarSkin::trackStart() const noexcept
{
    const int barStart = isVertical() ? rect.y : rect.x;
    const int t = thickness();
    if (hasArrows())
        return barStart + t;
    return barStart + (length() - std::min(length(), t)) / 2;
}

int ScrollBarSkin::trackLength() const noexcept
{
    const int t = thickness();
    if (hasArrows())
        return length() - 2 * t;
    return std::min(length(), t) + 1;
}

GridRect ScrollBarSkin::track() const noexcept
{
    return span(trackStart(), trackLength());
}

int ScrollBarSkin::rawThumbLength() const noexcept
{
    return int(std::int64_t(trackLength()) * page / range());
}

int ScrollBarSkin::thumbLength() const noexcept
{
    return std::max(rawThumbLength(), thickness() / 2);
}

int ScrollBarSkin::pixelOf(int p) const noexcept
{
    const int spare = range() - page;
    if (spare <= 0)
        return 0;
    return int(std::int64_t(trackLength() - rawThumbLength()) * (p - minimum) / spare);
}

int ScrollBarSkin::positionOf(int pixel) const noexcept
{
    const int room = trackLength() - rawThumbLength();
    if (room <= 0)
        return minimum;
    return int(std::int64_t(pixel) * (range() - page) / room) + minimum;
}

int ScrollBarSkin::largestPixel() const noexcept
{
    return pixelOf(maximum - page + 1);
}

GridRect ScrollBarSkin::thumb() const noexcept
{
    const int len = thumbLength();
    const int spare = range() - page;
    int offset = 0;
    if (pressed && dragPixel >= 0)
        offset = dragPixel;
    else if (spare > 0)
        offset = int(std::int64_t(trackLength() - len) * (position - minimum) / spare);
    // The thumb never leaves the track, also when its minimum length exceeds the raw one.
    offset = std::clamp(offset, 0, std::max(0, trackLength() - len));
    return span(trackStart() + offset, len);
}

GridRect ScrollBarSkin::pageBefore() const noexcept
{
    const GridRect t = thumb();
    const int start = trackStart();
    const int thumbStart = isVertical() ? t.y : t.x;
    return span(start, thumbStart - start + 1);
}

GridRect ScrollBarSkin::pageAfter() const noexcept
{
    const GridRect t = thumb();
    const int thumbLast = (isVertical() ? t.y + t.height : t.x + t.width) - 1;
    const int end = trackStart() + trackLength();
    return span(thumbLast, end - thumbLast);
}

ScrollBarSkin::Part ScrollBarSkin::partAt(int x, int y) const noexcept
{
    if (hasArrows()) {
        if (inside(firstArrow(), x, y))
            return FirstArrow;
        if (inside(secondArrow(), x, y))
            return SecondArrow;
    }
    if (inside(thumb(), x, y))
        return Thumb;
    if (inside(pageBefore(), x, y))
        return PageBefore;
    if (inside(pageAfter(), x, y))
        return PageAfter;
    return None;
}

} // namespace orvo::gui::wx
