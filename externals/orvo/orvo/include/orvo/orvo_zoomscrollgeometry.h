#pragma once
// The rules of the pan-and-zoom scroll bars without a window: where the thumb and its two
// grips stand, which part a point hits, and what a drag of the thumb, a grip or a step on the
// track makes of the view. ZoomScrollRule works in normalised units (zoom = visible fraction,
// scroll = position of the visible part in the rest); ZoomScrollRange over a 64-bit item range
// (total, first visible item, visible count). Lengths are pixels along the bar.

#include <cstdint>

namespace orvo::gui::wx {

/// Parts of a thumb along the bar: start and end grip of gripLength pixels, the middle between.
struct ZoomThumb
{
    int start = 0;
    int length = 0;
    int gripLength = 0;

    int end() const noexcept
    {
        return start + length;
    }
    /// 0 outside, 1 middle, 2 start grip, 3 end grip; grips off leave only the middle.
    int partAt(int along, bool grips = true) const noexcept;
    /// The span [from, from + size) of a part (1, 2 or 3) along the bar.
    void partSpan(int part, int& from, int& size) const noexcept;
};

struct ZoomScrollRule
{
    int trackLength = 0;
    int minThumbLength = 17;
    double minZoom = 0.0001;

    double clampZoom(double zoom) const noexcept;
    static double clampScroll(double scroll) noexcept;
    int thumbLength(double zoom) const noexcept;
    int thumbOffset(double zoom, double scroll) const noexcept;
    /// The scroll after moving by pixels; unchanged when the thumb fills the track.
    double scrollByPixels(double zoom, double scroll, int pixels) const noexcept;

    /// A drag of a part (1 middle, 2 start grip, 3 end grip) by d pixels from the press, the
    /// thumb then standing at start/length: the view it gives. Zoom changes only for grips.
    void drag(int part, int pressStart, int pressLength, int d, double& zoom, double& scroll) const noexcept;
};

struct ZoomScrollRange
{
    std::int64_t total = 1;
    std::int64_t length = 1;
    std::int64_t position = 0;
    /// -1 is no limit.
    std::int64_t minLength = -1;
    std::int64_t maxLength = -1;

    /// Raised to the minimum, then lowered to the maximum (the maximum wins).
    std::int64_t limitLength(std::int64_t value) const noexcept;
    double visibleFraction() const noexcept;
    double positionFraction() const noexcept;
    /// The thumb along a track of trackLength pixels with the minimum thumb length.
    void thumb(int trackLength, int minThumbLength, int& start, int& thumbLength) const noexcept;
    /// The position after a step of pixels over a client length (see the bar's track clicks).
    std::int64_t scrolledByPixels(int pixels, int clientLength) const noexcept;

    enum DragPart : int { DragMiddle = 2, DragStartGrip = 3, DragEndGrip = 4 };
    /// Position and length after dragging a part by d pixels from a press at which the view
    /// stood at pressPosition .. pressEnd.
    void drag(int part, std::int64_t pressPosition, std::int64_t pressEnd, int d, int trackLength, int minThumbLength,
              std::int64_t& newPosition, std::int64_t& newLength) const noexcept;
};

} // namespace orvo::gui::wx
