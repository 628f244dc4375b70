#pragma once
// Small helpers of the grid tests: a frame that goes away with the test, one cell drawn by a
// renderer into a bitmap, and pixel comparisons.

#include <algorithm>
#include <functional>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo_test_guiapp.h"

namespace orvo::test {

struct TestFrame
{
    explicit TestFrame(const wxSize& size = wxSize(640, 480), const char* title = "grid")
        : frame(new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), size))
    {
    }
    ~TestFrame()
    {
        frame->Destroy();
        pumpPending();
    }
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;
    wxFrame* frame;
};

/// The cell drawn by the renderer alone, at (0, 0) of a bitmap of the given size.
inline wxImage renderCell(gui::wx::IGridCellRenderer& renderer, gui::wx::AbstractGrid& grid, int row, int column,
                          int width, int height, int* weightAfter = nullptr,
                          const std::function<void(gui::wx::GridCellRenderInfo&)>& adjust = {})
{
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetFont(grid.viewport()->GetFont());
        gui::wx::GridCellRenderInfo info;
        info.grid = &grid;
        info.dc = &dc;
        info.cellRect = info.innerRect = wxRect(0, 0, width, height);
        info.row = row;
        info.column = column;
        info.state = std::uint32_t(grid.cellStateFlags(row, column));
        if (adjust)
            adjust(info);
        renderer.draw(info);
        if (weightAfter)
            *weightAfter = dc.GetFont().GetNumericWeight();
    }
    return bitmap.ConvertToImage();
}

inline int differingPixels(const wxImage& a, const wxImage& b)
{
    int count = 0;
    const int w = std::min(a.GetWidth(), b.GetWidth());
    const int h = std::min(a.GetHeight(), b.GetHeight());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                ++count;
    return count;
}

/// Leftmost column that differs from the pixel at (0, 0); -1 when the image is blank.
inline int leftmostInk(const wxImage& image)
{
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (image.GetRed(x, y) != image.GetRed(0, 0) || image.GetGreen(x, y) != image.GetGreen(0, 0) ||
                image.GetBlue(x, y) != image.GetBlue(0, 0))
                return x;
    return -1;
}

/// Rightmost column whose pixels differ from the pixel at (0, 0); -1 when blank.
inline int rightmostInk(const wxImage& image)
{
    for (int x = image.GetWidth() - 1; x >= 0; --x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (image.GetRed(x, y) != image.GetRed(0, 0) || image.GetGreen(x, y) != image.GetGreen(0, 0) ||
                image.GetBlue(x, y) != image.GetBlue(0, 0))
                return x;
    return -1;
}

inline bool hasColour(const wxImage& image, unsigned char r, unsigned char g, unsigned char b)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b)
                return true;
    return false;
}

inline wxColour pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace orvo::test
