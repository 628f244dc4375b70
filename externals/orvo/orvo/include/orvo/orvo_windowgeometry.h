#pragma once
// The stored form of a window's place on the desktop ("x,y,width,height,display,iconized,
// maximized,parentDisplay,dpiPercent") and the decision where a restored window goes. The
// decision needs no toolkit: the caller describes the displays and the window's surroundings.

#include <functional>

#include "orvo/orvo_string.h"

namespace orvo {

struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(const WindowRect& other) const;
    /// This rectangle's size centred on the other rectangle.
    WindowRect centredOn(const WindowRect& other) const;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

struct WindowGeometry
{
    int x = 0;
    int y = 0;
    int width = -1;
    int height = -1;
    int display = 0;
    int iconized = 0;
    int maximized = 0;
    int parentDisplay = -1;
    int dpiPercent = 0;

    String toText() const;
    /// Missing or malformed items keep the defaults above.
    static WindowGeometry fromText(const String& text);
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

/// What the restoring side knows of the desktop and of the window now.
struct PlacementEnvironment
{
    int displayCount = 1;
    /// The display showing the window now.
    int windowDisplay = 0;
    bool topLevel = true;
    WindowRect windowRect;
    bool hasParent = false;
    /// The display of the parent now, and its rectangle.
    int parentDisplay = -1;
    WindowRect parentRect;
    std::function<WindowRect(int display)> workArea;
    std::function<int(int display)> dpiPercent;
};

struct PlacementPlan
{
    /// False when the window is left where it is (not top-level, or no stored size).
    bool place = false;
    int targetDisplay = 0;
    WindowRect rect;
    bool maximize = false;
};

/// Sizes larger than this come from broken settings; the window system cannot make them.
inline constexpr int kMaxWindowExtent = 32767;

PlacementPlan PlanWindowPlacement(const WindowGeometry& stored, const PlacementEnvironment& environment);

/// The rectangle moved left and up by what it overhangs the area's right and bottom edges,
/// then right and down onto the area's left and top edges where it starts before them; the
/// size stays. A rectangle larger than the area ends at the area's top-left corner.
WindowRect FitRectangleInArea(const WindowRect& area, int x, int y, int width, int height);

} // namespace orvo
