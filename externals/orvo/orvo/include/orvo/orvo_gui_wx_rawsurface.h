#pragma once
// A block of pixel memory lent for one drawing: the address of the top row, the size, the row
// stride in bytes (negative for bottom-up memory) and the byte order of a pixel.

#include <cstdint>

namespace orvo::gui::wx {

struct RawSurface
{
    enum class Format
    {
        Rgba32,
        Bgra32,
        Rgb24,
        Bgr24,
    };
    std::uint8_t* topRow = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    Format format = Format::Rgba32;

    bool hasAlpha() const
    {
        return format == Format::Rgba32 || format == Format::Bgra32;
    }
    int bytesPerPixel() const
    {
        return hasAlpha() ? 4 : 3;
    }
    std::uint8_t* pixel(int x, int y) const
    {
        return topRow + std::intptr_t(y) * stride + std::intptr_t(x) * bytesPerPixel();
    }
    /// Writes red, green, blue (and alpha when the format has it) without blending.
    void put(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const;
    /// Reads a pixel as red, green, blue, alpha (255 for formats without alpha).
    void get(int x, int y, std::uint8_t out[4]) const;
};

/// Writes the colour into every pixel of the rectangle min(x1,x2) <= x < max(x1,x2) and the
/// same for y, clamped to the surface.
void FillRawRect(const RawSurface& surface, int x1, int y1, int x2, int y2, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b, std::uint8_t a);

} // namespace orvo::gui::wx
