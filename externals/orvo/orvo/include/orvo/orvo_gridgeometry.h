#pragma once
// Cell geometry of a grid over its two axes: cell and row rectangles with spans, the cell that
// covers a pixel, the width of a stretched column and the scroll position that brings a cell
// into view. The owner-drawn grid asks these; they need no window.

#include <algorithm>

namespace orvo::gui {

class GridAxis;

struct GridRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const noexcept
    {
        return width <= 0 || height <= 0;
    }
    int right() const noexcept
    {
        return x + width - 1;
    }
    int bottom() const noexcept
    {
        return y + height - 1;
    }
    GridRect intersect(const GridRect& other) const noexcept
    {
        const int l = std::max(x, other.x);
        const int t = std::max(y, other.y);
        const int r = std::min(x + width, other.x + other.width);
        const int b = std::min(y + height, other.y + other.height);
        return r > l && b > t ? GridRect{l, t, r - l, b - t} : GridRect{l, t, 0, 0};
    }
    friend bool operator==(const GridRect&, const GridRect&) = default;
};

/// How many columns and rows a cell spans; 0 means another cell covers it.
class GridSpans
{
public:
    virtual ~GridSpans();
    virtual int columnSpan(int row, int column) const = 0;
    virtual int rowSpan(int row, int column) const = 0;
};

/// Every cell spans one column and one row.
class GridSingleSpans : public GridSpans
{
public:
    int columnSpan(int row, int column) const override;
    int rowSpan(int row, int column) const override;
};

/// Content coordinates, without the grid line that ends the cell; negative indexes start at 0.
GridRect gridCellRect(const GridAxis& columns, const GridAxis& rows, const GridSpans& spans, int row, int column);
/// The whole row across every column; empty for a negative row.
GridRect gridRowRect(const GridAxis& columns, const GridAxis& rows, const GridSpans& spans, int row);
/// The cell under the content point, moved left and up past cells that a span covers.
void gridFindCoveringCell(const GridAxis& columns, const GridAxis& rows, const GridSpans& spans, int x, int y,
                          int& row, int& column);
/// The width a stretched column gets: the cell area less every other column and one line
/// width each, at least 5 pixels.
int gridStretchedWidth(const GridAxis& columns, int column, int cellAreaWidth);
/// The scroll position (in units) along one axis that shows the cell [start, start + length)
/// followed by its grid line, or the current position when it already shows.
int gridScrollUnitToShow(int start, int length, int lineWidth, int scrollPixels, int clientLength, int unit,
                         int currentUnit);

/// Auto-scrolling near an edge: -1 towards the start, +1 towards the end, 0 inside; the
/// distance past the threshold goes to `distance`. `band` pixels inside each edge count.
int autoScrollDirection(int pointer, int start, int length, int band, int& distance);
/// Seconds between steps: 0.5 at the threshold, falling towards 0.05 further out.
double autoScrollInterval(int distance);

} // namespace orvo::gui
