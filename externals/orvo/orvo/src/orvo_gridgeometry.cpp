#include "orvo/orvo_gridgeometry.h"

#include <cmath>

#include "orvo/orvo_gridaxis.h"

namespace orvo::gui {

GridSpans::~GridSpans() = default;

int GridSingleSpans::columnSpan(int, int) const
{
    return 1;
}

int GridSingleSpans::rowSpan(int, int) const
{
    return 1;
}

GridRect gridCellRect(const GridAxis& columns, const GridAxis& rows, const GridSpans& spans, int row, int column)
{
    const int sc = spans.columnSpan(row, column);
    const int sr = spans.rowSpan(row, column);
    const int c = std::max(column, 0);
    const int r = std::max(row, 0);
    GridRect rect;
    rect.x = columns.position(c);
    rect.y = rows.position(r);
    rect.width = columns.position(c + sc) - columns.lineWidth() - rect.x;
    rect.height = rows.position(r + sr) - rows.lineWidth() - rect.y;
    return rect;
}

GridRect gridRowRect(const GridAxis& columns, const GridAxis& rows, const GridSpans& spans, int row)
{
    if (row < 0)
        return GridRect{};
    const int span = spans.rowSpan(row, 0);
    GridRect rect;
    rect.x = 0;
    rect.y = rows.position(row);
    rect.width = columns.totalSize();
    rect.height = rows.position(row + span) - span * rows.lineWidth() - rect.y;
    return rect;
}

void gridFindCoveringCell(const GridAxis& columns, const GridAxis& rows, const GridSpans& spans, int x, int y,
                          int& row, int& column)
{
    column = columns.indexAt(x);
    row = rows.indexAt(y);
    while (column > 0 && spans.columnSpan(row, column) == 0)
        --column;
    while (row > 0 && spans.rowSpan(row, column) == 0)
        --row;
}

int gridStretchedWidth(const GridAxis& columns, int column, int cellAreaWidth)
{
    const int line = columns.lineWidth();
    long long others = 0;
    for (int c = 0; c < columns.count(); ++c)
        if (c != column)
            others += static_cast<long long>(columns.size(c)) + line;
    const long long width = static_cast<long long>(cellAreaWidth) - line - others;
    return int(std::max<long long>(width, 5));
}

int gridScrollUnitToShow(int start, int length, int lineWidth, int scrollPixels, int clientLength, int unit,
                         int currentUnit)
{
    if (unit <= 0)
        return currentUnit;
    length = std::min(length, clientLength);
    if (static_cast<long long>(start) + length + lineWidth > static_cast<long long>(scrollPixels) + clientLength)
        return int(std::ceil(double(static_cast<long long>(lineWidth) + start + length - clientLength) / unit));
    if (start < scrollPixels)
        return int(std::floor(double(start) / unit));
    return currentUnit;
}

int autoScrollDirection(int pointer, int start, int length, int band, int& distance)
{
    int upper;
    int lower;
    if (length < 2 * band) {
        upper = lower = start + int((length - 1) * 0.5);
    } else {
        upper = start + band;
        lower = start + length - band - 1;
    }
    if (pointer <= upper) {
        distance = upper - pointer;
        return -1;
    }
    if (pointer >= lower) {
        distance = pointer - lower;
        return 1;
    }
    distance = 0;
    return 0;
}

double autoScrollInterval(int distance)
{
    return std::exp(-std::fabs(0.5 * distance)) * 0.45 + 0.05;
}

} // namespace orvo::gui
