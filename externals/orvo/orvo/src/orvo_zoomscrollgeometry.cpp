#include "orvo/orvo_zoomscrollgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvo::gui::wx {

namespace {

int zoomClampToInt(__int128 v)
{
    if (v > 1000000000)
        return 1000000000;
    if (v < -1000000000)
        return -1000000000;
    return int(v);
}

std::int64_t zoomClampToInt64(__int128 v)
{
    if (v > INT64_MAX)
        return INT64_MAX;
    if (v < INT64_MIN)
        return INT64_MIN;
    return std::int64_t(v);
}

/// d pixels as items: d x total / (track - minimum thumb), 0 when the track is too short.
__int128 zoomItemsForPixels(int d, std::int64_t total, int trackLength, int minThumbLength)
{
    const int usable = trackLength - minThumbLength;
    if (usable <= 0)
        return 0;
    return __int128(d) * total / usable;
}

} // namespace

int ZoomThumb::partAt(int along, bool grips) const noexcept
{
    if (along < start || along >= end())
        return 0;
    if (!grips)
        return 1;
    if (along < start + gripLength)
        return 2;
    if (along >= end() - gripLength)
        return 3;
    return 1;
}

void ZoomThumb::partSpan(int part, int& from, int& size) const noexcept
{
    const int grip = std::min(gripLength, length / 2);
    switch (part) {
    case 2:
        from = start;
        size = grip;
        break;
    case 3:
        from = end() - grip;
        size = grip;
        break;
    default:
        from = start + grip;
        size = std::max(0, length - 2 * grip);
        break;
    }
}

// ---- ZoomScrollRule --------------------------------------------------------------------------

double ZoomScrollRule::clampZoom(double zoom) const noexcept
{
    if (!(zoom <= 1.0))
        return 1.0;
    return zoom < minZoom ? minZoom : zoom;
}

double ZoomScrollRule::clampScroll(double scroll) noexcept
{
    if (std::isnan(scroll))
        return 0.0;
    return std::clamp(scroll, 0.0, 1.0);
}

int ZoomScrollRule::thumbLength(double zoom) const noexcept
{
    const double span = 1.0 - minZoom;
    const double fraction = span > 0.0 ? (zoom - minZoom) / span : 1.0;
    return int((trackLength - minThumbLength) * fraction + minThumbLength);
}

int ZoomScrollRule::thumbOffset(double zoom, double scroll) const noexcept
{
    return int(std::floor((trackLength - thumbLength(zoom)) * scroll + 0.5));
}

double ZoomScrollRule::scrollByPixels(double zoom, double scroll, int pixels) const noexcept
{
    const int free = trackLength - thumbLength(zoom);
    if (free <= 0)
        return scroll;
    return clampScroll(scroll + double(pixels) / free);
}

void ZoomScrollRule::drag(int part, int pressStart, int pressLength, int d, double& zoom, double& scroll) const noexcept
{
    // In 64 bits: a drag far off the track must clamp, not wrap.
    using W = std::int64_t;
    const W m = minThumbLength;
    const W t = trackLength;
    W start = pressStart;
    W length = pressLength;
    switch (part) {
    case 1:
        start = std::max<W>(0, std::min<W>(W(pressStart) + d, t - pressLength));
        break;
    case 2:
        length = std::max<W>(m, W(pressLength) - d);
        start = W(pressStart) + pressLength - length;
        break;
    case 3:
        length = std::max<W>(m, W(pressLength) + d);
        break;
    default:
        return;
    }
    // Within the track.
    const W from = std::max<W>(0, start);
    const W to = std::min<W>(t, start + length);
    start = from;
    length = std::max<W>(0, to - from);
    if (part != 1 && t > m)
        zoom = clampZoom(double(length - m) * (1.0 - minZoom) / double(t - m) + minZoom);
    if (length < t)
        scroll = clampScroll(double(start) / double(t - length));
}

// ---- ZoomScrollRange -------------------------------------------------------------------------

std::int64_t ZoomScrollRange::limitLength(std::int64_t value) const noexcept
{
    if (minLength >= 0 && value < minLength)
        value = minLength;
    if (maxLength >= 0 && value > maxLength)
        value = maxLength;
    return value;
}

double ZoomScrollRange::visibleFraction() const noexcept
{
    return total == 0 ? 1.0 : double(length) / double(total);
}

double ZoomScrollRange::positionFraction() const noexcept
{
    return total == length ? 0.0 : double(position) / (double(total) - double(length));
}

void ZoomScrollRange::thumb(int trackLength, int minThumbLength, int& start, int& thumbLength) const noexcept
{
    if (total == 0) {
        start = 0;
        thumbLength = trackLength;
        return;
    }
    const __int128 usable = trackLength - minThumbLength;
    thumbLength = zoomClampToInt(minThumbLength + __int128(length) * usable / total);
    start = zoomClampToInt(__int128(position) * usable / total);
}

std::int64_t ZoomScrollRange::scrolledByPixels(int pixels, int clientLength) const noexcept
{
    if (clientLength <= 0)
        return position;
    const __int128 room = __int128(total) - length;
    const __int128 delta = __int128(pixels) * room / clientLength;
    __int128 p = __int128(position) + delta;
    // The upper limit first: a view longer than the total stands at total - length.
    if (p > room)
        p = room;
    else if (p < 0)
        p = 0;
    return zoomClampToInt64(p);
}

void ZoomScrollRange::drag(int part, std::int64_t pressPosition, std::int64_t pressEnd, int d, int trackLength,
                           int minThumbLength, std::int64_t& newPosition, std::int64_t& newLength) const noexcept
{
    const __int128 delta = zoomItemsForPixels(d, total, trackLength, minThumbLength);
    switch (part) {
    case DragMiddle: {
        __int128 p = __int128(pressPosition) + delta;
        p = std::min<__int128>(p, __int128(total) - length);
        p = std::max<__int128>(p, 0);
        newPosition = zoomClampToInt64(p);
        newLength = length;
        break;
    }
    case DragStartGrip: {
        __int128 p = __int128(pressPosition) + delta;
        p = std::min<__int128>(p, __int128(pressEnd) - 1);
        p = std::max<__int128>(p, 0);
        newPosition = zoomClampToInt64(p);
        newLength = limitLength(zoomClampToInt64(__int128(pressEnd) - p));
        break;
    }
    case DragEndGrip: {
        __int128 e = __int128(pressEnd) + delta;
        e = std::min<__int128>(e, total);
        e = std::max<__int128>(e, __int128(pressPosition) + 1);
        newPosition = pressPosition;
        newLength = limitLength(zoomClampToInt64(e - pressPosition));
        break;
    }
    default:
        newPosition = position;
        newLength = length;
        break;
    }
}

} // namespace orvo::gui::wx
