#include "orvo/orvo_windowgeometry.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace orvo {

namespace {

// A decimal integer with optional blanks around it and an optional sign; anything else fails.
bool parseDecimal(const String& text, int& out)
{
    std::size_t i = 0, end = text.length();
    while (i < end && text[i] == L' ')
        ++i;
    while (end > i && text[end - 1] == L' ')
        --end;
    bool negative = false;
    if (i < end && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    if (i == end)
        return false;
    std::int64_t value = 0;
    for (; i < end; ++i)
    {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        value = value * 10 + (text[i] - L'0');
        if (value > std::int64_t(INT_MAX) + 1)
            return false;
    }
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

bool WindowRect::contains(const WindowRect& other) const
{
    const std::int64_t right = std::int64_t(x) + width, bottom = std::int64_t(y) + height;
    return other.x >= x && other.y >= y && std::int64_t(other.x) + other.width <= right &&
           std::int64_t(other.y) + other.height <= bottom;
}

WindowRect WindowRect::centredOn(const WindowRect& other) const
{
    return WindowRect{other.x + (other.width - width) / 2, other.y + (other.height - height) / 2, width, height};
}

String WindowGeometry::toText() const
{
    return String(L"%0,%1,%2,%3,%4,%5,%6,%7,%8")
        .arg(x)
        .arg(y)
        .arg(width)
        .arg(height)
        .arg(display)
        .arg(iconized)
        .arg(maximized)
        .arg(parentDisplay)
        .arg(dpiPercent)
        .str();
}

WindowGeometry WindowGeometry::fromText(const String& text)
{
    WindowGeometry g;
    int* const fields[] = {&g.x, &g.y, &g.width, &g.height, &g.display, &g.iconized, &g.maximized, &g.parentDisplay,
                           &g.dpiPercent};
    std::size_t start = 0;
    for (int* field : fields)
    {
        if (start > text.length())
            break;
        std::size_t comma = text.find(L',', start);
        if (comma == String::npos)
            comma = text.length();
        int value = 0;
        if (parseDecimal(text.mid(start, comma - start), value))
            *field = value;
        start = comma + 1;
    }
    return g;
}

PlacementPlan PlanWindowPlacement(const WindowGeometry& stored, const PlacementEnvironment& env)
{
    PlacementPlan plan;
    int target = stored.display;
    bool followParent = false;
    if (stored.parentDisplay >= 0 && stored.parentDisplay == stored.display && env.hasParent)
    {
        if (env.parentDisplay != stored.parentDisplay)
        {
            followParent = true;
            target = env.parentDisplay;
        }
    }
    if (!followParent && (target < 0 || target >= env.displayCount))
        target = env.windowDisplay;
    if (target < 0 || target >= env.displayCount)
        target = 0;
    plan.targetDisplay = target;

    if (!env.topLevel || stored.width < 0 || stored.height < 0)
        return plan;
    plan.place = true;

    WindowRect rect{stored.x, stored.y, stored.width, stored.height};
    bool recentre = false;
    if (followParent)
    {
        rect.x = env.windowRect.x;
        rect.y = env.windowRect.y;
        recentre = env.windowRect == env.windowRect.centredOn(env.parentRect);
    }

    const int now = env.dpiPercent ? env.dpiPercent(target) : 100;
    // A negative stored percentage is no measurement; the size stays as stored.
    if (stored.dpiPercent > 0 && now > 0 && stored.dpiPercent != now)
    {
        rect.width = static_cast<int>(std::min<std::int64_t>(std::int64_t(rect.width) * now / stored.dpiPercent, INT_MAX));
        rect.height = static_cast<int>(std::min<std::int64_t>(std::int64_t(rect.height) * now / stored.dpiPercent, INT_MAX));
    }
    rect.width = std::min(rect.width, kMaxWindowExtent);
    rect.height = std::min(rect.height, kMaxWindowExtent);
    if (recentre)
        rect = rect.centredOn(env.parentRect);

    const WindowRect area = env.workArea ? env.workArea(target) : WindowRect{};
    if (!area.contains(rect))
    {
        rect.x = area.x;
        rect.y = area.y;
    }
    plan.rect = rect;
    plan.maximize = stored.maximized == 1;
    return plan;
}

} // namespace orvo

namespace orvo {

namespace {
bool containsPoint(const WindowRect& area, int x, int y)
{
    return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
}
} // namespace

WindowRect FitRectangleInArea(const WindowRect& area, int x, int y, int width, int height)
{
    const int right = x + width - 1;
    const int bottom = y + height - 1;
    if (!containsPoint(area, right, bottom)) {
        x -= std::max(0, right - (area.x + area.width - 1));
        y -= std::max(0, bottom - (area.y + area.height - 1));
    }
    if (!containsPoint(area, x, y)) {
        x = std::max(x, area.x);
        y = std::max(y, area.y);
    }
    return WindowRect{x, y, width, height};
}

} // namespace orvo
