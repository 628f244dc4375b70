#pragma once
// The geometry of one owner-drawn scroll bar: arrows, track, thumb and page areas from a
// Win32-style scroll state (minimum, inclusive maximum, page, position), and the mapping
// between thumb pixels and positions. Drawing and mouse handling live in the GUI library.

#include "orvo/orvo_gridgeometry.h"

namespace orvo::gui::wx {

struct ScrollBarSkin
{
    enum Part : int {
        None = 0,
        FirstArrow,
        SecondArrow,
        PageBefore,
        PageAfter,
        Thumb,
    };

    GridRect rect;
    /// 4 horizontal, 8 vertical (the toolkit's orientation values).
    int orientation = 8;
    int position = 0;
    int minimum = 0;
    int maximum = 0;
    int page = 100;
    bool pressed = false;
    /// The thumb's offset in the track while it is dragged, -1 otherwise.
    int dragPixel = -1;

    bool isVertical() const noexcept
    {
        return orientation == 8;
    }
    /// Nothing to scroll: the bar is not drawn.
    bool isActive() const noexcept;
    int range() const noexcept;
    int thickness() const noexcept;
    int length() const noexcept;
    /// False when the bar is too short for its arrows (the track is then centred).
    bool hasArrows() const noexcept;
    GridRect firstArrow() const noexcept;
    GridRect secondArrow() const noexcept;
    GridRect track() const noexcept;
    int trackLength() const noexcept;
    int rawThumbLength() const noexcept;
    int thumbLength() const noexcept;
    /// The thumb's offset from the track's start for a position.
    int pixelOf(int position) const noexcept;
    int positionOf(int pixel) const noexcept;
    int largestPixel() const noexcept;
    GridRect thumb() const noexcept;
    GridRect pageBefore() const noexcept;
    GridRect pageAfter() const noexcept;
    /// The part under a point: an arrow, the thumb, or the page area before or after it.
    Part partAt(int x, int y) const noexcept;
    /// The coordinate along the bar.
    int along(int x, int y) const noexcept
    {
        return isVertical() ? y : x;
    }

private:
    /// A rectangle across the bar from `start` along it for `size` pixels.
    GridRect span(int start, int size) const noexcept;
    int trackStart() const noexcept;
};

} // namespace orvo::gui::wx
